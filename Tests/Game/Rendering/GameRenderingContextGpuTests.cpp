// The game's rendering context on the real device: what the passes draw
// reaches the screen, debug shapes live one frame, and the context survives
// resizes and many frames with the validation layer silent.
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Mesh.h"
#include "Engine/Source/Renderer/UniformSet.h"
#include "Game/Rendering/DebugPipeline.h"
#include "Game/Rendering/FillPass.h"
#include "Game/Rendering/OutputPipeline.h"
#include "Game/Rendering/ParticleData.h"
#include "Game/Rendering/PassFrame.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

namespace
{
constexpr std::array<float, 4> kFill{58.0f / 255.0f, 125.0f / 255.0f, 196.0f / 255.0f, 1.0f};

// The fill stands in for the object pass; the passes after it are the game's.
void AddFillAndGamePasses(GameRenderingContext& context)
{
    context.AddPass<FillPass>(PassSlot::Object, kFill);
    context.AddPass<DebugPipeline>(PassSlot::Debug);
    context.AddPass<OutputPipeline>(PassSlot::Output);
}

class FillPassTwin : public FillPass
{
};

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

namespace
{
TEST_F(GameRenderingContextTest, StartUpBuildsThePassesInSlotOrderAndTheSharedTargets)
{
    StartContext(&AddFillAndGamePasses);
    const auto& passes = context->GetPasses();
    // The test's fill pass first, the debug and output passes last, every pass in slot order.
    ASSERT_GE(passes.size(), 3u);
    EXPECT_EQ(passes.front().slot, PassSlot::Object);
    EXPECT_EQ(passes[passes.size() - 2].type, std::type_index(typeid(DebugPipeline)));
    EXPECT_EQ(passes.back().type, std::type_index(typeid(OutputPipeline)));
    EXPECT_TRUE(
        std::is_sorted(passes.begin(), passes.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; }));
    EXPECT_EQ(context->GetPipeline<OutputPipeline>(), passes.back().pass.get());
    EXPECT_EQ(context->GetPipeline<FillPassTwin>(), nullptr) << "a pass type that is not in the list";
    EXPECT_EQ(renderer->GetRenderingContext<GameRenderingContext>(), context);
    EXPECT_TRUE(context->SceneColourDrawnBefore(PassSlot::Debug));
    EXPECT_EQ(context->GetTargetExtent(), renderer->GetSwapchain()->extent);
    for (const hv::FrameBufferAttachment& target : context->renderTargets)
        EXPECT_TRUE(target.view.IsValid());
    EXPECT_EQ(context->renderTargets[GameRenderingContext::SceneDepth].format, renderer->FindDepthFormat());
    EXPECT_EQ(context->lightAtlas.format, vk::Format::eR8G8B8A8Unorm);

    // Every pass's layout is [global 0, 1, 2, 3]; the output pass's set 2 is empty and allocates nothing.
    hv::Descriptors& descriptors = GetDevice().GetDescriptors();
    const auto layouts = Rendering::PassSetLayouts(descriptors, typeid(OutputPipeline));
    EXPECT_EQ(layouts[0], descriptors.globalSet.layout.Get());
    for (int n = 1; n < 4; ++n)
        EXPECT_TRUE(layouts[n]) << "set " << n;
    EXPECT_TRUE(descriptors.GetSet<OutputPipeline>(2).descriptorSets.empty());
    EXPECT_FALSE(descriptors.GetSet<OutputPipeline>(1).descriptorSets.empty());
    // Slot 0 of the texture array is the missing texture.
    EXPECT_EQ(descriptors.GetGlobalTextureArray().highestSlot, 0);
    EXPECT_TRUE(descriptors.GetGlobalTextureArray().imageInfos[0].imageView);
}

TEST_F(GameRenderingContextTest, EachContextReleasesOnlyItsOwnParticlePool)
{
    hv::MemoryAllocator& allocator = GetDevice().GetAllocator();
    const size_t beforeContext = allocator.GetAllocationCount();
    StartContext(&AddFillAndGamePasses);
    ParticleDataPool* own = ParticleDataPool::instance;
    ASSERT_NE(own, nullptr);

    // A second context on the same renderer, gone before it made a pool: the first keeps its pool.
    {
        GameRenderingContext other(*renderer);
    }
    EXPECT_EQ(ParticleDataPool::instance, own);

    // Torn down while another pool is the program's: that pool stays, and this
    // context's own goes with the rest of it (its 50 blocks of device buffers).
    ParticleDataPool installed(nullptr);
    ParticleDataPool::instance = &installed;
    context->Teardown();
    EXPECT_EQ(ParticleDataPool::instance, &installed);
    ParticleDataPool::instance = nullptr;
    AssetRegistry::Shutdown();
    EXPECT_LT(allocator.GetAllocationCount(), beforeContext + ParticleDataPool::kBlocks)
        << "the context's particle pool outlived its teardown";
}

TEST_F(GameRenderingContextTest, AResizeRemakesTheTargetsAndTheNextFramesDrawAtTheNewSize)
{
    StartContext(&AddFillAndGamePasses);
    RenderFrames(2);
    const vk::ImageView atlas = context->lightAtlas.view.Get();

    ASSERT_TRUE(window->SetSize(800, 500));
    for (int frame = 0; frame < 6 && context->GetTargetExtent() != vk::Extent2D(800, 500); ++frame)
    {
        SDL_PumpEvents();
        RenderFrames(1);
    }
    ASSERT_EQ(context->GetTargetExtent(), vk::Extent2D(800, 500)) << "the swapchain was never rebuilt";
    EXPECT_EQ(context->lightAtlas.view.Get(), atlas) << "the light atlas keeps its fixed size";

    // The ColorSwap buffer is readable again: a barrier that starts from the
    // shader-read layout is checked against the image's real layout.
    hv::RunSingleTimeCommands(GetDevice().GetCommandPool(),
                              [&](vk::CommandBuffer cmd)
                              {
                                  const vk::ImageMemoryBarrier check(
                                      vk::AccessFlagBits::eShaderRead, vk::AccessFlagBits::eShaderRead,
                                      vk::ImageLayout::eShaderReadOnlyOptimal, vk::ImageLayout::eShaderReadOnlyOptimal,
                                      VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED,
                                      context->renderTargets[GameRenderingContext::ColorSwap].image.Get(),
                                      vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1));
                                  cmd.pipelineBarrier(vk::PipelineStageFlagBits::eFragmentShader,
                                                      vk::PipelineStageFlagBits::eFragmentShader, {}, {}, {}, check);
                              });

    const Golden::Pixels frame = Capture(2);
    ASSERT_EQ(frame.width, 800u);
    ASSERT_EQ(frame.height, 500u);
    EXPECT_EQ(frame.Count(58, 125, 196), size_t(800 * 500));
}

TEST_F(GameRenderingContextTest, ManyFramesKeepTheValidationLayerSilentAndTheSceneTimeRunning)
{
    X::Space shapes;
    StartContext(&AddFillAndGamePasses);
    DebugPipeline& debug = *context->GetPipeline<DebugPipeline>();
    debug.SetShapeSpace(&shapes);
    const std::array<hv::PosVertex, 2> points = {hv::PosVertex{{0.0f, 0.0f, 0.0f}},
                                                 hv::PosVertex{{640.0f, 360.0f, 0.0f}}};
    hv::Mesh<hv::PosVertex> mesh;
    mesh.Create(points, {}, GetDevice());

    float expected = 0.0f;
    for (int frame = 0; frame < 90; ++frame)
    {
        // A shape queued every frame is drawn every frame, through fresh uniform sets.
        DebugPipeline::pendingShapes->push_back(DebugShape{
            CTransform(), CRenderDebug{&mesh}, CUniformsDebug(GetDevice(), {1.0f, 1.0f, 1.0f, float(frame % 2)})});
        const float dt = 0.01f + 0.0001f * float(frame);
        RenderFrames(1, dt);
        expected += dt;
    }
    EXPECT_EQ(context->GetPipeline<OutputPipeline>()->sceneTime, expected);
    EXPECT_EQ(grabber->framesGrabbed, 90);
}
} // namespace

#include "Game/Rendering/CCamera.h"

namespace
{
TEST_F(GameRenderingContextTest, ADebugEntityIsDrawnEveryFrameThroughItsSpacesCamera)
{
    StartContext();
    X::Space world;
    // A line of 160 units from the origin, drawn through a camera of zoom 320
    // that doubles every distance from its eye at (-160, -90.5): it runs from
    // the screen's centre to its right edge.
    const std::array<hv::PosVertex, 2> points = {hv::PosVertex{{0.0f, 0.0f, 0.0f}},
                                                 hv::PosVertex{{160.0f, 0.0f, 0.0f}}};
    hv::Mesh<hv::PosVertex> mesh;
    mesh.Create(points, {}, GetDevice());
    const X::Entity camera = world.CreateEntity();
    CCamera& view = world.AddComponent<CCamera>(camera);
    view.position = {-160.0f, -90.5f, 1.0f};
    ASSERT_TRUE(view.SetZoom(320.0f));
    const X::Entity line = world.CreateEntity();
    world.AddComponent<CTransform>(line);
    world.AddComponent<CRenderDebug>(line, CRenderDebug{&mesh});
    world.AddComponent<CUniformsDebug>(line, CUniformsDebug(GetDevice(), {0.2f, 1.0f, 0.4f, 1.0f}));

    for (int frame = 0; frame < 3; ++frame)
    {
        const Golden::Pixels pixels = Capture(1);
        // The line runs at half height from the centre to the right edge.
        size_t lit = 0, leftOfCentre = 0, offRow = 0;
        for (uint32_t y = 0; y < pixels.height; ++y)
            for (uint32_t x = 0; x < pixels.width; ++x)
                if (pixels.At(x, y)[0] == 51 && pixels.At(x, y)[1] == 255 && pixels.At(x, y)[2] == 102)
                {
                    ++lit;
                    leftOfCentre += x < 319 ? 1 : 0;
                    offRow += y < 178 || y > 181 ? 1 : 0;
                }
        EXPECT_GE(lit, 318u) << "frame " << frame;
        EXPECT_EQ(leftOfCentre, 0u) << "frame " << frame;
        EXPECT_EQ(offRow, 0u) << "frame " << frame;
        EXPECT_TRUE(pixels.At(639, 178)[1] == 255 || pixels.At(639, 179)[1] == 255 || pixels.At(639, 180)[1] == 255)
            << "the camera's zoom carries the line to the edge";
    }
}
} // namespace
