#pragma once
// The text pass: every text entity (CTransform, CRender, CTextBox) of every
// live space, drawn after the post effects over the scene colour, tested
// against the scene depth without writing it. Each visible glyph is the
// entity's quad mesh drawn once with a 100-byte push-constant block (matrix,
// colour, atlas rectangle, atlas slot; TextLayout.h), sampling the font's
// atlas in the global texture array.
//
// Text is shaped every frame; glyphs met for the first time are rasterised
// into the font's atlas while recording, and the atlas is uploaded in place
// (same image, same slot) before the frame is submitted, so such text shows
// in the frame it is first drawn. A text box whose font is missing or expired
// is skipped.

#include "Engine/Source/Renderer/FontTexture.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Game/Rendering/PassFrame.h"
#include "Game/Rendering/TextLayout.h"

#include <array>
#include <vector>
#include <vulkan/vulkan.hpp>

class TextPipeline : public hv::IGraphicsPipeline
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:Text";

    TextPipeline() = default;

    void CreatePipeline() override;
    void Initialise(hv::Device& device) override;
    void Rebuild() override;
    void UpdateUniforms() override {}
    void Update(float) override {}
    vk::CommandBuffer* Record() override;

    void DrawTextBoxes(vk::CommandBuffer commandBuffer);
    // Brings every text box's font atlas up to date.
    static void UpdateFontAtlases();

  private:
    vk::RenderPassCreateInfo DescribeRenderPass();

    Rendering::SceneAttachments m_scene;
    std::vector<ShapedLine> m_lines;
    std::vector<GlyphPushConstants> m_glyphs;
};
