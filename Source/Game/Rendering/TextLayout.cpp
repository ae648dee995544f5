#include "Game/Rendering/TextLayout.h"

#include "Game/Rendering/CTextBox.h"

#include <glm/gtc/matrix_transform.hpp>

void LayoutText(const CTextBox& box, std::span<const ShapedLine> lines, const TextPlacement& placement,
                int32_t atlasIndex, std::vector<GlyphPushConstants>& glyphs)
{
    const glm::vec2 scale = placement.worldScale;
    const glm::mat4 model =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(placement.worldPosition, placement.layer + 0.0001f)),
                    placement.worldRotation, glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 cameraModel = placement.camera * model;

    glm::vec2 pen = box.offset;
    for (const ShapedLine& line : lines)
    {
        const bool stretch = scale.y > scale.x;
        const float measure = stretch ? line.width : line.height;
        if (!(measure > 0.0f))
        {
            pen.x = box.offset.x;
            pen.y -= box.lineSpacing + box.fontSize * 0.5f;
            continue;
        }
        const float k = stretch ? scale.x / line.width : box.fontSize / line.height;

        float advanceSum = 0.0f;
        for (const ShapedGlyph& glyph : line.glyphs)
            advanceSum += glyph.advance.x * k;
        if (box.alignment == 0)
            pen.x -= scale.x * 0.5f;
        else if (box.alignment == 1)
            pen.x -= advanceSum * 0.5f;
        pen.y -= line.height * k * 0.5f;

        for (const ShapedGlyph& glyph : line.glyphs)
        {
            const glm::vec2 size = glyph.size * k;
            const glm::vec2 bearing = glyph.offset * k;
            if (glyph.visible)
            {
                GlyphPushConstants& block = glyphs.emplace_back();
                block.transform = glm::scale(cameraModel, glm::vec3(size, 1.0f));
                block.transform[3] +=
                    glm::vec4(pen.x + bearing.x + size.x * 0.5f, pen.y + bearing.y - size.y * 0.5f, 0.0f, 0.0f);
                block.colour = glyph.cluster < box.colours.size() ? box.colours[glyph.cluster] : glm::vec4(1.0f);
                block.atlasSize = {glyph.uv.z, glyph.uv.w};
                block.atlasOrigin = {glyph.uv.x, glyph.uv.y};
                block.atlasIndex = atlasIndex;
            }
            pen += glyph.advance * k;
        }
        pen.x = box.offset.x;
        pen.y -= box.lineSpacing + line.halfLineHeight * k;
    }
}
