/*
 * Darkens the light atlas where casters block a light, using a strip kept on the CPU and copied to
 * the device when it has changed. BuildShadowGeometry only fills m_strip and m_bounds and raises
 * geometryDirty; the next Record that has a light uploads the strip, then draws it once per
 * shadow-casting light under that light's viewport, scissor and push constants. CreatePipeline
 * must have run before Record, which uses the uniforms and the mesh made there. Record also
 * reports through atlasReadable whether its render pass has changed the atlas layout.
 */
#include "Game/Rendering/Lighting/ShadowPipeline.h"

#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Game/Rendering/Lighting/LightAtlas.h"

#include <array>

namespace Lighting
{
ShadowPipeline::~ShadowPipeline() = default;

void ShadowPipeline::Initialise(hv::Device& device)
{
    Rendering::InitialisePass(*this, typeid(ShadowPipeline), device, kShaderPackage);
}

void ShadowPipeline::CreatePipeline()
{
    hv::Device& device = *GetOwner();
    Rendering::WritePassSets(device, typeid(ShadowPipeline));

    // eLoad keeps the light already drawn in the atlas, which the minimum blend needs as its other
    // operand. The initial layout must be the one the atlas is really in, or the loaded contents
    // are undefined.
    m_attachment = vk::AttachmentDescription(
        {}, vk::Format::eR8G8B8A8Unorm, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eLoad,
        vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
        vk::ImageLayout::eColorAttachmentOptimal, vk::ImageLayout::eShaderReadOnlyOptimal);
    m_colourReference = vk::AttachmentReference(0, vk::ImageLayout::eColorAttachmentOptimal);
    m_subpass = vk::SubpassDescription({}, vk::PipelineBindPoint::eGraphics, {}, m_colourReference);
    // Earlier colour writes to the atlas must be finished and visible before this pass loads and
    // blends over them.
    m_dependency = vk::SubpassDependency(
        VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eColorAttachmentOutput,
        vk::PipelineStageFlagBits::eColorAttachmentOutput, vk::AccessFlagBits::eColorAttachmentWrite,
        vk::AccessFlagBits::eColorAttachmentRead | vk::AccessFlagBits::eColorAttachmentWrite);
    // The create info only points at the four members above, so they must not change until the
    // build below is done.
    const vk::RenderPassCreateInfo renderPassInfo({}, m_attachment, m_subpass, m_dependency);

    const vk::Extent2D extent(kAtlasSize, kAtlasSize);
    Rendering::PipelineState state(extent, sizeof(hv::PosVertex),
                                   device.GetDescriptors().GetPipeline(typeid(ShadowPipeline)).vertexAttributes);
    state.assembly.topology = vk::PrimitiveTopology::eTriangleStrip;
    // With eMin, Vulkan ignores the blend factors and keeps the smaller value per channel: 0.3
    // drawn over 0.8 leaves 0.3, while 1.0 leaves 0.8. A channel is therefore untouched wherever
    // the fragment's output is no smaller than what is stored.
    state.blend = vk::PipelineColorBlendAttachmentState(
        VK_TRUE, vk::BlendFactor::eOne, vk::BlendFactor::eDstColor, vk::BlendOp::eMin, vk::BlendFactor::eOne,
        vk::BlendFactor::eDstAlpha, vk::BlendOp::eMin,
        vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG | vk::ColorComponentFlagBits::eB |
            vk::ColorComponentFlagBits::eA);
    // The ranges sit side by side: the fragment mask takes bytes 0 to 15 and the vertex block 16
    // to 95, within the 128 bytes that Vulkan guarantees. Record's pushes must use these same
    // offsets and stages.
    const std::array ranges = {
        vk::PushConstantRange(vk::ShaderStageFlagBits::eVertex, kShadowVertexPushOffset, sizeof(ShadowVertexPush)),
        vk::PushConstantRange(vk::ShaderStageFlagBits::eFragment, 0, sizeof(glm::vec4))};
    const std::vector<vk::ClearValue> clearValues = {vk::ClearColorValue(std::array<float, 4>{0, 0, 0, 0})};
    // The atlas is a single view shared by all swapchain images, which is why Record uses frame
    // buffer 0 whatever the image index.
    BuildLightingPass(*this, typeid(ShadowPipeline), kShaderPackage, state,
                      Rendering::PassTarget{renderPassInfo, {FindLightAtlas(*this).view.Get()}, extent, clearValues},
                      ranges);

    uniforms = std::make_unique<ShadowUniforms>(device);

    // One placeholder vertex, with a mapped staging twin kept for the strip's later uploads.
    shadowMesh.Link(&device);
    const hv::PosVertex placeholder{};
    shadowMesh.vertexBuffer.CreateWithStaging(&placeholder, sizeof(placeholder), vk::BufferUsageFlagBits::eVertexBuffer,
                                              hv::MemoryUsage::GpuOnly, true, true, device);
    shadowMesh.vertexBuffer.vertexCount = 1;
}

// Touches no device memory, so it needs no command buffer. Strip and bounds must be replaced
// together, because Record finds a box's vertices by its index in m_bounds.
void ShadowPipeline::BuildShadowGeometry(std::span<const BoxCorners> casters)
{
    m_strip = BuildShadowStrip(casters);
    m_bounds = BoundsOf(casters);
    hasGeometry = true;
    geometryDirty = true;
}

// geometryDirty can stay as it is: Record returns on hasGeometry before reading it, and the next
// build raises it again.
void ShadowPipeline::RemoveShadowGeometry()
{
    m_strip.clear();
    m_bounds.clear();
    shadowMesh.vertexBuffer.vertexCount = 0;
    hasGeometry = false;
}

void ShadowPipeline::UpdateUniforms()
{
    // Before CreatePipeline there is no uniform set to write to.
    if (!uniforms)
        return;
    uniforms->cameraMatrix = LastCameraMatrix();
    uniforms->Write();
}

// Must be recorded outside a render pass, where Vulkan forbids buffer copies.
void ShadowPipeline::UploadStrip(vk::CommandBuffer commandBuffer)
{
    hv::VertexBuffer<hv::PosVertex>& buffer = shadowMesh.vertexBuffer;
    buffer.vertexCount = static_cast<uint32_t>(m_strip.size());
    // Vulkan does not accept a copy of zero bytes. An empty strip just sets the vertex count to 0,
    // and Record then draws nothing.
    if (!m_strip.empty())
    {
        buffer.Update(m_strip.data(), m_strip.size() * sizeof(hv::PosVertex), false);
        buffer.RecordCopy(commandBuffer);
    }
    geometryDirty = false;
}

vk::CommandBuffer* ShadowPipeline::Record()
{
    // Cleared before the early return, so a frame that records nothing cannot keep the previous
    // frame's true.
    atlasReadable = false;
    const uint64_t lights = CountLights();
    // A changed strip is not lost on this return: geometryDirty stays set until a frame with
    // lights uploads it.
    if (!hasGeometry || lights == 0)
        return nullptr;

    hv::Device& device = *GetOwner();
    const uint32_t image = device.GetImageIndex();
    const vk::PipelineLayout layout = pipelineLayout.Get();
    vk::CommandBuffer cmd = BeginCommandBuffer();
    hv::BeginCommandLabel(cmd, "Off-screen shadow geometry pass", {0.405f, 0.377f, 0.46f, 1.0f});
    device.GetDescriptors().BindGlobalSet(image, cmd, layout);
    Rendering::RecordUniformUploads(cmd, device.GetDescriptors(), typeid(ShadowPipeline), image);
    if (geometryDirty)
        UploadStrip(cmd);
    // Makes the copied vertices and uniforms visible to the draws. It is recorded every frame,
    // since the uniform uploads are too, even when the strip is unchanged.
    const vk::MemoryBarrier uploaded(vk::AccessFlagBits::eTransferWrite,
                                     vk::AccessFlagBits::eVertexAttributeRead | vk::AccessFlagBits::eUniformRead);
    cmd.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer,
                        vk::PipelineStageFlagBits::eVertexInput | vk::PipelineStageFlagBits::eVertexShader, {},
                        uploaded, {}, {});

    // Only the tiles this frame's lights use: loading and storing the rest would cost the whole 64 MB.
    vk::RenderPassBeginInfo begin = renderPass.BeginInfo(frameBuffers.at(0).Get());
    begin.renderArea = UsedAtlasArea(lights);
    // Begun even if the strip is empty or no light casts shadows, because the layout change at its
    // end is still needed for atlasReadable to be true.
    cmd.beginRenderPass(begin, vk::SubpassContents::eInline);
    cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);
    uniforms->BindCamera(cmd, layout, image);
    BindMesh(cmd, shadowMesh);
    ForEachLight(
        [&](X::Space& space, X::Entity entity, CTransform&, CLight& light)
        {
            // This return only skips to the next light; one without a slot has no tile to draw
            // into.
            if (!light.castsShadows || !HasSlot(light.atlasIndex))
                return;
            const glm::vec2 position = LightWorldPosition(space, entity);
            cmd.setViewport(0, ShadowViewport(light.atlasIndex, position));
            cmd.setScissor(0, LightScissor(light.atlasIndex, light.radius));
            const ShadowVertexPush vertex = MakeShadowVertexPush(position, light.radius);
            const glm::vec4 mask = ChannelMask(light.atlasIndex);
            cmd.pushConstants(layout, vk::ShaderStageFlagBits::eVertex, kShadowVertexPushOffset, sizeof(vertex),
                              &vertex);
            cmd.pushConstants(layout, vk::ShaderStageFlagBits::eFragment, 0, sizeof(mask), &mask);
            if (shadowMesh.vertexBuffer.vertexCount == 0)
                return;
            // Runs are only meaningful while the mesh holds exactly 20 vertices per box, such as
            // 200 for 10 boxes. With any other count the whole mesh is drawn instead.
            if (!drawNearCastersOnly || shadowMesh.vertexBuffer.vertexCount != m_bounds.size() * kVerticesPerBox)
            {
                DrawMesh(cmd, shadowMesh);
                return;
            }
            ForEachCasterRun(m_bounds, position, ShadowReach(light.radius),
                             [&](uint32_t first, uint32_t count)
                             {
                                 // A run of 2 boxes from box 3 draws 40 vertices starting at
                                 // vertex 60. Starting on a multiple of 20 means the strip opens
                                 // with a box's repeated corner, so no stray triangle appears.
                                 cmd.draw(count * static_cast<uint32_t>(kVerticesPerBox), 1,
                                          first * static_cast<uint32_t>(kVerticesPerBox), 0);
                             });
        });
    cmd.endRenderPass();
    hv::EndCommandLabel(cmd);
    cmd.end();
    atlasReadable = true;
    return GetCommandBuffer();
}
} // namespace Lighting
