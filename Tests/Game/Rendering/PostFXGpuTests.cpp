// The post effects on the real device, validation on: their places in the
// pass list, an idle chain that leaves the picture as it was, a shockwave
// mid-ripple and the aberration at its peak, and the layouts of the two
// images over many frames together with the lighting passes.
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/BoxesPass.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/DebugPipeline.h"
#include "Game/Rendering/ForwardInstancedPipeline.h"
#include "Game/Rendering/ForwardPipeline.h"
#include "Game/Rendering/Lighting/CompositePipeline.h"
#include "Game/Rendering/Lighting/LightPipeline.h"
#include "Game/Rendering/Lighting/ShadowGeometry.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"
#include "Game/Rendering/OutputPipeline.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/PixelExplosion.h"
#include "Game/Rendering/PostFX/PostFXController.h"
#include "Game/Rendering/PostFX/Shockwave.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/Rendering/TextPipeline.h"
#include "Game/Rendering/TranslucentPipeline.h"

#include <SDL2/SDL.h>
#include <array>
#include <gtest/gtest.h>
#include <typeindex>
#include <vector>

namespace
{
constexpr std::array<float, 4> kBackground{0.039f, 0.035f, 0.054f, 1.0f};
constexpr std::array<float, 4> kStone{0.353f, 0.337f, 0.42f, 1.0f};
constexpr std::array<float, 4> kBone{0.93f, 0.89f, 0.8f, 1.0f};

// Vertical bars across the screen: any sideways shift of the picture shows.
std::vector<PaintedBox> Bars()
{
    std::vector<PaintedBox> boxes;
    for (int i = 0; i < 20; ++i)
        boxes.push_back({{16.0f + 32.0f * i, 180.0f}, {16.0f, 360.0f}, kStone, 0.0f});
    return boxes;
}

class PostFXTest : public SceneCapture::SceneTest
{
  protected:
    void StartWithBoxes(std::vector<PaintedBox> painted) { PaintBoxes(std::move(painted), kBackground); }

    template <typename T> T& Effect() { return *context->GetPipeline<T>(); }
};

TEST_F(PostFXTest, TheGamesPassesRunInFrameOrder)
{
    ASSERT_NE(PostFXController::instance, nullptr);
    EXPECT_EQ(PostFXController::instance->context, context);
    // The game's passes, the harness's boxes pass aside.
    std::vector<std::type_index> order;
    for (const GameRenderingContext::PassEntry& entry : context->GetPasses())
        if (entry.type != std::type_index(typeid(BoxesPass)))
            order.push_back(entry.type);
    const std::vector<std::type_index> expected = {typeid(ForwardPipeline),
                                                   typeid(ForwardInstancedPipeline),
                                                   typeid(Lighting::LightPipeline),
                                                   typeid(Lighting::ShadowPipeline),
                                                   typeid(Lighting::CompositePipeline),
                                                   typeid(TranslucentPipeline),
                                                   typeid(PostFX::Shockwave),
                                                   typeid(PostFX::ChromaticAberration),
                                                   typeid(PostFX::PixelExplosion),
                                                   typeid(TextPipeline),
                                                   typeid(DebugPipeline),
                                                   typeid(OutputPipeline)};
    EXPECT_EQ(order, expected);
}

TEST_F(PostFXTest, IdleEffectsLeaveThePictureAsItWas)
{
    StartWithBoxes(Bars());
    const Golden::Pixels frame = Capture(3);
    // Bars of stone 16 wide every 32: exactly half the screen, untouched.
    EXPECT_EQ(frame.Count(90, 86, 107, 1), size_t(640 * 360 / 2));
    EXPECT_EQ(frame.Count(10, 9, 14, 1), size_t(640 * 360 / 2));
}

TEST_F(PostFXTest, AfterAResizeTheEffectsSampleTheNewImages)
{
    StartWithBoxes(Bars());
    RenderFrames(2);
    ASSERT_TRUE(window->SetSize(800, 500));
    for (int frame = 0; frame < 6 && context->GetTargetExtent() != vk::Extent2D(800, 500); ++frame)
    {
        SDL_PumpEvents();
        RenderFrames(1);
    }
    ASSERT_EQ(context->GetTargetExtent(), vk::Extent2D(800, 500)) << "the swapchain was never rebuilt";
    const Golden::Pixels frame = Capture(1);
    ASSERT_EQ(frame.width, 800u);
    // Only the bars and the background: nothing of the old images comes through.
    const size_t stone = frame.Count(90, 86, 107, 1);
    EXPECT_EQ(stone + frame.Count(10, 9, 14, 1), size_t(800 * 500));
    EXPECT_NEAR(double(stone) / double(800 * 500), 0.5, 0.05);
}

TEST_F(PostFXTest, ShockwaveMidRipple)
{
    StartWithBoxes(Bars());
    ASSERT_TRUE(Effect<PostFX::Shockwave>().SpawnAt(0, 1.0f, {320.0f, 180.0f}));
    RenderFrames(29);
    const Golden::Pixels frame = Capture(1); // half of its lifetime gone
    EXPECT_NEAR(Effect<PostFX::Shockwave>().record.elapsed[0], 0.5f, 1e-3f);
    // Far from the ring the bars are where they were; the ring bends them.
    const size_t stone = frame.Count(90, 86, 107, 1);
    EXPECT_NE(stone, size_t(640 * 360 / 2));
    EXPECT_EQ(frame.At(28, 4)[0], 10) << "the corner is outside the ring";
    EXPECT_TRUE(Golden::MatchesGolden(frame, "ShockwaveMidRipple"));
}

TEST_F(PostFXTest, AberrationAtItsPeak)
{
    StartWithBoxes({{{320.0f, 180.0f}, {80.0f, 80.0f}, kBone, 0.0f}});
    PostFX::ChromaticAberration& aberration = Effect<PostFX::ChromaticAberration>();
    aberration.duration = 0.25f;
    aberration.strength = 1.5f;
    aberration.remaining = 0.25f;
    const Golden::Pixels frame = Capture(1);
    EXPECT_EQ(aberration.value, 1.5f);
    // The box spans x 280 to 359. Red is read 6 texels to the right, blue 6 to the left.
    const uint8_t* leftFringe = frame.At(276, 180);
    EXPECT_GT(leftFringe[0], 200);
    EXPECT_LT(leftFringe[2], 30);
    const uint8_t* rightFringe = frame.At(362, 180);
    EXPECT_LT(rightFringe[0], 30);
    EXPECT_GT(rightFringe[2], 180);
    const uint8_t* inside = frame.At(320, 180);
    EXPECT_EQ(inside[1], 227);
    EXPECT_TRUE(Golden::MatchesGolden(frame, "AberrationAtPeak"));

    // A quarter of a second later the pulse is over and the picture is whole again.
    RenderFrames(16);
    const Golden::Pixels after = Capture(1);
    EXPECT_EQ(aberration.value, 0.0f);
    EXPECT_EQ(after.Count(237, 227, 204, 1), size_t(80 * 80));
}

TEST_F(PostFXTest, WholeChainOverManyFrames)
{
    StartWithBoxes({{{320.0f, 100.0f}, {200.0f, 16.0f}, kStone, 1.0f}});
    X::Space space;
    const X::Entity light = space.CreateEntity();
    space.AddComponent<CTransform>(light).SetPosition({320.0f, 160.0f});
    space.AddComponent<CLight>(light, glm::vec4(1.0f, 0.8f, 0.45f, 1.0f), 90.0f, 1);

    PostFX::Shockwave& shockwave = Effect<PostFX::Shockwave>();
    PostFX::ChromaticAberration& aberration = Effect<PostFX::ChromaticAberration>();
    PostFX::PixelExplosion& explosion = Effect<PostFX::PixelExplosion>();
    // Lights without shadow geometry, every effect running.
    shockwave.SpawnAt(2, 0.1f, {200.0f, 200.0f});
    aberration.duration = aberration.remaining = 0.1f;
    RenderFrames(3);
    // With geometry, paused effects.
    context->GetPipeline<Lighting::ShadowPipeline>()->BuildShadowGeometry(
        std::vector<Lighting::BoxCorners>{Lighting::WorldCorners({320.0f, 100.0f}, {200.0f, 16.0f})});
    shockwave.paused = aberration.paused = explosion.paused = true;
    RenderFrames(3);
    EXPECT_GT(shockwave.record.durations[2], 0.0f) << "a paused slot does not end";
    shockwave.paused = aberration.paused = explosion.paused = false;
    // No lights, then the geometry gone with a light back.
    space.DestroyEntity(light);
    RenderFrames(3);
    const X::Entity again = space.CreateEntity();
    space.AddComponent<CTransform>(again).SetPosition({100.0f, 100.0f});
    space.AddComponent<CLight>(again, glm::vec4(0.25f, 0.45f, 0.95f, 1.0f), 60.0f, 0);
    context->GetPipeline<Lighting::ShadowPipeline>()->RemoveShadowGeometry();
    RenderFrames(3);
    EXPECT_EQ(shockwave.record.durations[2], 0.0f);
    EXPECT_EQ(aberration.value, 0.0f);
    EXPECT_EQ(grabber->framesGrabbed, 12);
}
} // namespace
