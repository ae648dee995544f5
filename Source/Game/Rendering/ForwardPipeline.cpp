/*
 * Draws sprites in two steps that share one frame's data: opaque ones into freshly cleared
 * attachments, translucent ones later over what is there by then. Update and UpdateUniforms
 * prepare the component values; Record then uploads them, fills and sorts both lists, starts the
 * instance batch and draws list 0. RecordTranslucent relies on that work, reading the sorted list
 * 1 and appending to the same batch, so it must follow Record within the frame. DrawList serves
 * both steps and turns each record into one instance, or into several strips where a texture has a
 * transparent interior.
 */
#include "Game/Rendering/ForwardPipeline.h"

#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Engine/Source/Renderer/TransparentInterior.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/GameContextOf.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/InteriorSplit.h"
#include "Game/Rendering/PassFrame.h"

#include <cstring>
#include <glm/mat4x4.hpp>
#include <span>
#include <stdexcept>

namespace
{
// Room for every CUniformsForward that can exist, drawn in either list.
constexpr uint32_t kBatchCapacity = 8192;

// Byte offsets of the instance inputs, in binding order.
constexpr std::array<vk::DeviceSize, 14> kInstanceFields = {0,   16,  32,  48,  64,  80,  96,
                                                            112, 128, 144, 160, 176, 192, 208};
} // namespace

SpriteInstance MakeSpriteInstance(const ForwardUniformValues& values, const glm::mat4& model)
{
    // The sprite vectors through the same encoding as set 3, so the flips are applied in one place.
    const ForwardUniformBytes bytes = EncodeForwardUniforms(values);
    SpriteInstance instance;
    instance.model = model;
    instance.viewProjection = values.viewProjection;
    instance.uv = glm::vec4(values.uvScale, values.uvOffset);
    // The encoded sprite block holds the offset vector in its first 16 bytes and the scale vector
    // in the next 16. Copying bytes keeps exactly what the encoding produced.
    std::memcpy(&instance.spriteOffset, bytes.sprite.data(), sizeof(glm::vec4));
    std::memcpy(&instance.spriteScale, bytes.sprite.data() + 16, sizeof(glm::vec4));
    instance.colour = values.colour;
    instance.flashColour = values.flashColour;
    instance.effects = glm::vec4(values.shade, values.fill, values.tint, 0.0f);
    return instance;
}

bool IsTranslucentDraw(bool translucentFlag, float alpha)
{
    // Only an alpha of exactly 1 counts as opaque: 0.99 and 1.01 both go to the translucent list,
    // and so does NaN, which equals nothing.
    return translucentFlag || !(alpha == 1.0f);
}

ForwardPipeline::~ForwardPipeline()
{
    // This pipeline is a bare Vulkan handle that does not free itself, and destroying it needs the
    // owning device, hence the validity test.
    if (translucentPipeline && IsValid())
        GetOwner()->Get().destroyPipeline(translucentPipeline);
    translucentPipeline = nullptr;
    // Framebuffers go before the render pass they were created with.
    translucentFrameBuffers.clear();
    translucentRenderPass.Destroy();
    batch.Destroy();
}

void ForwardPipeline::Initialise(hv::Device& device)
{
    Rendering::InitialisePass(*this, typeid(ForwardPipeline), device, kShaderPackage);
}

// Fills members instead of locals because the returned create info, and the subpass inside it,
// only point at these arrays and references. The result is usable while this object lives and
// stays where it is.
vk::RenderPassCreateInfo ForwardPipeline::DescribeRenderPass()
{
    hv::Renderer& renderer = *GetRenderer();
    // An undefined initial layout lets the driver drop the old contents, which fits an attachment
    // that is cleared on load.
    m_attachments[0] = vk::AttachmentDescription({}, renderer.GetSwapchain()->format, vk::SampleCountFlagBits::e1,
                                                 vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eStore,
                                                 vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                                 vk::ImageLayout::eUndefined, vk::ImageLayout::eColorAttachmentOptimal);
    // Depth is stored, not discarded, because the translucent render pass loads it to test its
    // sprites against the opaque ones.
    m_attachments[1] = vk::AttachmentDescription(
        {}, renderer.FindDepthFormat(), vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear,
        vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
        vk::ImageLayout::eUndefined, vk::ImageLayout::eDepthStencilAttachmentOptimal);
    m_colourReference = vk::AttachmentReference(0, vk::ImageLayout::eColorAttachmentOptimal);
    m_depthReference = vk::AttachmentReference(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
    m_subpass =
        vk::SubpassDescription({}, vk::PipelineBindPoint::eGraphics, {}, m_colourReference, {}, &m_depthReference);
    const vk::PipelineStageFlags stages =
        vk::PipelineStageFlagBits::eColorAttachmentOutput | vk::PipelineStageFlagBits::eEarlyFragmentTests;
    m_dependency = vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, stages, stages, {},
                                         vk::AccessFlagBits::eColorAttachmentWrite |
                                             vk::AccessFlagBits::eDepthStencilAttachmentWrite);
    return vk::RenderPassCreateInfo({}, m_attachments, m_subpass, m_dependency);
}

vk::RenderPassCreateInfo ForwardPipeline::DescribeTranslucentRenderPass()
{
    // Called for its side effects: it fills m_attachments and m_subpass, which this description
    // copies or points to. The returned info is not needed.
    DescribeRenderPass();
    m_translucentAttachments = m_attachments;
    // Loading keeps the picture and depth drawn so far. A load needs a real initial layout, since
    // starting from undefined would allow the contents to be lost; the two lines below therefore
    // name the layouts the attachments are expected to be in.
    for (vk::AttachmentDescription& attachment : m_translucentAttachments)
        attachment.loadOp = vk::AttachmentLoadOp::eLoad;
    m_translucentAttachments[0].initialLayout = vk::ImageLayout::eColorAttachmentOptimal;
    m_translucentAttachments[1].initialLayout = vk::ImageLayout::eDepthStencilAttachmentOptimal;
    m_translucentDependency =
        vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                              vk::PipelineStageFlagBits::eColorAttachmentOutput, {},
                              vk::AccessFlagBits::eColorAttachmentWrite, vk::DependencyFlagBits::eByRegion);
    return vk::RenderPassCreateInfo({}, m_translucentAttachments, m_subpass, m_translucentDependency);
}

void ForwardPipeline::CreatePipeline()
{
    hv::Device& device = *GetOwner();
    Rendering::WritePassSets(device, typeid(ForwardPipeline));
    pushConstants = vk::PushConstantRange(vk::ShaderStageFlagBits::eFragment, 0, kPushConstantSize);
    batch.Create(device, sizeof(SpriteInstance), kBatchCapacity, kInstanceFields);

    const Rendering::PassTarget target = Rendering::SceneTarget(*this, "ForwardPipeline", DescribeRenderPass());
    Rendering::PipelineState state(target.extent, sizeof(hv::Vertex),
                                   device.GetDescriptors().GetPipeline(typeid(ForwardPipeline)).vertexAttributes);
    // One binding per instance field, 1 to 14, with binding 0 left to the mesh. Every binding
    // steps by the whole 224-byte record; what tells them apart is the byte offset in
    // kInstanceFields.
    for (uint32_t binding = 1; binding <= kInstanceFields.size(); ++binding)
        state.extraBindings.emplace_back(binding, uint32_t(sizeof(SpriteInstance)), vk::VertexInputRate::eInstance);
    state.hasDepthStencil = true;
    state.depthStencil.depthTestEnable = VK_TRUE;
    state.depthStencil.depthWriteEnable = VK_TRUE;
    // Equality passes, so a later sprite at the same depth covers an earlier one and the sorted
    // order decides what is on top.
    state.depthStencil.depthCompareOp = vk::CompareOp::eLessOrEqual;
    state.blend.blendEnable = VK_TRUE;
    state.blend.srcAlphaBlendFactor = vk::BlendFactor::eSrcAlpha;
    state.blend.dstAlphaBlendFactor = vk::BlendFactor::eOneMinusSrcAlpha;
    Rendering::BuildPass(*this, typeid(ForwardPipeline), kShaderPackage, state, target);

    // The translucent variant: the same state without depth writes, over loaded attachments.
    const Rendering::PassTarget translucent =
        Rendering::SceneTarget(*this, "ForwardPipeline", DescribeTranslucentRenderPass());
    translucentRenderPass.Create(translucent.renderPass, translucent.extent, translucent.clearValues, device);
    Rendering::CreateFrameBuffers(device, translucentRenderPass.Get(), translucent, translucentFrameBuffers);
    // The state object is reused after BuildPass has consumed it, so this one change is all that
    // separates the two pipelines' fixed state. Translucent sprites are hidden by nearer opaque
    // ones but do not hide each other through depth.
    state.depthStencil.depthWriteEnable = VK_FALSE;
    Rendering::PassShaders shaders;
    shaders.Load(Rendering::FindShaderPackage(kShaderPackage, "ForwardPipeline"), device);
    vk::GraphicsPipelineCreateInfo info = state.CreateInfo(shaders);
    // Sharing the layout lets both pipelines take the same global set and the same push constant
    // range.
    info.layout = pipelineLayout.Get();
    info.renderPass = translucentRenderPass.Get();
    const vk::ResultValue<vk::Pipeline> created = device.Get().createGraphicsPipeline(nullptr, info);
    // Creation can return a code other than eSuccess without a usable pipeline, so anything else
    // stops here before the handle is kept.
    if (created.result != vk::Result::eSuccess)
        throw std::runtime_error("ForwardPipeline: the translucent pipeline could not be made (" +
                                 vk::to_string(created.result) + ")");
    translucentPipeline = created.value;
}

void ForwardPipeline::Rebuild()
{
    hv::Device& device = *GetOwner();
    Rendering::RebuildPassTarget(*this, Rendering::SceneTarget(*this, "ForwardPipeline", DescribeRenderPass()));
    // The old framebuffers are released before their render pass, then both are made again at the
    // new extent. translucentPipeline is kept, which holds only while the new render pass stays
    // compatible with the old one, above all in its attachment formats.
    translucentFrameBuffers.clear();
    translucentRenderPass.Destroy();
    const Rendering::PassTarget translucent =
        Rendering::SceneTarget(*this, "ForwardPipeline", DescribeTranslucentRenderPass());
    translucentRenderPass.Create(translucent.renderPass, translucent.extent, translucent.clearValues, device);
    Rendering::CreateFrameBuffers(device, translucentRenderPass.Get(), translucent, translucentFrameBuffers);
    // The swapchain may have another number of images now.
    batch.Create(device, sizeof(SpriteInstance), kBatchCapacity, kInstanceFields);
}

void ForwardPipeline::Update(float dt)
{
    X::Internal::Query<CAnimation, CUniformsForward>::ForEach(
        [dt](X::Entity, CAnimation& animation, CUniformsForward& uniforms)
        {
            // Stepping comes first so that the UV written next belongs to the cell shown after dt,
            // not to the previous one.
            animation.StepFrames(dt);
            SpriteSheetUV(uniforms, animation);
        });
}

void ForwardPipeline::UpdateUniforms()
{
    std::vector<X::Space*>& spaces = X::Internal::GetSpaces();
    for (size_t i = 0; i < spaces.size(); ++i)
    {
        X::Space& space = *spaces[i];
        // Computed once per space and shared by all its sprites.
        const glm::mat4 camera = SpaceCameraMatrix(space);
        X::Internal::Query<CUniformsForward>::ForEach(space,
                                                      [&](X::Entity, CUniformsForward& uniforms)
                                                      {
                                                          // An entity without a set keeps its old
                                                          // viewProjection, but DrawList skips it by the same
                                                          // test, so the stale matrix is not drawn with.
                                                          if (!uniforms.uniformSet)
                                                              return;
                                                          // Stored before Write so that the uniform data
                                                          // carries this frame's camera; MakeSpriteInstance
                                                          // later reads the same field for the instance
                                                          // record.
                                                          uniforms.viewProjection = camera;
                                                          uniforms.uniformSet->WritePending();
                                                          uniforms.Write();
                                                      });
    }
}

void ForwardPipeline::CollectDrawRecords()
{
    std::vector<X::Space*>& spaces = X::Internal::GetSpaces();
    for (size_t i = 0; i < spaces.size(); ++i)
    {
        X::Space* space = spaces[i];
        X::Internal::Query<CRender, CTransform, CUniformsForward>::ForEach(
            *space,
            [&](X::Entity entity, CRender& render, CTransform& transform, CUniformsForward& uniforms)
            {
                // The key is also left in the component, so it can be read there after collecting.
                // Hidden sprites are collected as well and are dropped in DrawList.
                render.sortKey = LayerDrawKey(transform.GetLayer(), kSpriteKeyScale);
                PushDrawRecord(drawLists, DrawRecord{render.sortKey, space, entity},
                               IsTranslucentDraw(render.translucent, uniforms.colour.w) ? 1 : 0);
            });
    }
}

void ForwardPipeline::DrawList(int list, vk::CommandBuffer commandBuffer)
{
    for (const DrawRecord& record : drawLists[static_cast<size_t>(list)])
    {
        X::Space& space = *record.space;
        // Records hold a space and an entity, not component references, so the components are
        // looked up again and an entity that has lost one since collecting is passed over.
        if (!space.HasComponent<CUniformsForward>(record.entity) || !space.HasComponent<CRender>(record.entity))
            continue;
        const CRender& render = space.GetComponent<CRender>(record.entity);
        const CUniformsForward& uniforms = space.GetComponent<CUniformsForward>(record.entity);
        if (!render.visible || render.mesh == nullptr || !uniforms.uniformSet)
            continue;
        const SpriteInstance instance =
            MakeSpriteInstance(uniforms, TransformHandle::MakeInWorld(space, record.entity).GetModelMatrix());
        // Strips of one sprite share its mesh and slot, so they extend its run.
        const int strips = render.mesh == SharedMeshes::Quad ? Strips(instance, uniforms.textureIndex) : 0;
        // Either span points at storage that the next sprite overwrites, m_strips or the local
        // instance, so the parts are copied into the batch before the loop moves on.
        const std::span<const SpriteInstance> parts =
            strips > 0 ? std::span<const SpriteInstance>(m_strips.data(), size_t(strips))
                       : std::span<const SpriteInstance>(&instance, 1);
        bool full = false;
        for (const SpriteInstance& part : parts)
        {
            // Each strip takes an instance slot of its own, so a sprite cut into four uses four
            // slots of the batch.
            std::byte* bytes = batch.Append(*render.mesh, uniforms.textureIndex);
            if (bytes == nullptr)
            {
                // The inner break leaves only the loop over parts; this flag carries the stop to
                // the loop over records. What was appended before that is still drawn by
                // RecordRuns.
                full = true;
                break;
            }
            std::memcpy(bytes, &part, sizeof(part));
        }
        if (full)
            break; // more draws than sprites can exist: nothing is left to draw correctly
    }
    batch.RecordRuns(commandBuffer, pipelineLayout.Get(), vk::ShaderStageFlagBits::eFragment);
}

// Returns 0 when splitting is off, the slot is negative or past the texture array, or the texture
// has no known transparent interior. The cheap tests come first because this runs for every quad
// sprite.
int ForwardPipeline::Strips(const SpriteInstance& sprite, int32_t textureSlot)
{
    if (!splitAroundInteriors || textureSlot < 0)
        return 0;
    const hv::UniformImage& textures = GetOwner()->GetDescriptors().GetGlobalTextureArray();
    if (size_t(textureSlot) >= textures.imageInfos.size())
        return 0;
    hv::TransparentInterior interior;
    if (!hv::FindTransparentInterior(textures.imageInfos[size_t(textureSlot)].imageView, interior))
        return 0;
    // The split needs the current projection and the swapchain extent to place the sprite on the
    // pixel grid. GameContextOf throws without a game context, which is only reached once an
    // interior has been found.
    return Rendering::SplitAroundInterior(sprite, interior, GameContextOf(*this).currentProjection,
                                          GetRenderer()->GetSwapchain()->extent, m_strips);
}

vk::CommandBuffer* ForwardPipeline::Record()
{
    hv::Device& device = *GetOwner();
    hv::Descriptors& descriptors = device.GetDescriptors();
    const uint32_t image = device.GetImageIndex();
    vk::CommandBuffer cmd = BeginCommandBuffer();
    hv::BeginCommandLabel(cmd, "Object rendering", {0.08f, 0.617f, 1.0f, 1.0f});
    descriptors.BindGlobalSet(image, cmd, pipelineLayout.Get());
    // Recorded before the render pass begins, as transfers are not allowed inside it.
    Rendering::RecordUniformUploads(cmd, descriptors, typeid(ForwardPipeline), image);

    // Both lists are rebuilt here and then left filled, because RecordTranslucent draws list 1
    // from them later in the frame.
    ClearDrawLists(drawLists);
    CollectDrawRecords();
    SortDrawLists(drawLists, DrawListSort::Comparison);
    // Begun once per frame for both lists; beginning it again for the translucent step would break
    // the sharing of one batch.
    batch.Begin(image);

    // This runs even with no sprites at all, since the clear of colour and depth happens on
    // beginning the pass.
    cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers.at(image).Get()), vk::SubpassContents::eInline);
    cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);
    Rendering::SetViewportAndScissor(cmd, GetRenderer()->GetSwapchain()->extent);
    DrawList(0, cmd);
    cmd.endRenderPass();
    hv::EndCommandLabel(cmd);
    cmd.end();
    return GetCommandBuffer();
}

void ForwardPipeline::RecordTranslucent(vk::CommandBuffer cmd)
{
    hv::Device& device = *GetOwner();
    const uint32_t image = device.GetImageIndex();
    // Bound again because descriptor bindings do not carry over from one command buffer to
    // another.
    device.GetDescriptors().BindGlobalSet(image, cmd, pipelineLayout.Get());
    // The uniforms were copied by this pass's own recording earlier in the frame.
    const vk::MemoryBarrier uploaded(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eUniformRead);
    // Covers both shader stages that may read the uniforms, and stands before beginRenderPass
    // because the render pass declares no self-dependency that would allow it inside.
    cmd.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer,
                        vk::PipelineStageFlagBits::eVertexShader | vk::PipelineStageFlagBits::eFragmentShader, {},
                        uploaded, {}, {});
    hv::BeginCommandLabel(cmd, "Translucent rendering", {0.752f, 0.931f, 0.94f, 1.0f});
    cmd.beginRenderPass(translucentRenderPass.BeginInfo(translucentFrameBuffers.at(image).Get()),
                        vk::SubpassContents::eInline);
    cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, translucentPipeline);
    Rendering::SetViewportAndScissor(cmd, GetRenderer()->GetSwapchain()->extent);
    DrawList(1, cmd);
    cmd.endRenderPass();
    // The command buffer belongs to the caller, so it is left open here, unlike in Record, which
    // ends its own.
    hv::EndCommandLabel(cmd);
}
