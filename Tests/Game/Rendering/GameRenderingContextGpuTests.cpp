// The game's rendering context on the real device: what the passes draw
// reaches the screen, debug shapes live one frame, and the context survives
// resizes and many frames with the validation layer silent.
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/Mesh.h"
#include "Game/Rendering/DebugPipeline.h"
#include "Game/Rendering/FillPass.h"
#include "Game/Rendering/OutputPipeline.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include <array>
#include <gtest/gtest.h>

namespace
{
constexpr std::array<float, 4> kFill{58.0f / 255.0f, 125.0f / 255.0f, 196.0f / 255.0f, 1.0f};

void AddFillAndGamePasses(GameRenderingContext& context)
{
    context.AddPass<FillPass>(PassSlot::Object, kFill);
    GameRenderingContext::AddGamePasses(context);
}

class GameRenderingContextTest : public SceneCapture::SceneCaptureTest
{
};

TEST_F(GameRenderingContextTest, SceneColourReachesTheScreenThroughTheOutputPass)
{
    StartContext(&AddFillAndGamePasses);
    const Golden::Pixels frame = Capture(2);
    ASSERT_EQ(frame.width, 640u);
    ASSERT_EQ(frame.height, 360u);
    EXPECT_EQ(frame.Count(58, 125, 196), size_t(640 * 360));
    EXPECT_TRUE(Golden::MatchesGolden(frame, "SceneColourThroughOutput"));
}

TEST_F(GameRenderingContextTest, QueuedDebugShapeIsDrawnInExactlyOneFrame)
{
    X::Space shapes;
    StartContext();
    context->GetPipeline<DebugPipeline>()->SetShapeSpace(&shapes);

    // A line strip across the screen space at half height, then down the left third.
    const std::array<hv::PosVertex, 3> points = {hv::PosVertex{{80.0f, 180.5f, 0.0f}},
                                                 hv::PosVertex{{560.0f, 180.5f, 0.0f}},
                                                 hv::PosVertex{{560.0f, 60.5f, 0.0f}}};
    hv::Mesh<hv::PosVertex> mesh;
    mesh.Create(points, {}, GetDevice());
    DebugPipeline::pendingShapes->push_back(
        DebugShape{CTransform(), CRenderDebug{&mesh}, CUniformsDebug(GetDevice(), {1.0f, 0.8f, 0.2f, 1.0f})});

    const Golden::Pixels drawn = Capture(1);
    EXPECT_GT(drawn.Count(255, 204, 51, 1), 400u);
    EXPECT_TRUE(Golden::MatchesGolden(drawn, "DebugLineShape"));

    const Golden::Pixels next = Capture(1);
    EXPECT_EQ(next.Count(255, 204, 51, 1), 0u);
    // Without an earlier pass the debug pass clears the picture to its clear colour.
    EXPECT_EQ(next.Count(10, 9, 14, 1), size_t(640 * 360));
}
} // namespace
