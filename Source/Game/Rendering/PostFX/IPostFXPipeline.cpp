/*
 * Helpers of the effect passes that don't depend on the effect type: finding target views,
 * pointing a descriptor at its source image, and clearing the scene colour when no object pass
 * precedes the effect. The opener's render pass and framebuffers are built once by Create and
 * replayed by Record, inside the command buffer of the effect that samples the image.
 */
#include "Game/Rendering/PostFX/IPostFXPipeline.h"

#include "Game/Rendering/GameContextOf.h"

namespace PostFX
{
std::vector<vk::ImageView> GetContextAttachmentViews(GameRenderingContext& context, GameRenderingContext::Target target,
                                                     size_t imageCount)
{
    // The context has one image per target, so every swapchain index gets the same view.
    return std::vector<vk::ImageView>(imageCount, context.GetTarget(target).view.Get());
}

bool SceneColourOpenedBefore(const GameRenderingContext& context, PassSlot slot)
{
    // Needs the pass list to be filled already, because the answer decides whether an opener is
    // created.
    for (const GameRenderingContext::PassEntry& entry : context.GetPasses())
        if (entry.slot == PassSlot::Object && entry.slot < slot)
            return true;
    return false;
}

void BindSourceImage(hv::Descriptors::Binding& binding, hv::FrameBufferAttachment& source)
{
    hv::UniformImage& image = std::get<hv::UniformImage>(binding.uniform);
    image.imageInfos.at(0) = source.GetDescriptorImageInfo(vk::ImageLayout::eShaderReadOnlyOptimal);
    image.MarkAllDirty();
}

void SceneColourOpener::Create(hv::Device& device, GameRenderingContext& context, vk::Format format,
                               vk::Extent2D extent)
{
    // The undefined initial layout discards the old contents, which the clear replaces anyway. The
    // final layout matches what the object pass leaves, so the effect's following transition to
    // shader read works in both cases.
    const vk::AttachmentDescription attachment({}, format, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear,
                                               vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare,
                                               vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
                                               vk::ImageLayout::eColorAttachmentOptimal);
    const vk::AttachmentReference colour(0, vk::ImageLayout::eColorAttachmentOptimal);
    const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, colour);
    // Makes the clear's colour writes finish and become visible before a later fragment shader
    // samples the image.
    const vk::SubpassDependency dependency(0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                                           vk::PipelineStageFlagBits::eFragmentShader,
                                           vk::AccessFlagBits::eColorAttachmentWrite, vk::AccessFlagBits::eShaderRead);
    renderPass.Create(vk::RenderPassCreateInfo({}, attachment, subpass, dependency), extent,
                      {vk::ClearColorValue(kClearColour)}, device);
    const vk::ImageView view = context.GetTarget(GameRenderingContext::SceneColour).view.Get();
    frameBuffers.resize(device.GetSwapchainImageCount());
    for (hv::FrameBuffer& frameBuffer : frameBuffers)
        frameBuffer.Create(device,
                           vk::FramebufferCreateInfo({}, renderPass.Get(), view, extent.width, extent.height, 1));
}

void SceneColourOpener::Record(vk::CommandBuffer commandBuffer, uint32_t image) const
{
    // No draw is needed: beginning the render pass runs its clear load operation, and ending it
    // stores the result.
    commandBuffer.beginRenderPass(renderPass.BeginInfo(frameBuffers.at(image).Get()), vk::SubpassContents::eInline);
    commandBuffer.endRenderPass();
}
} // namespace PostFX
