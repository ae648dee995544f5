#pragma once
// The shadow casters as the shadow geometry pass draws them.
//
// Every caster is an axis-aligned box given by its four world corners, in the
// order the box collider names them: c0 top left, c1 top right, c2 bottom
// right, c3 bottom left. Each box adds 20 vertices to one triangle strip: each
// of its four sides becomes a quad between the side's corners with w = 0 and
// the same corners with w = 1 (the vertex shader pushes the w = 1 copies away
// from the light), and the repeated vertices at both ends make the empty
// triangles that join one box to the next.
//
// The strip is built once per arena, never per frame; the light's position
// travels in the push constants. The world is mapped one texel per unit onto
// the light's tile: the pass's fixed matrix takes world x 0..640 and y 0..360
// onto a 640 x 360 viewport placed so that the light lands on its tile centre.

#include "Engine/Source/Renderer/Vertex.h"

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace X
{
class Space;
}
namespace Tiles
{
class Tilemap;
}

namespace Lighting
{
using BoxCorners = std::array<glm::vec2, 4>;

// A box collider's world corners: the unit corners (-0.5, 0.5), (0.5, 0.5),
// (0.5, -0.5), (-0.5, -0.5) scaled by size, moved to centre; not rotated.
BoxCorners WorldCorners(glm::vec2 centre, glm::vec2 size);

// The world corners of the box collider of every platform tile of `map` in
// `space`, layer by layer in the map's order. A tile without a collider in
// `space` (the map was added to another space, or not at all) casts nothing.
// Defined by the levels library (ShadowPipeline.h says why).
std::vector<BoxCorners> PlatformCasters(X::Space& space, Tiles::Tilemap& map);

inline constexpr size_t kVerticesPerBox = 20;

// Appends one box's 20 strip vertices.
void AppendBoxStrip(std::vector<hv::PosVertex>& strip, const BoxCorners& corners);
// The strip of every box in order.
std::vector<hv::PosVertex> BuildShadowStrip(std::span<const BoxCorners> boxes);

// A caster's axis-aligned world bounds.
struct CasterBounds
{
    glm::vec2 min;
    glm::vec2 max;
};
CasterBounds BoundsOf(const BoxCorners& corners);
std::vector<CasterBounds> BoundsOf(std::span<const BoxCorners> boxes);

// How far from a light a caster may lie and still darken a texel of the
// light's scissor. Seen from the light, every quad of a box lies beyond the
// side it starts from, so no point of a box's shadow is nearer to the light
// than the box itself; the scissor's texels lie within its half-diagonal,
// here with a texel of margin on each side.
float ShadowReach(float radius);

// Calls draw(firstBox, boxCount) for every longest run of consecutive boxes
// whose bounds come within `reach` of `light`. Drawing only those runs leaves
// every texel of the light's scissor as drawing every box would: the boxes
// left out cover none of them, and minimum blending does not depend on the
// order or the number of the quads that cover a texel.
template <typename Draw>
void ForEachCasterRun(std::span<const CasterBounds> bounds, glm::vec2 light, float reach, Draw&& draw)
{
    const float reachSquared = reach * reach;
    uint32_t runStart = 0;
    uint32_t runLength = 0;
    for (uint32_t box = 0; box < bounds.size(); ++box)
    {
        const glm::vec2 below = bounds[box].min - light;
        const glm::vec2 above = light - bounds[box].max;
        const float dx = below.x > 0.0f ? below.x : (above.x > 0.0f ? above.x : 0.0f);
        const float dy = below.y > 0.0f ? below.y : (above.y > 0.0f ? above.y : 0.0f);
        if (dx * dx + dy * dy <= reachSquared)
        {
            if (runLength == 0)
                runStart = box;
            ++runLength;
        }
        else if (runLength > 0)
        {
            draw(runStart, runLength);
            runLength = 0;
        }
    }
    if (runLength > 0)
        draw(runStart, runLength);
}

// Where the shadow pass draws for a light at world `position` in `slot`:
// origin (tile centre - position), 640 x 360, depth 0 to 0.
vk::Viewport ShadowViewport(int32_t slot, glm::vec2 position);

// The fixed world-to-viewport matrix: columns (1/320, 0, 0, 0), (0, 1/180, 0, 0),
// (0, 0, -1/15, 0), (-1, -1, 1/3, 1).
glm::mat4 ShadowWorldMatrix();

// The shadow pass's vertex push block: 80 bytes at offset 16.
struct ShadowVertexPush
{
    glm::vec2 lightOffset; // light position - (320, 180)
    glm::vec2 size;        // 2 x radius in both axes
    glm::mat4 world;       // ShadowWorldMatrix
};
inline constexpr uint32_t kShadowVertexPushOffset = 16;
static_assert(sizeof(ShadowVertexPush) == 80);

ShadowVertexPush MakeShadowVertexPush(glm::vec2 position, float radius);
} // namespace Lighting
