#pragma once
// A test pass in the object pass's slot: it only clears the scene colour
// attachment to one colour and leaves it in the colour-attachment layout, as
// the object pass leaves it for the passes after it. It lets the spine's
// tests put a known picture into the scene colour without the object pass.

#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Game/Rendering/GameRenderingContext.h"

#include <array>

class FillPass : public hv::IGraphicsPipeline
{
  public:
    explicit FillPass(std::array<float, 4> colour) : m_colour(colour) {}

    void Initialise(hv::Device& device) override { Link(&device); }

    void CreatePipeline() override
    {
        hv::Device& device = *GetOwner();
        for (hv::Semaphore& semaphore : semaphores)
            semaphore.Create(device);
        commandBuffers.Allocate(vk::CommandBufferAllocateInfo(device.GetCommandPool().Get(),
                                                              vk::CommandBufferLevel::ePrimary,
                                                              static_cast<uint32_t>(device.GetSwapchainImageCount())),
                                device.GetCommandPool());
        Rebuild();
    }

    void Rebuild() override
    {
        hv::Device& device = *GetOwner();
        hv::Renderer& renderer = *GetRenderer();
        GameRenderingContext& context = *renderer.GetRenderingContext<GameRenderingContext>();
        const vk::Extent2D extent = renderer.GetSwapchain()->extent;
        const vk::AttachmentDescription attachment(
            {}, renderer.GetSwapchain()->format, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear,
            vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
            vk::ImageLayout::eUndefined, vk::ImageLayout::eColorAttachmentOptimal);
        const vk::AttachmentReference colour(0, vk::ImageLayout::eColorAttachmentOptimal);
        const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, colour);
        const vk::SubpassDependency dependency(
            0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eColorAttachmentOutput,
            vk::PipelineStageFlagBits::eColorAttachmentOutput, vk::AccessFlagBits::eColorAttachmentWrite,
            vk::AccessFlagBits::eColorAttachmentWrite);
        renderPass.Create(vk::RenderPassCreateInfo({}, attachment, subpass, dependency), extent,
                          {vk::ClearColorValue(m_colour)}, device);
        frameBuffers.clear();
        frameBuffers.resize(device.GetSwapchainImageCount());
        const vk::ImageView view = context.GetTarget(GameRenderingContext::SceneColour).view.Get();
        for (hv::FrameBuffer& frameBuffer : frameBuffers)
            frameBuffer.Create(device,
                               vk::FramebufferCreateInfo({}, renderPass.Get(), view, extent.width, extent.height, 1));
    }

    void UpdateUniforms() override {}
    void Update(float) override {}

    vk::CommandBuffer* Record() override
    {
        vk::CommandBuffer cmd = BeginCommandBuffer();
        cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers.at(GetOwner()->GetImageIndex()).Get()),
                            vk::SubpassContents::eInline);
        cmd.endRenderPass();
        cmd.end();
        return GetCommandBuffer();
    }

  private:
    std::array<float, 4> m_colour;
};
