#pragma once
// Scene captures: frames drawn by the real GameRenderingContext on lavapipe
// (an Xvfb window, validation on) and read back as they were presented.
//
// SceneCaptureTest is a renderer fixture (RendererTest) at the game's 640 by
// 360 view with the asset registry on the source tree's Assets. StartContext
// makes the context with a list of passes (the game's by default; a test adds
// its own passes in their slots), and a FrameGrabber rendering context behind
// it: the renderer chains contexts in list order, so the grabber's submission
// runs after the output pass and copies the acquired swapchain image, already
// in the present layout, into host memory.
//
// RenderFrames runs frames in the engine's order (the contexts' Update, the
// end-of-update destruction of queued entities in every space, then the
// renderer's frame), so what a test sets up in its spaces is drawn as the game
// would draw it. Every live X::Space is drawn; a test makes the spaces it
// wants and nothing else.

#include "Engine/Renderer/Support/RendererTest.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/Support/GoldenImage.h"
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
} // namespace SceneCapture
