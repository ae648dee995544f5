#pragma once
// A test pass that paints a picture without sprites: it clears the scene
// colour and depth, then fills axis-aligned boxes of the 640 x 360 screen
// space (y up) with a colour and the depth of a layer, as the object pass
// would leave a flat sprite there. It runs in the particle slot, after the
// object pass when there is one (then it loads what that pass left and
// clears it over), and leaves both attachments in their attachment layouts,
// as the object pass does, so the lighting passes and the post effects after
// it see a real frame's start. While it is not painting it records nothing,
// and the frame is what the other passes alone draw.

#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Game/Rendering/GameRenderingContext.h"

#include <algorithm>
#include <array>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

struct PaintedBox
{
    glm::vec2 centre;
    glm::vec2 size;
    std::array<float, 4> colour;
    float layer = 0.0f; // the object pass's z: larger is nearer
};

class BoxesPass : public hv::IGraphicsPipeline
{
  public:
    BoxesPass(std::array<float, 4> background, std::vector<PaintedBox> boxes)
        : boxes(std::move(boxes)), m_background(background)
    {
    }
    // Not painting until Paint.
    BoxesPass() : painting(false) {}

    // From the next frame on: the background over the whole screen, then the boxes.
    void Paint(std::array<float, 4> background, std::vector<PaintedBox> painted)
    {
        m_background = background;
        boxes = std::move(painted);
        painting = true;
    }
    void Stop()
    {
        boxes.clear();
        painting = false;
    }

    void Initialise(hv::Device& device) override { Link(&device); }

    void CreatePipeline() override
    {
        hv::Device& device = *GetOwner();
        for (hv::Semaphore& semaphore : semaphores)
            semaphore.Create(device);
        Rebuild();
    }

    void Rebuild() override
    {
        hv::Device& device = *GetOwner();
        hv::Renderer& renderer = *GetRenderer();
        GameRenderingContext& context = *renderer.GetRenderingContext<GameRenderingContext>();
        const vk::Extent2D extent = renderer.GetSwapchain()->extent;
        const bool afterObjects = context.GetPasses().front().slot == PassSlot::Object;
        const vk::AttachmentLoadOp load = afterObjects ? vk::AttachmentLoadOp::eLoad : vk::AttachmentLoadOp::eClear;
        const std::array attachments = {
            vk::AttachmentDescription(
                {}, renderer.GetSwapchain()->format, vk::SampleCountFlagBits::e1, load, vk::AttachmentStoreOp::eStore,
                vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                afterObjects ? vk::ImageLayout::eColorAttachmentOptimal : vk::ImageLayout::eUndefined,
                vk::ImageLayout::eColorAttachmentOptimal),
            vk::AttachmentDescription(
                {}, renderer.FindDepthFormat(), vk::SampleCountFlagBits::e1, load, vk::AttachmentStoreOp::eStore,
                vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                afterObjects ? vk::ImageLayout::eDepthStencilAttachmentOptimal : vk::ImageLayout::eUndefined,
                vk::ImageLayout::eDepthStencilAttachmentOptimal)};
        const vk::AttachmentReference colour(0, vk::ImageLayout::eColorAttachmentOptimal);
        const vk::AttachmentReference depth(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
        const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, colour, {}, &depth);
        const vk::SubpassDependency dependency(
            0, VK_SUBPASS_EXTERNAL,
            vk::PipelineStageFlagBits::eColorAttachmentOutput | vk::PipelineStageFlagBits::eLateFragmentTests,
            vk::PipelineStageFlagBits::eColorAttachmentOutput | vk::PipelineStageFlagBits::eEarlyFragmentTests,
            vk::AccessFlagBits::eColorAttachmentWrite | vk::AccessFlagBits::eDepthStencilAttachmentWrite,
            vk::AccessFlagBits::eColorAttachmentWrite | vk::AccessFlagBits::eDepthStencilAttachmentRead);
        renderPass.Create(vk::RenderPassCreateInfo({}, attachments, subpass, dependency), extent,
                          {vk::ClearColorValue(m_background), vk::ClearDepthStencilValue(1.0f, 0)}, device);
        const std::array views = {context.GetTarget(GameRenderingContext::SceneColour).view.Get(),
                                  context.GetTarget(GameRenderingContext::SceneDepth).view.Get()};
        frameBuffers.clear();
        frameBuffers.resize(device.GetSwapchainImageCount());
        for (hv::FrameBuffer& frameBuffer : frameBuffers)
            frameBuffer.Create(device,
                               vk::FramebufferCreateInfo({}, renderPass.Get(), views, extent.width, extent.height, 1));
        commandBuffers.Allocate(vk::CommandBufferAllocateInfo(device.GetCommandPool().Get(),
                                                              vk::CommandBufferLevel::ePrimary,
                                                              static_cast<uint32_t>(device.GetSwapchainImageCount())),
                                device.GetCommandPool());
    }

    void UpdateUniforms() override {}
    void Update(float) override {}

    vk::CommandBuffer* Record() override
    {
        if (!painting)
            return nullptr;
        vk::CommandBuffer cmd = BeginCommandBuffer();
        cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers.at(GetOwner()->GetImageIndex()).Get()),
                            vk::SubpassContents::eInline);
        const vk::Extent2D extent = GetRenderer()->GetSwapchain()->extent;
        const glm::vec2 scale(extent.width / 640.0f, extent.height / 360.0f);
        const std::array wholeScreen = {
            vk::ClearAttachment(vk::ImageAspectFlagBits::eColor, 0, vk::ClearColorValue(m_background)),
            vk::ClearAttachment(vk::ImageAspectFlagBits::eDepth, 0, vk::ClearDepthStencilValue(1.0f, 0))};
        cmd.clearAttachments(wholeScreen, vk::ClearRect(vk::Rect2D({0, 0}, extent), 0, 1));
        for (const PaintedBox& box : boxes)
        {
            const glm::vec2 low = (box.centre - box.size * 0.5f) * scale;
            const glm::vec2 high = (box.centre + box.size * 0.5f) * scale;
            const int32_t x0 = std::max(0, static_cast<int32_t>(low.x));
            const int32_t x1 = std::min(static_cast<int32_t>(extent.width), static_cast<int32_t>(high.x));
            // y up in the screen space, down in the image.
            const int32_t y0 = std::max(0, static_cast<int32_t>(extent.height - high.y));
            const int32_t y1 =
                std::min(static_cast<int32_t>(extent.height), static_cast<int32_t>(extent.height - low.y));
            if (x1 <= x0 || y1 <= y0)
                continue;
            const vk::ClearRect rect(vk::Rect2D({x0, y0}, {uint32_t(x1 - x0), uint32_t(y1 - y0)}), 0, 1);
            const std::array clears = {
                vk::ClearAttachment(vk::ImageAspectFlagBits::eColor, 0, vk::ClearColorValue(box.colour)),
                vk::ClearAttachment(vk::ImageAspectFlagBits::eDepth, 0,
                                    vk::ClearDepthStencilValue(LayerDepth(box.layer), 0))};
            cmd.clearAttachments(clears, rect);
        }
        cmd.endRenderPass();
        cmd.end();
        return GetCommandBuffer();
    }

    // The depth the global projection gives z = layer.
    static float LayerDepth(float layer)
    {
        return (GameRenderingContext::ScreenProjection() * glm::vec4(0, 0, layer, 1)).z;
    }

    std::vector<PaintedBox> boxes;
    bool painting = true;

  private:
    std::array<float, 4> m_background{};
};
