/*
 * Records the text of all live spaces into one render pass. Record decides whether the pass is
 * needed and opens it, DrawTextBoxes shapes, lays out and batches the glyphs box by box, and the
 * font atlases are refreshed once recording is over. Creation and rebuild describe the target and
 * size the batch in the same way, and the batch's record layout has to agree with the vertex
 * bindings set up next to it. The line and glyph vectors are scratch storage shared by all boxes.
 */
#include "Game/Rendering/TextPipeline.h"

#include "Engine/Source/Assets/FontTextureAsset.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/PassFrame.h"
#include "Game/Rendering/QueryCount.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace
{
// Glyphs per frame; a screen of the 640 by 360 view holds far fewer. Glyphs
// beyond it are left out of the frame (and said so once).
constexpr uint32_t kBatchCapacity = 16384;

// Byte offsets of the instance inputs, in binding order.
constexpr std::array<vk::DeviceSize, 6> kInstanceFields = {0, 16, 32, 48, 64, 80};
} // namespace

void TextPipeline::Initialise(hv::Device& device)
{
    Rendering::InitialisePass(*this, typeid(TextPipeline), device, kShaderPackage);
}

vk::RenderPassCreateInfo TextPipeline::DescribeRenderPass()
{
    hv::Renderer& renderer = *GetRenderer();
    // Normally earlier passes drew the picture; without them this pass opens it.
    const GameRenderingContext* context = renderer.GetRenderingContext<GameRenderingContext>();
    // A renderer without this context counts as not first, the same as when an earlier pass has
    // drawn.
    const bool first = context != nullptr && !context->SceneColourDrawnBefore(PassSlot::Text);
    return m_scene.Describe(renderer.GetSwapchain()->format, renderer.FindDepthFormat(), first,
                            vk::AttachmentStoreOp::eDontCare);
}

void TextPipeline::CreatePipeline()
{
    hv::Device& device = *GetOwner();
    Rendering::WritePassSets(device, typeid(TextPipeline));
    // The atlas slot is the one value pushed instead of read per instance. Glyphs of one run share
    // it, which is why GlyphInstance ends before it.
    pushConstants = vk::PushConstantRange(vk::ShaderStageFlagBits::eFragment, 0, sizeof(int32_t));
    batch.Create(device, sizeof(GlyphInstance), kBatchCapacity, kInstanceFields);

    const Rendering::PassTarget target = Rendering::SceneTarget(*this, "TextPipeline", DescribeRenderPass());
    Rendering::PipelineState state(target.extent, sizeof(hv::Vertex),
                                   device.GetDescriptors().GetPipeline(typeid(TextPipeline)).vertexAttributes);
    // Binding 0 holds the mesh's vertices. Bindings 1 to 6 advance once per glyph, all with the
    // 96-byte record as stride: offsets 0 to 48 are the four matrix columns, 64 is the colour, and
    // 80 covers atlas size and origin together.
    for (uint32_t binding = 1; binding <= kInstanceFields.size(); ++binding)
        state.extraBindings.emplace_back(binding, uint32_t(sizeof(GlyphInstance)), vk::VertexInputRate::eInstance);
    state.hasDepthStencil = true;
    state.depthStencil.depthTestEnable = VK_TRUE;
    // Neighbouring quads of a box can overlap at one depth. If they wrote it, a later glyph would
    // fail the less test wherever an earlier quad, even its transparent part, had been drawn.
    state.depthStencil.depthWriteEnable = VK_FALSE;
    state.depthStencil.depthCompareOp = vk::CompareOp::eLess;
    state.blend.blendEnable = VK_TRUE; // colour: alpha blending; alpha: the source's
    Rendering::BuildPass(*this, typeid(TextPipeline), kShaderPackage, state, target);
}

void TextPipeline::Rebuild()
{
    // Describing the pass again picks up the swapchain's present format and whether this pass
    // opens the picture.
    Rendering::RebuildPassTarget(*this, Rendering::SceneTarget(*this, "TextPipeline", DescribeRenderPass()));
    // The swapchain may have another number of images now.
    batch.Create(*GetOwner(), sizeof(GlyphInstance), kBatchCapacity, kInstanceFields);
}

void TextPipeline::DrawTextBoxes(vk::CommandBuffer cmd)
{
    // Begin has to come before the first Append, and RecordRuns after the last one, when the
    // glyphs of all spaces are in the batch.
    batch.Begin(GetOwner()->GetImageIndex());
    bool full = false;
    std::vector<X::Space*>& spaces = X::Internal::GetSpaces();
    for (size_t i = 0; i < spaces.size(); ++i)
    {
        X::Space& space = *spaces[i];
        const glm::mat4 camera = SpaceCameraMatrix(space);
        X::Internal::Query<CTransform, CRender, CTextBox>::ForEach(
            space,
            [&](X::Entity entity, CTransform&, CRender& render, CTextBox& box)
            {
                // Append below dereferences the mesh, so a box without one has to leave here.
                if (!render.visible || render.mesh == nullptr)
                    return;
                // This pointer keeps the font alive through shaping, layout and the reading of its
                // slot.
                const std::shared_ptr<FontTextureAsset> font = box.font.lock();
                if (!font)
                    return;
                const TextPlacement placement = PlaceText(TransformHandle::Make(space, entity), camera);
                // The lines are refilled in place and never shrunk, so their
                // glyph storage carries over to the next box and frame.
                const size_t lineCount = font->GetFontTexture().ShapeTextInPlace(box.text, m_lines, 0);
                // LayoutText appends, so the glyphs of the previous box must go first.
                m_glyphs.clear();
                // Only the first lineCount lines belong to this box. After a box of three lines, a
                // box of one line still finds two old lines behind its own in m_lines.
                LayoutText(box, std::span<const ShapedLine>(m_lines.data(), lineCount), placement, font->GetSlot(),
                           m_glyphs);
                for (const GlyphPushConstants& glyph : m_glyphs)
                {
                    std::byte* bytes = batch.Append(*render.mesh, glyph.atlasIndex);
                    if (bytes == nullptr)
                    {
                        // The return ends this box only; the query goes on to the boxes after it.
                        full = true;
                        return;
                    }
                    // Copies the first 96 of the block's 100 bytes. The last four are the atlas
                    // slot, which Append was given separately.
                    std::memcpy(bytes, &glyph, sizeof(GlyphInstance));
                }
            });
    }
    batch.RecordRuns(cmd, pipelineLayout.Get(), vk::ShaderStageFlagBits::eFragment);
    if (full && !m_reportedFull)
    {
        // Stays set from here on, so the message comes once per pipeline and not once per frame.
        m_reportedFull = true;
        std::fprintf(stderr, "TextPipeline: more than %u glyphs in one frame; the rest are not drawn\n",
                     batch.Capacity());
    }
}

void TextPipeline::UpdateFontAtlases()
{
    // This also reaches boxes that were not drawn, such as invisible ones. A font shared by ten
    // boxes gets ten Update calls.
    X::Internal::Query<CTextBox>::ForEach(
        [](X::Entity, CTextBox& box)
        {
            if (const std::shared_ptr<FontTextureAsset> font = box.font.lock())
                font->GetFontTexture().Update();
        });
}

vk::CommandBuffer* TextPipeline::Record()
{
    // The count includes boxes that DrawTextBoxes will skip, so it may record a pass that draws
    // nothing but cannot drop visible text. Even with no text the pass is recorded when it has to
    // open the picture.
    if (Rendering::CountInLiveSpaces<CTransform, CRender, CTextBox>() == 0 &&
        !Rendering::OpensScenePicture(*this, PassSlot::Text))
        return nullptr;
    hv::Device& device = *GetOwner();
    const uint32_t image = device.GetImageIndex();
    vk::CommandBuffer cmd = BeginCommandBuffer();
    hv::BeginCommandLabel(cmd, "Text rendering", {0.96f, 0.816f, 0.948f, 1.0f});
    device.GetDescriptors().BindGlobalSet(image, cmd, pipelineLayout.Get());
    cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers.at(image).Get()), vk::SubpassContents::eInline);
    cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);
    Rendering::SetViewportAndScissor(cmd, GetRenderer()->GetSwapchain()->extent);
    DrawTextBoxes(cmd);
    cmd.endRenderPass();
    hv::EndCommandLabel(cmd);
    cmd.end();
    // Glyphs first met above are in the atlas's pixels now; the upload runs
    // before this frame's passes are submitted, into the image the slot names.
    UpdateFontAtlases();
    return GetCommandBuffer();
}
