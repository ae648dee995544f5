#pragma once
// Scene captures: frames drawn by the real GameRenderingContext on lavapipe
// (an Xvfb window, validation on) and read back as they were presented.
//
// SceneTest is the fixture of every scene test. All tests of a program draw
// on one rendering stack (SceneStack.h), built by the first test that needs
// it: the asset registry on the source tree's Assets, a 640 x 360 window, the
// renderer, a GameRenderingContext with the game's passes and, in the
// particle slot right after the object pass, the test boxes pass (BoxesPass.h,
// drawing nothing until PaintBoxes), and the frame grabber behind it.
//
//     class MyTest : public SceneCapture::SceneTest {};
//     TEST_F(MyTest, Something)
//     {
//         X::Space space;                  // the test's own spaces, nothing else
//         ...sprites, lights, text in space...
//         const Golden::Pixels frame = Capture(2);
//         EXPECT_TRUE(Golden::MatchesGolden(frame, "Something"));
//     }
//
// What a test has: `renderer`, `window`, `context`, `grabber`, `boxes` and
// GetDevice(); RenderFrames(n, dt) runs frames in the engine's order (the
// contexts' Update, the end-of-update destruction of queued entities in
// every space, then the renderer's frame), Capture(n) renders n frames and
// returns the last one as presented, PaintBoxes(boxes, background) makes the
// boxes pass paint from the next frame on. Every live X::Space is drawn.
//
// What a test must leave: everything it made is gone when its fixture is
// (spaces, textures, emitters, uniform sets: declare them in the test body or
// as fixture members). After each test the fixture checks that every
// descriptor index, texture slot and particle block is back and no space is
// alive; if not, that test fails with what it kept and the stack is rebuilt
// for the next one. Otherwise the stack is reset: scene time, post effects,
// shadow geometry, debug shapes and their space, the backdrop's depth map,
// the projection, the boxes pass, the window back at 640 x 360 (a test may
// resize it), the free lists and texture slots in their fresh order. State a
// test changes beyond that list it puts back itself, or it adds it to
// SceneStack::Reset. Validation messages are collected per test, as in every
// GPU test (GpuTest.h).
//
// SceneCaptureTest builds a stack of its own in every test, for the few tests
// whose subject is the stack itself: start-up and tear-down, their own pass
// lists (StartContext with a list), another window size. It is a renderer
// fixture (RendererTest) with the registry on the source tree's Assets; the
// FrameGrabber rendering context it adds after the game's context is the
// renderer's last, so its submission runs after the output pass and copies
// the acquired swapchain image, already in the present layout, into host
// memory.

#include "Engine/Renderer/Support/RendererTest.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/Support/GoldenImage.h"
#include "Game/Rendering/Support/SceneStack.h"
#include "Game/Rendering/Support/SourceAssets.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace SceneCapture
{
// Copies every presented image into host memory, as RGBA.
class FrameGrabber : public hv::IRenderingContext
{
  public:
    explicit FrameGrabber(hv::Renderer& renderer);
    ~FrameGrabber() override;

    void Resize() override {}
    std::vector<vk::SubmitInfo> Record() override;

    // The last image the grabber copied, in RGBA order whatever the swapchain's format.
    Golden::Pixels LastFrame() const;
    int framesGrabbed = 0;

  private:
    void EnsureReadback(vk::Extent2D extent);

    vk::CommandBuffer m_commandBuffer;
    hv::Buffer m_readback;
    vk::Extent2D m_extent{0, 0};
    vk::Format m_format = vk::Format::eUndefined;
};

class SceneCaptureTest : public GpuTest::RendererTest
{
  protected:
    void SetUp() override;
    void TearDown() override;

    void
    StartContext(const std::function<void(GameRenderingContext&)>& addPasses = &GameRenderingContext::AddGamePasses);
    // n frames of dt seconds each, in the engine's order.
    void RenderFrames(int n, float dt = 1.0f / 60.0f);
    // Renders n frames and returns the last one as presented.
    Golden::Pixels Capture(int n = 1);

    GameRenderingContext* context = nullptr;
    FrameGrabber* grabber = nullptr;

  private:
    std::unique_ptr<TestSupport::SourceAssets> m_assets;
};

// Renders n frames and returns the last one as presented; a failure when the
// grabber copied nothing (the swapchain was rebuilt instead).
Golden::Pixels Capture(hv::Renderer& renderer, FrameGrabber& grabber, int n);

class SceneTest : public GpuTest::Test
{
  protected:
    // Takes the process's stack, building it the first time.
    SceneTest();
    // Runs after the derived fixture's members are gone: the leak check, then
    // the reset, or the rebuild of the stack.
    ~SceneTest() override;

    hv::Device& GetDevice() { return renderer->GetDevice(); }
    void RenderFrames(int n, float dt = 1.0f / 60.0f) { SceneCapture::RenderFrames(*renderer, n, dt); }
    Golden::Pixels Capture(int n = 1) { return SceneCapture::Capture(*renderer, *grabber, n); }
    // The boxes pass clears the picture to `background` and paints the boxes,
    // from the next frame on, until the test ends.
    void PaintBoxes(std::vector<PaintedBox> painted, std::array<float, 4> background = kInkBackground);

    static constexpr std::array<float, 4> kInkBackground{0.039f, 0.035f, 0.054f, 1.0f};

    SceneStack& stack;
    hv::Renderer* renderer;
    hv::Window* window;
    GameRenderingContext* context;
    FrameGrabber* grabber;
    BoxesPass* boxes;
};
} // namespace SceneCapture
