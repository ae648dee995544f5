#pragma once
// Where the glyphs of one text box go: the shaped lines of its text turned
// into one push-constant block per visible glyph, as the text pass draws them.
//
// Per line a scale factor k: when the box is taller than wide (world scale y
// above x) the line is stretched to the box's width (k = scale x / line
// width), otherwise its tallest glyph is made `fontSize` tall (k = fontSize /
// line height). A box that follows its parents' scale has its font size,
// offset and line spacing in the entity's own units, which the parents' scale
// turns into world units, so it shrinks and grows with the window it belongs
// to; any other box has them in world units. The pen starts at the box's
// offset; a line is placed by the alignment (0: from the left edge of the
// box, x - scale x / 2; 1: centred; else from the entity's x), moved down by
// half its height, and each glyph's quad is the camera times the entity's
// matrix (position, layer and rotation, not its scale) times the glyph's
// size, with the pen offsets added after the camera, so rotation turns each
// glyph about its own centre while the glyphs stay on a horizontal line.
//
// A line of width or height 0 (nothing between two line feeds, or only
// blanks) has no scale of its own: it draws nothing and moves the pen down by
// half the font size (plus the line spacing), so the lines below stay in
// place and no infinity or NaN reaches the matrices.

#include "Engine/Source/Renderer/FontTexture.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

struct CTextBox;
class TransformHandle;

struct GlyphPushConstants
{
    glm::mat4 transform{1.0f};
    glm::vec4 colour{1.0f};
    glm::vec2 atlasSize{0.0f};
    glm::vec2 atlasOrigin{0.0f};
    int32_t atlasIndex = 0;
};
static_assert(sizeof(GlyphPushConstants) == 100);

// The entity as the layout sees it.
struct TextPlacement
{
    glm::vec2 worldPosition{0.0f};
    glm::vec2 worldScale{1.0f};
    // The scale the entity's parents give its units: the length of each axis
    // of their world matrix, (1, 1) with no scaled parent.
    glm::vec2 parentScale{1.0f};
    float worldRotation = 0.0f; // radians
    float layer = 0.0f;
    glm::mat4 camera{1.0f};
};

// The placement of an entity with a transform, seen through that camera.
TextPlacement PlaceText(const TransformHandle& handle, const glm::mat4& camera);

// Appends one block per visible glyph of the lines to `glyphs` (which keeps its storage).
void LayoutText(const CTextBox& box, std::span<const ShapedLine> lines, const TextPlacement& placement,
                int32_t atlasIndex, std::vector<GlyphPushConstants>& glyphs);
inline void LayoutText(const CTextBox& box, const std::vector<ShapedLine>& lines, const TextPlacement& placement,
                       int32_t atlasIndex, std::vector<GlyphPushConstants>& glyphs)
{
    LayoutText(box, std::span<const ShapedLine>(lines), placement, atlasIndex, glyphs);
}
