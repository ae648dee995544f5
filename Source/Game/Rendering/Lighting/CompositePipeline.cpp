/*
 * Adds the light atlas's squares onto the scene colour. CreatePipeline subscribes to the backdrop
 * event, points the atlas binding at the light atlas and builds the pass; Rebuild replaces only
 * the target, described by the same Target function. Each frame UpdateUniforms refreshes the
 * camera and atlas sets, and Record draws one quad for each light that holds a slot. Record reads
 * the atlasIndex values and the shadow pass's atlasReadable flag of the same frame, so it has to
 * run after the light and shadow passes.
 */
#include "Game/Rendering/Lighting/CompositePipeline.h"

#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Rendering/GameContextOf.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/Lighting/LightAtlas.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"

#include <stdexcept>

namespace Lighting
{
namespace
{
void BackdropSelected(CompositePipeline* pass, const ArenaBackdrop& backdrop)
{
    pass->OnBackdropSelected(backdrop);
}
} // namespace

// Record binds this set at index 1. Its only binding, 0, receives the atlas image in
// CreatePipeline.
CompositeUniforms::CompositeUniforms(hv::Device& device) : CameraUniforms<CompositePipeline>(device)
{
    atlasSet.Create(device);
    atlasSet.AddBinding(0);
    atlasSet.AcquireIndex();
}

CompositePipeline::~CompositePipeline()
{
    // The event holds a raw pointer to this pass and would call into a destroyed object if the
    // subscription outlived it. The handle is empty when CreatePipeline never ran.
    if (!backdropSubscription.IsEmpty())
        ArenaBackdropSelected.Unsubscribe(backdropSubscription);
}

void CompositePipeline::Initialise(hv::Device& device)
{
    Rendering::InitialisePass(*this, typeid(CompositePipeline), device, kShaderPackage);
}

void CompositePipeline::OnBackdropSelected(const ArenaBackdrop& backdrop)
{
    backdropDepthMap.Select(backdrop.depthMapName, FindTextureSlot(backdrop.depthMapName));
}

vk::RenderPassCreateInfo CompositePipeline::DescribeRenderPass()
{
    // The returned create info points at the attachments, references, subpass and dependency
    // rather than copying them. They are members so that those pointers outlive this call; locals
    // would dangle.
    hv::Renderer& renderer = *GetRenderer();
    // Loaded and stored, because the lights are added to a scene already drawn. The initial layout
    // equals the final one, so the image must already be a colour attachment when the pass begins.
    m_attachments[0] = vk::AttachmentDescription(
        {}, renderer.GetSwapchain()->format, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eLoad,
        vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
        vk::ImageLayout::eColorAttachmentOptimal, vk::ImageLayout::eColorAttachmentOptimal);
    m_attachments[1] = vk::AttachmentDescription(
        {}, renderer.FindDepthFormat(), vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eLoad,
        vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
        vk::ImageLayout::eDepthStencilAttachmentOptimal, vk::ImageLayout::eDepthStencilAttachmentOptimal);
    m_colourReference = vk::AttachmentReference(0, vk::ImageLayout::eColorAttachmentOptimal);
    m_depthReference = vk::AttachmentReference(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
    m_subpass =
        vk::SubpassDescription({}, vk::PipelineBindPoint::eGraphics, {}, m_colourReference, {}, &m_depthReference);
    m_dependency =
        vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                              vk::PipelineStageFlagBits::eColorAttachmentOutput,
                              vk::AccessFlagBits::eColorAttachmentWrite, vk::AccessFlagBits::eColorAttachmentWrite);
    return vk::RenderPassCreateInfo({}, m_attachments, m_subpass, m_dependency);
}

Rendering::PassTarget CompositePipeline::Target()
{
    // The one scene colour view is repeated for each swapchain image, which lets Record pick a
    // frame buffer by image index. The depth view follows it, matching attachments 0 and 1 of the
    // render pass. Both attachments are loaded, so the two clear values have no effect.
    GameRenderingContext& context = GameContextOf(*this);
    return Rendering::PassTarget{
        DescribeRenderPass(),
        std::vector<vk::ImageView>(GetOwner()->GetSwapchainImageCount(),
                                   context.GetTarget(GameRenderingContext::SceneColour).view.Get()),
        GetRenderer()->GetSwapchain()->extent,
        std::vector<vk::ClearValue>(2, vk::ClearValue()),
        {context.GetTarget(GameRenderingContext::SceneDepth).view.Get()},
    };
}

void CompositePipeline::CreatePipeline()
{
    // The guard keeps a second CreatePipeline from subscribing twice and losing the first handle.
    if (backdropSubscription.IsEmpty())
        backdropSubscription = ArenaBackdropSelected.Subscribe(this, &BackdropSelected, 0);

    hv::Device& device = *GetOwner();
    Rendering::WritePassSets(device, typeid(CompositePipeline));
    uniforms = std::make_unique<CompositeUniforms>(device);
    hv::UniformImage& atlas = std::get<hv::UniformImage>(uniforms->atlasSet.FindBinding(0).uniform);
    atlas.imageInfos.at(0) = FindLightAtlas(*this).GetDescriptorImageInfo(vk::ImageLayout::eShaderReadOnlyOptimal);
    // Marks the new image info as pending, for UpdateUniforms to write through WritePending.
    atlas.MarkAllDirty();

    const vk::Extent2D extent = GetRenderer()->GetSwapchain()->extent;
    Rendering::PipelineState state(extent, sizeof(hv::PosVertex),
                                   device.GetDescriptors().GetPipeline(typeid(CompositePipeline)).vertexAttributes);
    state.hasDepthStencil = true;
    // Without depth writes, overlapping lights cannot reject one another, so their sum does not
    // depend on draw order.
    state.depthStencil = vk::PipelineDepthStencilStateCreateInfo({}, VK_TRUE, VK_FALSE, vk::CompareOp::eLess);
    // For example, a source of 0.5 with alpha 0.4 over a scene value of 0.3 gives 0.5 x 0.4 + 0.3
    // = 0.5. Alpha takes 0 x source + 1 x destination.
    state.blend = vk::PipelineColorBlendAttachmentState(
        VK_TRUE, vk::BlendFactor::eSrcAlpha, vk::BlendFactor::eOne, vk::BlendOp::eAdd, vk::BlendFactor::eZero,
        vk::BlendFactor::eOne, vk::BlendOp::eAdd,
        vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG | vk::ColorComponentFlagBits::eB |
            vk::ColorComponentFlagBits::eA);
    // The fragment block ends at byte 36 and the vertex block starts at 48. As the ranges do not
    // overlap, each push in Record may name a single stage.
    const std::array ranges = {
        vk::PushConstantRange(vk::ShaderStageFlagBits::eVertex, kCompositeVertexPushOffset,
                              sizeof(CompositeVertexPush)),
        vk::PushConstantRange(vk::ShaderStageFlagBits::eFragment, 0, sizeof(CompositeFragmentPush))};
    BuildLightingPass(*this, typeid(CompositePipeline), kShaderPackage, state, Target(), ranges);
}

void CompositePipeline::Rebuild()
{
    Rendering::RebuildPassTarget(*this, Target());
}

void CompositePipeline::UpdateUniforms()
{
    // The uniforms exist only once CreatePipeline has run.
    if (!uniforms)
        return;
    uniforms->cameraMatrix = LastCameraMatrix();
    uniforms->Write();
    uniforms->atlasSet.WritePending();
}

bool CompositePipeline::ShadowPassLeftAtlasReadable() const
{
    // Without a shadow pass the answer is false, and Record then moves the atlas to the readable
    // layout itself.
    const ShadowPipeline* shadow = GameContextOf(*this).GetPipeline<ShadowPipeline>();
    return shadow != nullptr && shadow->atlasReadable;
}

vk::CommandBuffer* CompositePipeline::Record()
{
    // Tested before the command buffer is begun, so an unlit frame leaves nothing half recorded.
    if (CountLights() == 0)
        return nullptr;

    hv::Device& device = *GetOwner();
    const uint32_t image = device.GetImageIndex();
    const vk::PipelineLayout layout = pipelineLayout.Get();
    vk::CommandBuffer cmd = BeginCommandBuffer();
    hv::BeginCommandLabel(cmd, "Light compositing pass", {0.89f, 0.702f, 0.016f, 1.0f});
    // Has to come before beginRenderPass: the atlas is not an attachment of this pass, so its
    // layout cannot be changed inside it.
    if (!ShadowPassLeftAtlasReadable())
        FindLightAtlas(*this).image.RecordColorAttachmentToShaderRead(cmd);
    device.GetDescriptors().BindGlobalSet(image, cmd, layout);
    Rendering::RecordUniformUploads(cmd, device.GetDescriptors(), typeid(CompositePipeline), image);

    cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers.at(image).Get()), vk::SubpassContents::eInline);
    cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);
    Rendering::SetViewportAndScissor(cmd, GetRenderer()->GetSwapchain()->extent);
    uniforms->BindCamera(cmd, layout, image);
    cmd.bindDescriptorSets(vk::PipelineBindPoint::eGraphics, layout, 1,
                           uniforms->atlasSet.set->descriptorSets.at(image).at(uniforms->atlasSet.index), {});
    const hv::Mesh<hv::PosVertex>& quad = *SharedMeshes::LightQuad;
    BindMesh(cmd, quad);
    const int32_t depthMap = backdropDepthMap.GetIndex();
    ForEachLight(
        [&](X::Space& space, X::Entity entity, CTransform&, CLight& light)
        {
            // Lights beyond the atlas carry kNoSlot, for which ChannelMask would assert.
            if (!HasSlot(light.atlasIndex))
                return;
            // A light of radius 100 in slot 6 is pushed as a 200 x 200 square with mask (0, 0, 1,
            // 0), since 6 mod 4 is channel 2.
            const CompositeVertexPush vertex{LightWorldPosition(space, entity), glm::vec2(2.0f * light.radius),
                                             light.atlasIndex};
            const CompositeFragmentPush fragment{ChannelMask(light.atlasIndex), light.colour, depthMap};
            cmd.pushConstants(layout, vk::ShaderStageFlagBits::eVertex, kCompositeVertexPushOffset, sizeof(vertex),
                              &vertex);
            cmd.pushConstants(layout, vk::ShaderStageFlagBits::eFragment, 0, sizeof(fragment), &fragment);
            DrawMesh(cmd, quad);
        });
    cmd.endRenderPass();
    hv::EndCommandLabel(cmd);
    cmd.end();
    return GetCommandBuffer();
}
} // namespace Lighting
