/*
 * Simulates particle emitters and draws each one as a single instanced draw of a shared quad.
 * Update advances the emitters on the CPU. Record then makes one pass over the emitters that both
 * fills the draw list and records buffer copies, puts a barrier behind the copies, sorts the list
 * and draws from it inside the render pass. CollectDrawRecords and DrawList both work on the
 * device's current image index, so the buffers written are the ones bound. The copies must come
 * before the render pass begins, since Vulkan allows no transfer commands inside one.
 */
#include "Game/Rendering/ForwardInstancedPipeline.h"

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CParticleEmitter.h"
#include "Game/Rendering/CTextureRender.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/QueryCount.h"
#include "Game/Rendering/PassFrame.h"

#include <array>
#include <glm/mat4x4.hpp>
#include <span>
#include <stdexcept>

namespace
{
// Used for both the pipeline layout's range and the push itself: Vulkan requires a push to name
// every stage whose declared range it overlaps, so the two must stay equal.
constexpr vk::ShaderStageFlags kEmitterStages = vk::ShaderStageFlagBits::eVertex | vk::ShaderStageFlagBits::eFragment;

// The camera of the emitter's space, and the texture all its particles are
// drawn with: the one its oldest live particle names.
struct EmitterPushConstants
{
    // The matrix fills the first 64 bytes, which puts textureIndex at offset 64; the shaders' push
    // constant block has to keep this order.
    glm::mat4 camera;
    int32_t textureIndex;
};
// Copies the slots of the live ranges of one attribute buffer into the image's buffer.
template <typename T, size_t Count>
void RecordLiveCopy(hv::InstancedBuffer<T, Count>& buffer, uint32_t image,
                    std::span<const CParticleEmitter::Range> live, vk::CommandBuffer cmd)
{
    // Two regions are enough because callers pass at most the two ranges that LiveRanges fills.
    std::array<vk::BufferCopy, 2> regions;
    uint32_t count = 0;
    for (const CParticleEmitter::Range& range : live)
        if (range.count > 0)
        {
            // Source and target use the same offset, so a particle keeps its slot number in the
            // image's buffer. With a 16-byte T, a range of first 10 and count 5 copies 80 bytes
            // from offset 160. Empty ranges are left out because Vulkan forbids a copy region of
            // size zero.
            const vk::DeviceSize offset = sizeof(T) * static_cast<vk::DeviceSize>(range.first);
            regions[count++] = vk::BufferCopy(offset, offset, sizeof(T) * static_cast<vk::DeviceSize>(range.count));
        }
    hv::Buffer& target = buffer.perImageBuffers.at(image);
    if (count > 0)
        cmd.copyBuffer(buffer.Get(), target.Get(), count, regions.data());
    // Cleared even when nothing was live, so this image's buffer is not left marked as waiting for
    // a copy.
    target.SetPendingCopy(false);
}
} // namespace

void ForwardInstancedPipeline::Initialise(hv::Device& device)
{
    Rendering::InitialisePass(*this, typeid(ForwardInstancedPipeline), device, kShaderPackage);
}

vk::RenderPassCreateInfo ForwardInstancedPipeline::DescribeRenderPass()
{
    hv::Renderer& renderer = *GetRenderer();
    // Normally earlier passes drew the picture; without them this pass opens it.
    const GameRenderingContext* context = renderer.GetRenderingContext<GameRenderingContext>();
    // True only when a context exists and reports no scene colour drawn before the particle slot.
    // Without a context the pass counts as a later one, not as the opener.
    const bool first = context != nullptr && !context->SceneColourDrawnBefore(PassSlot::Particles);
    return m_scene.Describe(renderer.GetSwapchain()->format, renderer.FindDepthFormat(), first,
                            vk::AttachmentStoreOp::eStore);
}

void ForwardInstancedPipeline::CreatePipeline()
{
    hv::Device& device = *GetOwner();
    Rendering::WritePassSets(device, typeid(ForwardInstancedPipeline));
    pushConstants = vk::PushConstantRange(kEmitterStages, 0, sizeof(EmitterPushConstants));

    const Rendering::PassTarget target =
        Rendering::SceneTarget(*this, "ForwardInstancedPipeline", DescribeRenderPass());
    Rendering::PipelineState state(
        target.extent, sizeof(hv::TexVertex),
        device.GetDescriptors().GetPipeline(typeid(ForwardInstancedPipeline)).vertexAttributes);
    // Binding 0 is the quad's per-vertex data; these four advance once per instance. Their numbers
    // and strides must match the order of the buffers array in DrawList.
    state.extraBindings = {vk::VertexInputBindingDescription(1, sizeof(glm::vec4), vk::VertexInputRate::eInstance),
                           vk::VertexInputBindingDescription(2, sizeof(glm::vec2), vk::VertexInputRate::eInstance),
                           vk::VertexInputBindingDescription(3, sizeof(glm::vec4), vk::VertexInputRate::eInstance),
                           vk::VertexInputBindingDescription(4, sizeof(int32_t), vk::VertexInputRate::eInstance)};
    state.hasDepthStencil = true;
    state.depthStencil.depthTestEnable = VK_TRUE;
    state.depthStencil.depthWriteEnable = VK_TRUE;
    // With depth writes on and a strict compare, a fragment at exactly the depth already stored is
    // rejected, so of two overlapping particles at equal depth the first drawn stays.
    state.depthStencil.depthCompareOp = vk::CompareOp::eLess;
    state.blend.blendEnable = VK_TRUE;
    state.blend.srcAlphaBlendFactor = vk::BlendFactor::eSrcAlpha;
    state.blend.dstAlphaBlendFactor = vk::BlendFactor::eOneMinusSrcAlpha;
    Rendering::BuildPass(*this, typeid(ForwardInstancedPipeline), kShaderPackage, state, target);
}

void ForwardInstancedPipeline::Rebuild()
{
    // The description is made afresh, so the new target follows the current swapchain format and
    // the current answer to whether this pass opens the picture.
    Rendering::RebuildPassTarget(*this,
                                 Rendering::SceneTarget(*this, "ForwardInstancedPipeline", DescribeRenderPass()));
}

void ForwardInstancedPipeline::Update(float dt)
{
    UpdateEmitters(dt);
}

void ForwardInstancedPipeline::UpdateEmitters(float dt)
{
    std::vector<X::Space*>& spaces = X::Internal::GetSpaces();
    // Walking by index and reading the size each round keeps the loop valid if the vector grows
    // while an emitter's update runs; a range-based for would hold dangling iterators.
    for (size_t i = 0; i < spaces.size(); ++i)
    {
        X::Space& space = *spaces[i];
        X::Internal::Query<CTransform, CParticleEmitter>::ForEach(
            space,
            [&](X::Entity entity, CTransform&, CParticleEmitter& emitter)
            {
                const TransformHandle handle = TransformHandle::Make(space, entity);
                emitter.Update(dt, CParticleEmitter::Info{handle.GetWorldPosition(), handle.GetLayer(),
                                                          handle.GetWorldRotation()});
            });
    }
}

void ForwardInstancedPipeline::CollectDrawRecords(vk::CommandBuffer cmd)
{
    const uint32_t image = GetOwner()->GetImageIndex();
    std::vector<X::Space*>& spaces = X::Internal::GetSpaces();
    for (size_t i = 0; i < spaces.size(); ++i)
    {
        X::Space* space = spaces[i];
        X::Internal::Query<CTextureRender, CTransform, CParticleEmitter>::ForEach(
            *space,
            [&](X::Entity entity, CTextureRender& render, CTransform& transform, CParticleEmitter& emitter)
            {
                render.sortKey = LayerDrawKey(transform.GetLayer(), kEmitterKeyScale);
                // The record goes in before the buffer test below, so an emitter without buffers
                // still has a place in the list and DrawList has to repeat that test.
                PushDrawRecord(drawLists, DrawRecord{render.sortKey, space, entity}, 0);
                if (emitter.data == nullptr || !emitter.data->HasBuffers())
                    return;
                // Only the live slots: the draw reads no others (CParticleEmitter::Draw).
                ParticleData& block = *emitter.data;
                CParticleEmitter::Range ranges[2];
                const int parts = emitter.LiveRanges(ranges);
                const std::span<const CParticleEmitter::Range> live(ranges, static_cast<size_t>(parts));
                RecordLiveCopy(block.positionBuffer, image, live, cmd);
                RecordLiveCopy(block.sizeBuffer, image, live, cmd);
                RecordLiveCopy(block.colourBuffer, image, live, cmd);
                RecordLiveCopy(block.lifetimeBuffer, image, live, cmd);
                RecordLiveCopy(block.textureIndexBuffer, image, live, cmd);
            });
    }
}

void ForwardInstancedPipeline::DrawList(vk::CommandBuffer cmd)
{
    const uint32_t image = GetOwner()->GetImageIndex();
    const hv::Mesh<hv::TexVertex>& quad = *SharedMeshes::ScreenQuad;
    for (const DrawRecord& record : drawLists[0])
    {
        X::Space& space = *record.space;
        const CTextureRender& render = space.GetComponent<CTextureRender>(record.entity);
        const CParticleEmitter& emitter = space.GetComponent<CParticleEmitter>(record.entity);
        // Visibility is tested here and not while collecting, so a hidden emitter's instance data
        // is still copied each frame.
        if (!render.visible || emitter.data == nullptr || !emitter.data->HasBuffers())
            continue;
        ParticleData& block = *emitter.data;
        // Position in this array is the binding number: the quad at 0, then position, size, colour
        // and texture index at 1 to 4. The instance buffers are the current image's copies, not
        // the staging side.
        const std::array<vk::Buffer, 5> buffers = {
            quad.vertexBuffer.Get(), block.positionBuffer.perImageBuffers.at(image).Get(),
            block.sizeBuffer.perImageBuffers.at(image).Get(), block.colourBuffer.perImageBuffers.at(image).Get(),
            block.textureIndexBuffer.perImageBuffers.at(image).Get()};
        const std::array<vk::DeviceSize, 5> offsets{};
        cmd.bindVertexBuffers(0, buffers, offsets);
        cmd.bindIndexBuffer(quad.indexBuffer.Get(), 0, vk::IndexType::eUint32);
        CParticleEmitter::Range ranges[2];
        emitter.LiveRanges(ranges);
        // The first live range starts at the oldest particle, so its first slot gives the texture
        // for the whole draw.
        const EmitterPushConstants constants{SpaceCameraMatrix(space), block.textureIndex[ranges[0].first]};
        cmd.pushConstants(pipelineLayout.Get(), kEmitterStages, 0, sizeof(constants), &constants);
        emitter.Draw(cmd, quad.indexBuffer.indexCount);
    }
}

vk::CommandBuffer* ForwardInstancedPipeline::Record()
{
    // A null result means there is nothing to submit. With no emitters the pass still records when
    // it has to open the scene picture, because otherwise nothing would begin that picture.
    if (Rendering::CountInLiveSpaces<CTextureRender, CTransform, CParticleEmitter>() == 0 &&
        !Rendering::OpensScenePicture(*this, PassSlot::Particles))
        return nullptr;
    hv::Device& device = *GetOwner();
    hv::Descriptors& descriptors = device.GetDescriptors();
    const uint32_t image = device.GetImageIndex();
    vk::CommandBuffer cmd = BeginCommandBuffer();
    hv::BeginCommandLabel(cmd, "Particle rendering", {0.782f, 0.817f, 0.99f, 1.0f});
    descriptors.BindGlobalSet(image, cmd, pipelineLayout.Get());
    Rendering::RecordUniformUploads(cmd, descriptors, typeid(ForwardInstancedPipeline), image);

    ClearDrawLists(drawLists);
    CollectDrawRecords(cmd);
    // One global memory barrier covers the copies of all emitters: it makes the transfer writes
    // visible to vertex attribute reads. Without it the draws could fetch stale or half-written
    // instances.
    const vk::MemoryBarrier copied(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eVertexAttributeRead);
    cmd.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eVertexInput, {}, copied, {},
                        {});
    // Sorting waits until every space has been collected, so emitters of different spaces are
    // ordered against each other by key.
    SortDrawLists(drawLists, DrawListSort::Comparison);

    cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers.at(image).Get()), vk::SubpassContents::eInline);
    cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);
    Rendering::SetViewportAndScissor(cmd, GetRenderer()->GetSwapchain()->extent);
    DrawList(cmd);
    cmd.endRenderPass();
    hv::EndCommandLabel(cmd);
    cmd.end();
    return GetCommandBuffer();
}
