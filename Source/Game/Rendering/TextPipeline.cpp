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

#include <stdexcept>

namespace
{
constexpr vk::ShaderStageFlags kGlyphStages = vk::ShaderStageFlagBits::eVertex | vk::ShaderStageFlagBits::eFragment;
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
    const bool first = context != nullptr && !context->SceneColourDrawnBefore(PassSlot::Text);
    return m_scene.Describe(renderer.GetSwapchain()->format, renderer.FindDepthFormat(), first,
                            vk::AttachmentStoreOp::eDontCare);
}

void TextPipeline::CreatePipeline()
{
    hv::Device& device = *GetOwner();
    Rendering::WritePassSets(device, typeid(TextPipeline));
    pushConstants = vk::PushConstantRange(kGlyphStages, 0, sizeof(GlyphPushConstants));

    const Rendering::PassTarget target = Rendering::SceneTarget(*this, "TextPipeline", DescribeRenderPass());
    Rendering::PipelineState state(target.extent, sizeof(hv::Vertex),
                                   device.GetDescriptors().GetPipeline(typeid(TextPipeline)).vertexAttributes);
    state.hasDepthStencil = true;
    state.depthStencil.depthTestEnable = VK_TRUE;
    state.depthStencil.depthWriteEnable = VK_FALSE;
    state.depthStencil.depthCompareOp = vk::CompareOp::eLess;
    state.blend.blendEnable = VK_TRUE; // colour: alpha blending; alpha: the source's
    Rendering::BuildPass(*this, typeid(TextPipeline), kShaderPackage, state, target);
}

void TextPipeline::Rebuild()
{
    Rendering::RebuildPassTarget(*this, Rendering::SceneTarget(*this, "TextPipeline", DescribeRenderPass()));
}

void TextPipeline::DrawTextBoxes(vk::CommandBuffer cmd)
{
    std::vector<X::Space*>& spaces = X::Internal::GetSpaces();
    for (size_t i = 0; i < spaces.size(); ++i)
    {
        X::Space& space = *spaces[i];
        const glm::mat4 camera = SpaceCameraMatrix(space);
        X::Internal::Query<CTransform, CRender, CTextBox>::ForEach(
            space,
            [&](X::Entity entity, CTransform&, CRender& render, CTextBox& box)
            {
                if (!render.visible || render.mesh == nullptr)
                    return;
                const std::shared_ptr<FontTextureAsset> font = box.font.lock();
                if (!font)
                    return;
                const TransformHandle handle = TransformHandle::Make(space, entity);
                const TextPlacement placement{handle.GetWorldPosition(), handle.GetWorldScale(),
                                              handle.GetWorldRotation(), handle.GetLayer(), camera};
                // The lines are refilled in place and never shrunk, so their
                // glyph storage carries over to the next box and frame.
                const size_t lineCount = font->GetFontTexture().ShapeTextInPlace(box.text, m_lines, 0);
                m_glyphs.clear();
                LayoutText(box, std::span<const ShapedLine>(m_lines.data(), lineCount), placement, font->GetSlot(),
                           m_glyphs);
                if (m_glyphs.empty())
                    return;
                Rendering::BindMesh(cmd, *render.mesh);
                for (const GlyphPushConstants& glyph : m_glyphs)
                {
                    cmd.pushConstants(pipelineLayout.Get(), kGlyphStages, 0, sizeof(glyph), &glyph);
                    Rendering::DrawMesh(cmd, *render.mesh);
                }
            });
    }
}

void TextPipeline::UpdateFontAtlases()
{
    X::Internal::Query<CTextBox>::ForEach(
        [](X::Entity, CTextBox& box)
        {
            if (const std::shared_ptr<FontTextureAsset> font = box.font.lock())
                font->GetFontTexture().Update();
        });
}

vk::CommandBuffer* TextPipeline::Record()
{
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
