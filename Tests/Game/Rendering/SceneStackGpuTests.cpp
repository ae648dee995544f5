// The shared scene stack keeps its promises: its leak check names what a
// test kept, a test that keeps something fails and the next one gets a new
// stack, and a test that changes the stack leaves it fresh for the next.
//
// The scene tests here run inside these tests (their fixtures made and
// destroyed by hand), so a leaking one can fail under EXPECT_NONFATAL_FAILURE
// without leaving a failing test in the suite.
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/Mesh.h"
#include "Engine/Source/Renderer/Window.h"
#include "Game/Rendering/CUniformsDebug.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/DebugPipeline.h"
#include "Game/Rendering/ForwardPipeline.h"
#include "Game/Rendering/Lighting/CompositePipeline.h"
#include "Game/Rendering/Lighting/ShadowGeometry.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"
#include "Game/Rendering/OutputPipeline.h"
#include "Game/Rendering/ParticleData.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/PixelExplosion.h"
#include "Game/Rendering/PostFX/Shockwave.h"
#include "Game/Rendering/Support/SceneCapture.h"

#include <SDL2/SDL.h>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using SceneCapture::SceneStack;

// Uses the shared scene stack as scene tests do and then inspects what they left behind. A Scene
// is built, run and destroyed inside RunScene, and by the time that returns the stack has been
// searched for leaks and put back to its starting state. A leak fails the scene and makes the next
// one run on a newly built stack; SceneStack::builds tells the two outcomes apart. All tests here
// work on that one stack, so whatever a test takes for itself must be returned before it ends.
class SharedSceneStackTest : public GpuTest::Test
{
};

// A scene test whose body is given.
class Scene : public SceneCapture::SceneTest
{
  public:
    explicit Scene(std::function<void(Scene&)> body) : m_body(std::move(body)) {}
    // Public here, like the members named below, so that RunScene and bodies written outside the
    // class can reach them.
    void TestBody() override { m_body(*this); }

    using SceneTest::boxes;
    using SceneTest::context;
    using SceneTest::GetDevice;
    using SceneTest::PaintBoxes;
    using SceneTest::RenderFrames;
    using SceneTest::window;

  private:
    std::function<void(Scene&)> m_body;
};

// GoogleTest does not run this object, so SetUp and TearDown are not called: its constructor and
// destructor do the work around the body. The destructor runs before this function returns, which
// puts a leak's failure inside the call, where the caller can expect it.
void RunScene(std::function<void(Scene&)> body)
{
    Scene scene(std::move(body));
    scene.TestBody();
}

// A texture keeps its image to upload it again: one for every texture here.
Image& Blank()
{
    // Made on the first call and kept until the program ends, so it outlives the textures built
    // from it here.
    static Image image = Image::CreateBlank(4, 4, 4);
    return image;
}

TEST_F(SharedSceneStackTest, TheLeakCheckNamesWhatIsKeptAndIsQuietOnceItIsBack)
{
    SceneStack& stack = SceneCapture::SharedStack();
    hv::Device& device = stack.renderer->GetDevice();
    // The stack must start with nothing outstanding, or a message found below could belong to an
    // earlier leak.
    ASSERT_EQ(stack.FindLeaks(), "");
    ParticleDataPool other(nullptr);
    struct Case
    {
        const char* kept;
        // The result owns the kept thing whatever its type: dropping the last pointer runs the
        // right destructor or the deleter given, so the loop can treat all cases alike.
        std::function<std::shared_ptr<void>()> keep;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"a sprite's uniform set", [&] { return std::make_shared<CUniformsForward>(device); },
         "ForwardPipeline set 3: 1 descriptor index(es) not given back"},
        {"a texture", [&] { return std::make_shared<TextureWrapper>(Blank(), device); },
         "the global texture array: 1 texture slot(s) not given back"},
        {"an emitter's block",
         []
         {
             ParticleData& block = ParticleDataPool::instance->Acquire();
             // The block belongs to the pool, so the deleter releases it there instead of deleting
             // it.
             return std::shared_ptr<void>(&block, [](void* held)
                                          { ParticleDataPool::instance->Release(*static_cast<ParticleData*>(held)); });
         },
         "the particle pool: 1 block(s) not given back"},
        {"a space", [] { return std::make_shared<X::Space>(); }, "1 X::Space(s) still alive"},
        {"another particle pool",
         [&]
         {
             // The stack's own pool is remembered as the held pointer, and the deleter makes it
             // the instance again. Otherwise the instance would still point at the local pool
             // after this test had destroyed it.
             ParticleDataPool* own = ParticleDataPool::instance;
             ParticleDataPool::instance = &other;
             return std::shared_ptr<void>(own, [](void* held)
                                          { ParticleDataPool::instance = static_cast<ParticleDataPool*>(held); });
         },
         "ParticleDataPool::instance no longer points at the stack's particle pool"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kept);
        std::shared_ptr<void> kept = c.keep();
        // Looking for leaks changes nothing: the thing is still held during this call and can be
        // given back normally afterwards.
        const std::string leaks = stack.FindLeaks();
        EXPECT_NE(leaks.find(c.named), std::string::npos) << leaks;
        // Giving it back must silence the check, which also means the next case starts with no
        // leak outstanding.
        kept.reset();
        EXPECT_EQ(stack.FindLeaks(), "");
    }
}

TEST_F(SharedSceneStackTest, ATestThatKeepsWhatTheStackLendsFailsAndTheNextGetsANewStack)
{
    // Makes sure a stack exists before the builds are counted, so a first build is not mistaken
    // for the rebuild after the leak.
    SceneCapture::SharedStack();
    const int built = SceneStack::builds;
    std::unique_ptr<X::Space> kept;
    // The space is stored outside the scene, so it is still alive when the scene is destroyed. The
    // macro passes only if the statement produces exactly one non-fatal failure containing this
    // text.
    EXPECT_NONFATAL_FAILURE(RunScene([&](Scene&) { kept = std::make_unique<X::Space>(); }),
                            "1 X::Space(s) still alive");
    // Let go before the next scene, or the same space would be counted as a leak of that one too.
    kept.reset();
    // A test that gives everything back passes, on a stack built anew.
    RunScene([](Scene& scene) { EXPECT_EQ(scene.context, SceneCapture::SharedStack().context); });
    // One build more than before: the leak cost the old stack, and the scene that gave everything
    // back did not cost another.
    EXPECT_EQ(SceneStack::builds, built + 1);
    EXPECT_EQ(SceneCapture::SharedStack().FindLeaks(), "");
}

TEST_F(SharedSceneStackTest, WhatATestChangesIsPutBackForTheNext)
{
    SceneStack& stack = SceneCapture::SharedStack();
    hv::Descriptors& descriptors = stack.renderer->GetDevice().GetDescriptors();
    // Copies, not references: they keep the order the free lists had before the scene ran.
    const std::deque<uint32_t> freeIndices = descriptors.GetSet<ForwardPipeline>(3).freeIndices;
    const std::deque<uint32_t> freeSlots = descriptors.GetGlobalTextureArray().freeSlots;
    const int built = SceneStack::builds;

    RunScene(
        [](Scene& scene)
        {
            GameRenderingContext& context = *scene.context;
            hv::Device& device = scene.GetDevice();
            // A failed assertion in here leaves only this body; the checks after RunScene still
            // run.
            ASSERT_TRUE(scene.window->SetSize(800, 450));
            // The new size reaches the render target only after window events are pumped and
            // frames rendered, so it gets up to six tries.
            for (int frame = 0; frame < 6 && context.GetTargetExtent() != vk::Extent2D(800, 450); ++frame)
            {
                SDL_PumpEvents();
                scene.RenderFrames(1);
            }
            ASSERT_EQ(context.GetTargetExtent(), vk::Extent2D(800, 450));
            // Two seconds, here and for the aberration, outlast the few frames rendered below, so
            // the reset meets effects that are still running.
            context.GetPipeline<PostFX::Shockwave>()->SpawnAt(1, 2.0f, {100.0f, 100.0f});
            PostFX::ChromaticAberration& aberration = *context.GetPipeline<PostFX::ChromaticAberration>();
            aberration.duration = aberration.remaining = 2.0f;
            aberration.strength = 3.0f;
            context.GetPipeline<PostFX::PixelExplosion>()->paused = true;
            context.GetPipeline<Lighting::ShadowPipeline>()->BuildShadowGeometry(
                std::vector<Lighting::BoxCorners>{Lighting::WorldCorners({320.0f, 100.0f}, {200.0f, 16.0f})});
            context.GetPipeline<Lighting::CompositePipeline>()->backdropDepthMap.Select("a test's depth map", 3);
            scene.PaintBoxes({{{320.0f, 180.0f}, {40.0f, 40.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f}});
            scene.RenderFrames(3);
            // A shape queued and never drawn holds a descriptor index until the reset drops it.
            DebugPipeline::pendingShapes->push_back(
                DebugShape{CTransform(), CRenderDebug{nullptr}, CUniformsDebug(device, glm::vec4(1.0f))});
            // Given back in the order taken: the free lists end up in another order.
            auto first = std::make_unique<CUniformsForward>(device);
            auto second = std::make_unique<CUniformsForward>(device);
            // For example, if 0 and 1 are taken from the front of 0, 1, 2 and given back in that
            // order, the list reads 2, 0, 1 when they return at the end, or 1, 0, 2 at the front.
            first.reset();
            second.reset();
            auto firstTexture = std::make_unique<TextureWrapper>(Blank(), device);
            auto secondTexture = std::make_unique<TextureWrapper>(Blank(), device);
            firstTexture.reset();
            secondTexture.reset();
        });

    // An unchanged count also means that the stack reference taken at the top still refers to a
    // live stack.
    EXPECT_EQ(SceneStack::builds, built) << "nothing was kept: the stack is reset, not rebuilt";
    GameRenderingContext& context = *stack.context;
    EXPECT_EQ(stack.window->GetSize(), (hv::WindowSize{640, 360}));
    EXPECT_EQ(context.GetTargetExtent(), vk::Extent2D(640, 360));
    EXPECT_EQ(context.GetPipeline<OutputPipeline>()->sceneTime, 0.0f);
    EXPECT_EQ(context.GetPipeline<PostFX::Shockwave>()->record.durations, glm::vec4(0.0f));
    EXPECT_EQ(context.GetPipeline<PostFX::Shockwave>()->remaining, 0.0f);
    const PostFX::ChromaticAberration& aberration = *context.GetPipeline<PostFX::ChromaticAberration>();
    EXPECT_EQ(aberration.remaining, 0.0f);
    // Duration and strength go back to 1 and 0.5 rather than to zero; with no time remaining the
    // effect is idle all the same.
    EXPECT_EQ(aberration.duration, 1.0f);
    EXPECT_EQ(aberration.strength, 0.5f);
    EXPECT_FALSE(context.GetPipeline<PostFX::PixelExplosion>()->paused);
    EXPECT_TRUE(context.GetPipeline<Lighting::ShadowPipeline>()->GetStrip().empty());
    EXPECT_EQ(context.GetPipeline<Lighting::CompositePipeline>()->GetBackdropDepthMapIndex(), 0);
    EXPECT_FALSE(stack.boxes->painting);
    EXPECT_TRUE(DebugPipeline::pendingShapes->empty());
    // Deques compare element by element, so the order has to match as well as the contents. A
    // reset that only returned the indexes would fail here.
    EXPECT_EQ(descriptors.GetSet<ForwardPipeline>(3).freeIndices, freeIndices);
    EXPECT_EQ(descriptors.GetGlobalTextureArray().freeSlots, freeSlots);
    EXPECT_EQ(stack.grabber->framesGrabbed, 0);
}
} // namespace
