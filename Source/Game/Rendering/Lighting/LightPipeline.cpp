/*
 * Hands out atlas slots and draws each light's shape into its own channel. CreatePipeline builds
 * one render pass and one frame buffer over the atlas; Record then counts the lights, clears the
 * tiles that count fills, and walks the lights, writing each one's atlasIndex as it draws. The
 * count and the walk must cover the same lights, or a slot could fall in a tile that was not
 * cleared.
 */
#include "Game/Rendering/Lighting/LightPipeline.h"

#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Rendering/Lighting/LightAtlas.h"
#include "Game/Rendering/Lighting/LightingPass.h"

#include <array>

namespace Lighting
{
LightPipeline::~LightPipeline() = default;

void LightPipeline::Initialise(hv::Device& device)
{
    Rendering::InitialisePass(*this, typeid(LightPipeline), device, kShaderPackage);
}

void LightPipeline::CreatePipeline()
{
    hv::Device& device = *GetOwner();
    Rendering::WritePassSets(device, typeid(LightPipeline));

    // An undefined initial layout discards the old contents, so Record has to clear each tile it
    // uses before drawing. The pass ends in the colour attachment layout, not a readable one; a
    // later pass makes that move.
    m_attachment = vk::AttachmentDescription({}, vk::Format::eR8G8B8A8Unorm, vk::SampleCountFlagBits::e1,
                                             vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eStore,
                                             vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                             vk::ImageLayout::eUndefined, vk::ImageLayout::eColorAttachmentOptimal);
    m_colourReference = vk::AttachmentReference(0, vk::ImageLayout::eColorAttachmentOptimal);
    m_subpass = vk::SubpassDescription({}, vk::PipelineBindPoint::eGraphics, {}, m_colourReference);
    const vk::RenderPassCreateInfo renderPassInfo({}, m_attachment, m_subpass);

    const vk::Extent2D extent(kAtlasSize, kAtlasSize);
    Rendering::PipelineState state(extent, sizeof(hv::PosVertex),
                                   device.GetDescriptors().GetPipeline(typeid(LightPipeline)).vertexAttributes);
    // One plus one in all four channels lets the four lights of a tile share it: a fragment that
    // is zero outside its own channel adds nothing to its neighbours.
    state.blend =
        vk::PipelineColorBlendAttachmentState(VK_TRUE, vk::BlendFactor::eOne, vk::BlendFactor::eOne, vk::BlendOp::eAdd,
                                              vk::BlendFactor::eOne, vk::BlendFactor::eOne, vk::BlendOp::eAdd,
                                              vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
                                                  vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA);
    // The fragment block fills bytes 0 to 15 and the vertex block bytes 16 to 23, so each can be
    // pushed for its stage alone.
    const std::array ranges = {
        vk::PushConstantRange(vk::ShaderStageFlagBits::eVertex, kLightVertexPushOffset, sizeof(LightVertexPush)),
        vk::PushConstantRange(vk::ShaderStageFlagBits::eFragment, 0, sizeof(LightFragmentPush))};
    const std::vector<vk::ClearValue> clearValues = {vk::ClearColorValue(std::array<float, 4>{0, 0, 0, 0})};
    BuildLightingPass(*this, typeid(LightPipeline), kShaderPackage, state,
                      Rendering::PassTarget{renderPassInfo, {FindLightAtlas(*this).view.Get()}, extent, clearValues},
                      ranges);
}

vk::CommandBuffer* LightPipeline::Record()
{
    const uint64_t lights = CountLights();
    if (lights == 0)
        return nullptr;

    vk::CommandBuffer cmd = BeginCommandBuffer();
    hv::BeginCommandLabel(cmd, "Off-screen light pass", {0.92f, 0.819f, 0.0552f, 1.0f});
    vk::RenderPassBeginInfo begin = renderPass.BeginInfo(frameBuffers.at(0).Get());
    // Clears and draws must stay inside the render area. Both it and the tile list come from the
    // same count; 5 lights, for instance, give two tiles and an area of 512 x 256.
    if (!clearWholeAtlas)
        begin.renderArea = UsedAtlasArea(lights);
    cmd.beginRenderPass(begin, vk::SubpassContents::eInline);
    cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);

    const vk::ClearAttachment clear(vk::ImageAspectFlagBits::eColor, 0,
                                    vk::ClearColorValue(std::array<float, 4>{0, 0, 0, 0}));
    TileRects tiles;
    if (clearWholeAtlas)
        tiles.Add(vk::Rect2D({0, 0}, {kAtlasSize, kAtlasSize}));
    else
        tiles = UsedTileRects(lights);
    // These clears ignore the viewport and scissor, so they can precede the first setViewport, but
    // they must precede the draws, which add to what is there.
    for (const vk::Rect2D& rect : tiles)
        cmd.clearAttachments(clear, vk::ClearRect(rect, 0, 1));

    const hv::Mesh<hv::PosVertex>& quad = *SharedMeshes::LightQuad;
    BindMesh(cmd, quad);
    int32_t counter = 0;
    const vk::PipelineLayout layout = pipelineLayout.Get();
    ForEachLight(
        [&](X::Space&, X::Entity, CTransform&, CLight& light)
        {
            // The counter stops at 1024, so every light after that takes this branch too. kNoSlot
            // must be written, because atlasIndex may still hold an earlier frame's slot.
            if (!HasSlot(counter))
            {
                light.atlasIndex = kNoSlot;
                return;
            }
            light.atlasIndex = counter;
            // The viewport maps the quad to the whole tile, while the scissor limits writing to
            // the light's square. Both change with each light, so they are set before each draw.
            cmd.setViewport(0, LightViewport(counter));
            cmd.setScissor(0, LightScissor(counter, light.radius));
            const LightVertexPush vertex{glm::vec2(2.0f * light.radius)};
            const LightFragmentPush fragment{ChannelMask(counter)};
            cmd.pushConstants(layout, vk::ShaderStageFlagBits::eVertex, kLightVertexPushOffset, sizeof(vertex),
                              &vertex);
            cmd.pushConstants(layout, vk::ShaderStageFlagBits::eFragment, 0, sizeof(fragment), &fragment);
            DrawMesh(cmd, quad);
            ++counter;
        });

    cmd.endRenderPass();
    hv::EndCommandLabel(cmd);
    cmd.end();
    return GetCommandBuffer();
}
} // namespace Lighting
