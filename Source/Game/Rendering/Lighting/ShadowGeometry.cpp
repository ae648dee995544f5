/*
 * Turns caster boxes into the vertices, bounds and per-light numbers that the shadow pass draws
 * with. The strip and the bounds are made from the same box list in the same order, so box i owns
 * vertices 20i to 20i + 19. The viewport and the matrix work as a pair that maps one world unit to
 * one texel, with the light on its tile centre.
 */
#include "Game/Rendering/Lighting/ShadowGeometry.h"

#include "Game/Rendering/CLight.h"
#include "Game/Rendering/Lighting/LightAtlas.h"

#include <glm/common.hpp>

namespace Lighting
{
BoxCorners WorldCorners(glm::vec2 centre, glm::vec2 size)
{
    // For centre (100, 50) and size (16, 16) the corners are (92, 58), (108, 58), (108, 42), (92,
    // 42).
    constexpr BoxCorners unit = {glm::vec2(-0.5f, 0.5f), glm::vec2(0.5f, 0.5f), glm::vec2(0.5f, -0.5f),
                                 glm::vec2(-0.5f, -0.5f)};
    BoxCorners corners;
    for (size_t i = 0; i < unit.size(); ++i)
        corners[i] = unit[i] * size + centre;
    return corners;
}

void AppendBoxStrip(std::vector<hv::PosVertex>& strip, const BoxCorners& c)
{
    // (corner, w) per vertex; see the top of the header.
    static constexpr std::array<std::pair<uint8_t, float>, kVerticesPerBox> order = {{
        {0, 0.0f}, {0, 0.0f}, {0, 0.0f}, {0, 1.0f}, {1, 0.0f}, {1, 1.0f}, {0, 0.0f}, {0, 1.0f}, {3, 0.0f}, {3, 1.0f},
        {2, 0.0f}, {2, 1.0f}, {1, 0.0f}, {1, 1.0f}, {2, 0.0f}, {2, 1.0f}, {3, 0.0f}, {3, 1.0f}, {3, 0.0f}, {3, 0.0f},
    }};
    // The sides come out as 0-1, 0-3, 2-1, 2-3. Triangles linking one side to the next fall on
    // quads of the same box, which minimum blending tolerates.
    for (const auto& [corner, w] : order)
        strip.push_back(hv::PosVertex{glm::vec3(c[corner], w)});
}

std::vector<hv::PosVertex> BuildShadowStrip(std::span<const BoxCorners> boxes)
{
    std::vector<hv::PosVertex> strip;
    strip.reserve(boxes.size() * kVerticesPerBox);
    for (const BoxCorners& box : boxes)
        AppendBoxStrip(strip, box);
    return strip;
}

CasterBounds BoundsOf(const BoxCorners& corners)
{
    // Starting from a real corner, not from zero, keeps the origin out of the bounds.
    CasterBounds bounds{corners[0], corners[0]};
    for (const glm::vec2& corner : corners)
    {
        bounds.min = glm::min(bounds.min, corner);
        bounds.max = glm::max(bounds.max, corner);
    }
    return bounds;
}

std::vector<CasterBounds> BoundsOf(std::span<const BoxCorners> boxes)
{
    std::vector<CasterBounds> bounds;
    bounds.reserve(boxes.size());
    for (const BoxCorners& box : boxes)
        bounds.push_back(BoundsOf(box));
    return bounds;
}

float ShadowReach(float radius)
{
    // The factor is the square root of 2: a clamped radius of 62 gives 64 x 1.414, about 90.5.
    return (CLight::ClampRadius(radius) + 2.0f) * 1.41421357f;
}

vk::Viewport ShadowViewport(int32_t slot, glm::vec2 position)
{
    // The origin may be negative, which Vulkan allows; the scissor limits what is written.
    const glm::vec2 origin = TileCentre(slot) - position;
    return vk::Viewport(origin.x, origin.y, 640.0f, 360.0f, 0.0f, 0.0f);
}

glm::mat4 ShadowWorldMatrix()
{
    // Columns, so the last one translates: x = 480 gives 480 / 320 - 1 = 0.5, which the 640-wide
    // viewport puts back at 480.
    return glm::mat4(glm::vec4(1.0f / 320.0f, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, 1.0f / 180.0f, 0.0f, 0.0f),
                     glm::vec4(0.0f, 0.0f, -1.0f / 15.0f, 0.0f), glm::vec4(-1.0f, -1.0f, 1.0f / 3.0f, 1.0f));
}

ShadowVertexPush MakeShadowVertexPush(glm::vec2 position, float radius)
{
    return ShadowVertexPush{position - glm::vec2(320.0f, 180.0f), glm::vec2(2.0f * radius), ShadowWorldMatrix()};
}
} // namespace Lighting
