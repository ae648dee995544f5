#pragma once
// A test pass in the object pass's slot: it only clears the scene colour
// attachment to one colour (and the scene depth) and leaves the colour in the
// colour-attachment layout, as the object pass leaves it for the passes after it. It lets the spine's
// tests put a known picture into the scene colour without the object pass.

#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/PassFrame.h"

#include <array>

class FillPass : public hv::IGraphicsPipeline
{
  public:
    explicit FillPass(std::array<float, 4> colour) : m_fill(colour) {}

    void Initialise(hv::Device& device) override { Link(&device); }

    void CreatePipeline() override
    {
        for (hv::Semaphore& semaphore : semaphores)
            semaphore.Create(*GetOwner());
        Rebuild();
    }

    // Colour and depth, so the frame's shared-attachment path is exercised:
    // one scene colour view per image, the scene depth shared by all.
    void Rebuild() override
    {
        hv::Renderer& renderer = *GetRenderer();
        GameRenderingContext& context = *renderer.GetRenderingContext<GameRenderingContext>();
        m_attachments = {
            vk::AttachmentDescription({}, renderer.GetSwapchain()->format, vk::SampleCountFlagBits::e1,
                                      vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eStore,
                                      vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                      vk::ImageLayout::eUndefined, vk::ImageLayout::eColorAttachmentOptimal),
            vk::AttachmentDescription({}, renderer.FindDepthFormat(), vk::SampleCountFlagBits::e1,
                                      vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eDontCare,
                                      vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                      vk::ImageLayout::eUndefined, vk::ImageLayout::eDepthStencilAttachmentOptimal)};
        m_colour = vk::AttachmentReference(0, vk::ImageLayout::eColorAttachmentOptimal);
        m_depth = vk::AttachmentReference(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
        m_subpass = vk::SubpassDescription({}, vk::PipelineBindPoint::eGraphics, {}, m_colour, {}, &m_depth);
        m_dependency =
            vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                                  vk::PipelineStageFlagBits::eColorAttachmentOutput,
                                  vk::AccessFlagBits::eColorAttachmentWrite, vk::AccessFlagBits::eColorAttachmentWrite);
        Rendering::PassTarget target;
        target.renderPass = vk::RenderPassCreateInfo({}, m_attachments, m_subpass, m_dependency);
        target.views.assign(GetOwner()->GetSwapchainImageCount(),
                            context.GetTarget(GameRenderingContext::SceneColour).view.Get());
        target.extent = renderer.GetSwapchain()->extent;
        target.clearValues = {vk::ClearColorValue(m_fill), vk::ClearDepthStencilValue(1.0f, 0)};
        target.sharedAttachments = {context.GetTarget(GameRenderingContext::SceneDepth).view.Get()};
        Rendering::RebuildPassTarget(*this, target);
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
    std::array<float, 4> m_fill;
    std::array<vk::AttachmentDescription, 2> m_attachments;
    vk::AttachmentReference m_colour;
    vk::AttachmentReference m_depth;
    vk::SubpassDescription m_subpass;
    vk::SubpassDependency m_dependency;
};
