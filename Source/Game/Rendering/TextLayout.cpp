/*
 * Turns shaped lines into glyph quads in two stages: the entity's world values are read once into
 * a placement, then a pen walks over the lines and leaves one block per visible glyph. Each line
 * gets its own scale factor. Only the pen passes from line to line: its x returns to the box's
 * offset while its y keeps falling.
 */
#include "Game/Rendering/TextLayout.h"

#include "Engine/Source/ECS/TransformHandle.h"
#include "Game/Rendering/CTextBox.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

TextPlacement PlaceText(const TransformHandle& handle, const glm::mat4& camera)
{
    const glm::mat3& parents = handle.GetToReference();
    TextPlacement placement{handle.GetWorldPosition(), handle.GetWorldScale()};
    // The matrix columns are the parents' axes, so a parent turned by 90 degrees and scaled by 2
    // has the column (0, 2) and still measures 2.
    placement.parentScale = {glm::length(glm::vec2(parents[0])), glm::length(glm::vec2(parents[1]))};
    placement.worldRotation = handle.GetWorldRotation();
    placement.layer = handle.GetLayer();
    placement.camera = camera;
    return placement;
}

void LayoutText(const CTextBox& box, std::span<const ShapedLine> lines, const TextPlacement& placement,
                int32_t atlasIndex, std::vector<GlyphPushConstants>& glyphs)
{
    const glm::vec2 scale = placement.worldScale;
    // A box that stretches its lines has taken its width from the world
    // scale already; the parents' scale sizes the rest.
    const glm::vec2 inherited = box.followsParentScale ? placement.parentScale : glm::vec2(1.0f);
    // The small step off the layer matters because the text pass tests depth with less: at exactly
    // the depth of a sprite on the same layer the text would fail.
    const glm::mat4 model =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(placement.worldPosition, placement.layer + 0.0001f)),
                    placement.worldRotation, glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 cameraModel = placement.camera * model;

    const glm::vec2 offset = box.offset * inherited;
    const float lineSpacing = box.lineSpacing * inherited.y;
    glm::vec2 pen = offset;
    for (const ShapedLine& line : lines)
    {
        const bool stretch = scale.y > scale.x;
        const float measure = stretch ? line.width : line.height;
        // Negated so that a NaN measure also lands here, before the divisions below.
        if (!(measure > 0.0f))
        {
            pen.x = offset.x;
            pen.y -= lineSpacing + box.fontSize * 0.5f * inherited.y;
            continue;
        }
        const glm::vec2 k = stretch ? glm::vec2(scale.x / line.width) : box.fontSize / line.height * inherited;

        float advanceSum = 0.0f;
        for (const ShapedGlyph& glyph : line.glyphs)
            advanceSum += glyph.advance.x * k.x;
        if (box.alignment == 0)
            pen.x -= scale.x * 0.5f;
        else if (box.alignment == 1)
            pen.x -= advanceSum * 0.5f;
        pen.y -= line.height * k.y * 0.5f;

        for (const ShapedGlyph& glyph : line.glyphs)
        {
            const glm::vec2 size = glyph.size * k;
            const glm::vec2 bearing = glyph.offset * k;
            if (glyph.visible)
            {
                GlyphPushConstants& block = glyphs.emplace_back();
                block.transform = glm::scale(cameraModel, glm::vec3(size, 1.0f));
                // The half sizes lead from the glyph's top left corner to the centre of its quad:
                // pen x 10, bearing 1 and width 8 put the centre at 15.
                block.transform[3] +=
                    glm::vec4(pen.x + bearing.x + size.x * 0.5f, pen.y + bearing.y - size.y * 0.5f, 0.0f, 0.0f);
                // Colours go by the glyph's cluster, not by its place in the line; a cluster
                // beyond the list is white.
                block.colour = glyph.cluster < box.colours.size() ? box.colours[glyph.cluster] : glm::vec4(1.0f);
                block.atlasSize = {glyph.uv.z, glyph.uv.w};
                block.atlasOrigin = {glyph.uv.x, glyph.uv.y};
                block.atlasIndex = atlasIndex;
            }
            // Invisible glyphs advance the pen too, so blanks keep their width.
            pen += glyph.advance * k;
        }
        pen.x = offset.x;
        pen.y -= lineSpacing + line.halfLineHeight * k.y;
    }
}
