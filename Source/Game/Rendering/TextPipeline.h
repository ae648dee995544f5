#pragma once
// The text pass: every text entity (CTransform, CRender, CTextBox) of every
// live space, drawn after the post effects over the scene colour, tested
// against the scene depth without writing it. Each visible glyph is the
// entity's quad mesh drawn through the glyph's values (matrix, colour, atlas
// rectangle, atlas slot; TextLayout.h), sampling the font's atlas in the
// global texture array. The glyphs are instances of an InstanceBatch
// (InstanceBatch.h) in the order the boxes and their glyphs come, so
// consecutive glyphs of one mesh and atlas are one instanced draw.
//
// Text is shaped every frame; glyphs met for the first time are rasterised
// into the font's atlas while recording, and the atlas is uploaded in place
// (same image, same slot) before the frame is submitted, so such text shows
// in the frame it is first drawn. A text box whose font is missing or expired
// is skipped.

#include "Engine/Source/Renderer/FontTexture.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Game/Rendering/InstanceBatch.h"
#include "Game/Rendering/PassFrame.h"
#include "Game/Rendering/TextLayout.h"

#include <array>
#include <cstddef>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>
#include <vulkan/vulkan.hpp>

// One glyph as the shaders read it, one instance input per field in this
// order (Shaders/Text/Text.vert): the first 96 bytes of GlyphPushConstants.
struct GlyphInstance
{
    glm::mat4 transform{1.0f};
    glm::vec4 colour{1.0f};
    glm::vec2 atlasSize{0.0f};
    glm::vec2 atlasOrigin{0.0f};
};
static_assert(sizeof(GlyphInstance) == 96);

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

    // This frame's glyph records; merging off draws one each.
    Rendering::InstanceBatch batch;

  private:
    vk::RenderPassCreateInfo DescribeRenderPass();

    Rendering::SceneAttachments m_scene;
    std::vector<ShapedLine> m_lines;
    std::vector<GlyphPushConstants> m_glyphs;
    bool m_reportedFull = false;
};
static_assert(offsetof(GlyphPushConstants, colour) == offsetof(GlyphInstance, colour) &&
              offsetof(GlyphPushConstants, atlasOrigin) == offsetof(GlyphInstance, atlasOrigin));
