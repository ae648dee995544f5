/*
 * Brings the finished scene colour into the current swapchain image and leaves that image ready to
 * present. Record chooses each frame between a plain image copy, when CanCopy allows it, and a
 * quad drawn with the scene colour bound as an image. CreatePipeline and Rebuild both point the
 * descriptor at the context's scene colour through BindSceneColour and describe the swapchain
 * through MakeTarget. UpdateUniforms then has to write the pending descriptors before Record binds
 * them. Both routes end with the swapchain image in the present layout.
 */
#include "Game/Rendering/OutputPipeline.h"

#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/PassFrame.h"

#include <array>
#include <stdexcept>

namespace
{
const std::vector<vk::ClearValue>& ClearValues()
{
    // A static, so the returned reference stays valid for the rest of the program.
    static const std::vector<vk::ClearValue> values = {vk::ClearColorValue(OutputPipeline::kClearColour)};
    return values;
}
} // namespace

OutputPipeline::~OutputPipeline() = default;

void OutputPipeline::Initialise(hv::Device& device)
{
    Rendering::InitialisePass(*this, typeid(OutputPipeline), device, kShaderPackage);
}

// One view per swapchain image, in the swapchain's own order; Record relies on this when it picks
// the frame buffer by image index. The list is read afresh on every call because a new swapchain
// brings new views.
std::vector<vk::ImageView> OutputPipeline::GetTargetImageViews() const
{
    std::vector<vk::ImageView> views;
    for (const hv::ImageView& view : GetRenderer()->GetSwapchain()->imageViews)
        views.push_back(view.Get());
    return views;
}

// The returned info points into this object's members, so it is valid only while the pass lives,
// and a second call overwrites what an earlier result refers to.
vk::RenderPassCreateInfo OutputPipeline::DescribeTarget()
{
    // The old contents are dropped (eDontCare from eUndefined), so the draw has to cover every
    // pixel. The final layout makes the render pass itself hand the image over for presentation.
    m_attachment = vk::AttachmentDescription({}, GetRenderer()->GetSwapchain()->format, vk::SampleCountFlagBits::e1,
                                             vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eStore,
                                             vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                             vk::ImageLayout::eUndefined, vk::ImageLayout::ePresentSrcKHR);
    m_colourReference = vk::AttachmentReference(0, vk::ImageLayout::eColorAttachmentOptimal);
    m_subpass = vk::SubpassDescription({}, vk::PipelineBindPoint::eGraphics, {}, m_colourReference);
    m_dependency =
        vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                              vk::PipelineStageFlagBits::eBottomOfPipe, vk::AccessFlagBits::eColorAttachmentWrite,
                              vk::AccessFlagBits::eMemoryRead, vk::DependencyFlagBits::eByRegion);
    return vk::RenderPassCreateInfo({}, m_attachment, m_subpass, m_dependency);
}

// Needs binding 0 to exist already and to hold an image; std::get throws if it holds another kind
// of uniform.
void OutputPipeline::BindSceneColour()
{
    GameRenderingContext* context = GetRenderer()->GetRenderingContext<GameRenderingContext>();
    if (context == nullptr)
        throw std::logic_error(
            "OutputPipeline: the renderer has no GameRenderingContext to take the scene colour from");
    hv::UniformImage& image = std::get<hv::UniformImage>(uniforms.FindBinding(0).uniform);
    image.imageInfos.at(0) = context->GetTarget(GameRenderingContext::SceneColour)
                                 .GetDescriptorImageInfo(vk::ImageLayout::eShaderReadOnlyOptimal);
    // Each swapchain image has its own descriptor set, so all of them must be rewritten, not just
    // the current one. The writing itself is left to UpdateUniforms.
    image.MarkAllDirty();
}

Rendering::PassTarget OutputPipeline::MakeTarget()
{
    return {DescribeTarget(), GetTargetImageViews(), GetRenderer()->GetSwapchain()->extent, ClearValues(), {}};
}

void OutputPipeline::CreatePipeline()
{
    hv::Device& device = *GetOwner();
    Rendering::WritePassSets(device, typeid(OutputPipeline));

    uniforms.Create(device);
    // Has to come before BindSceneColour, which looks this binding up.
    uniforms.AddBinding(0);
    uniforms.AcquireIndex();
    BindSceneColour();

    // Four bytes at offset 0 for the fragment stage, matching the push of sceneTime in Record.
    pushConstants = vk::PushConstantRange(vk::ShaderStageFlagBits::eFragment, 0, sizeof(float));
    const Rendering::PassTarget target = MakeTarget();
    Rendering::PipelineState state(target.extent, sizeof(hv::TexVertex),
                                   device.GetDescriptors().GetPipeline(typeid(OutputPipeline)).vertexAttributes);
    Rendering::BuildPass(*this, typeid(OutputPipeline), kShaderPackage, state, target);
}

// Must run once the swapchain has its new size, since MakeTarget reads the extent and the views
// from it. The uniform set and its index are kept; only the image it refers to is replaced.
void OutputPipeline::Rebuild()
{
    // The context has just made a new scene colour attachment.
    BindSceneColour();
    Rendering::RebuildPassTarget(*this, MakeTarget());
}

// Belongs before Record: updating an ordinary descriptor set after it has been bound invalidates
// the command buffer that uses it.
void OutputPipeline::UpdateUniforms()
{
    uniforms.WritePending();
}

void OutputPipeline::Update(float dt)
{
    // Advances on copied frames too, although only the drawn route passes it to the shader.
    sceneTime += dt;
}

vk::CommandBuffer* OutputPipeline::Record()
{
    hv::Device& device = *GetOwner();
    hv::Descriptors& descriptors = device.GetDescriptors();
    const uint32_t image = device.GetImageIndex();
    vk::CommandBuffer cmd = BeginCommandBuffer();
    hv::BeginCommandLabel(cmd, "Final output", {0.47f, 0.353f, 0.353f, 1.0f});

    descriptors.BindGlobalSet(image, cmd, pipelineLayout.Get());
    // Stays ahead of the branch and outside the render pass, where transfer commands are not
    // allowed.
    Rendering::RecordUniformUploads(cmd, descriptors, typeid(OutputPipeline), image);

    // Asked again every frame, so a change of size or of copyWhenPossible switches the route
    // without rebuilding the pipeline. The copy runs no fragment shader, so sceneTime has no
    // effect on it.
    if (copyWhenPossible && CanCopy())
    {
        RecordCopy(cmd, image);
        hv::EndCommandLabel(cmd);
        cmd.end();
        return GetCommandBuffer();
    }

    // The frame buffer index must be that of the acquired image, or the quad would land in another
    // swapchain image.
    cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers.at(image).Get()), vk::SubpassContents::eInline);
    cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);
    Rendering::SetViewportAndScissor(cmd, GetRenderer()->GetSwapchain()->extent);
    // Set 1 is this pass's own; set 0 was bound above as the global set.
    cmd.bindDescriptorSets(vk::PipelineBindPoint::eGraphics, pipelineLayout.Get(), 1,
                           uniforms.set->descriptorSets.at(image).at(uniforms.index), {});
    cmd.pushConstants(pipelineLayout.Get(), vk::ShaderStageFlagBits::eFragment, 0, sizeof(float), &sceneTime);

    const hv::Mesh<hv::TexVertex>& quad = *SharedMeshes::ScreenQuad;
    Rendering::BindMesh(cmd, quad);
    Rendering::DrawMesh(cmd, quad);
    cmd.endRenderPass();
    hv::EndCommandLabel(cmd);
    cmd.end();
    return GetCommandBuffer();
}

bool OutputPipeline::CanCopy() const
{
    const hv::Renderer& renderer = *GetRenderer();
    const hv::Swapchain& swapchain = *renderer.GetSwapchain();
    const GameRenderingContext* context = renderer.GetRenderingContext<GameRenderingContext>();
    // Without a context the extent is a zero placeholder, and the null test below already makes
    // the answer false.
    const vk::Extent2D extent = context != nullptr ? context->GetTargetExtent() : vk::Extent2D{};
    // An image copy cannot scale, so both sizes must match exactly: a 1280 x 720 scene on a 1920 x
    // 1080 swapchain goes through the quad. The swapchain images must also have been created as
    // transfer destinations.
    return context != nullptr && (swapchain.usage & vk::ImageUsageFlagBits::eTransferDst) &&
           extent.width == swapchain.extent.width && extent.height == swapchain.extent.height;
}

// Call only after CanCopy has returned true, as the context is used without a null test, and
// outside a render pass, where image copies are forbidden.
void OutputPipeline::RecordCopy(vk::CommandBuffer cmd, uint32_t image)
{
    GameRenderingContext& context = *GetRenderer()->GetRenderingContext<GameRenderingContext>();
    const hv::Swapchain& swapchain = *GetRenderer()->GetSwapchain();
    const vk::Image scene = context.GetTarget(GameRenderingContext::SceneColour).image.Get();
    const vk::Image target = swapchain.images.at(image);
    // Both images are treated as one mip level and one layer; the barriers below cover exactly
    // what is copied.
    const vk::ImageSubresourceRange colour(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);

    // The scene colour comes from the passes before in the shader-read
    // layout and goes back to it; the swapchain image's earlier contents are
    // not needed. The swapchain image is free once the frame's semaphore
    // wait (at the colour-attachment stage) is over.
    const std::array<vk::ImageMemoryBarrier, 2> before = {
        vk::ImageMemoryBarrier(vk::AccessFlagBits::eColorAttachmentWrite, vk::AccessFlagBits::eTransferRead,
                               vk::ImageLayout::eShaderReadOnlyOptimal, vk::ImageLayout::eTransferSrcOptimal,
                               VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, scene, colour),
        vk::ImageMemoryBarrier({}, vk::AccessFlagBits::eTransferWrite, vk::ImageLayout::eUndefined,
                               vk::ImageLayout::eTransferDstOptimal, VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED,
                               target, colour)};
    // The colour-attachment stage makes the barrier wait for the scene's last writes and links it
    // to the semaphore wait. The fragment stage adds earlier shader reads of the scene, which must
    // end before its layout changes.
    cmd.pipelineBarrier(vk::PipelineStageFlagBits::eColorAttachmentOutput | vk::PipelineStageFlagBits::eFragmentShader,
                        vk::PipelineStageFlagBits::eTransfer, {}, {}, {}, before);

    const vk::ImageSubresourceLayers layers(vk::ImageAspectFlagBits::eColor, 0, 0, 1);
    const vk::ImageCopy region(layers, {0, 0, 0}, layers, {0, 0, 0},
                               vk::Extent3D(swapchain.extent.width, swapchain.extent.height, 1));
    // The layouts named here must be the ones the barrier above has just set.
    cmd.copyImage(scene, vk::ImageLayout::eTransferSrcOptimal, target, vk::ImageLayout::eTransferDstOptimal, region);

    // The scene returns to the shader-read layout that the next copy's first barrier and the
    // descriptor both expect. The swapchain image is moved to the present layout by hand, since no
    // render pass does it on this route.
    const std::array<vk::ImageMemoryBarrier, 2> after = {
        vk::ImageMemoryBarrier(vk::AccessFlagBits::eTransferRead, {}, vk::ImageLayout::eTransferSrcOptimal,
                               vk::ImageLayout::eShaderReadOnlyOptimal, VK_QUEUE_FAMILY_IGNORED,
                               VK_QUEUE_FAMILY_IGNORED, scene, colour),
        vk::ImageMemoryBarrier(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eMemoryRead,
                               vk::ImageLayout::eTransferDstOptimal, vk::ImageLayout::ePresentSrcKHR,
                               VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, target, colour)};
    cmd.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eBottomOfPipe, {}, {}, {},
                        after);
}
