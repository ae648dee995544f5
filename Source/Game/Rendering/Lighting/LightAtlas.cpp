/*
 * Turns slot numbers into the tile positions, masks, viewports and scissors the passes draw with,
 * and light counts into the atlas area a frame uses. Everything builds on SlotOf, so the results
 * agree with one another.
 */
#include "Game/Rendering/Lighting/LightAtlas.h"

#include "Game/Rendering/CLight.h"

#include <algorithm>
#include <cassert>

namespace Lighting
{
// Slot 70 is in tile 17, column 1, row 1, so its origin is (256, 256).
glm::ivec2 TileOrigin(int32_t slot)
{
    const AtlasSlot s = SlotOf(slot);
    return {kTileSize * s.column, kTileSize * s.row};
}

glm::vec2 TileCentre(int32_t slot)
{
    return glm::vec2(TileOrigin(slot)) + glm::vec2(kTileSize / 2);
}

glm::vec4 ChannelMask(int32_t slot)
{
    assert(HasSlot(slot));
    glm::vec4 mask(0.0f);
    mask[SlotOf(slot).channel] = 1.0f;
    return mask;
}

vk::Viewport LightViewport(int32_t slot)
{
    const glm::ivec2 origin = TileOrigin(slot);
    return vk::Viewport(static_cast<float>(origin.x), static_cast<float>(origin.y), static_cast<float>(kTileSize),
                        static_cast<float>(kTileSize), 0.0f, 0.0f);
}

vk::Rect2D LightScissor(int32_t slot, float radius)
{
    // The radius field can be written directly; the square stays in its tile all the same.
    radius = CLight::ClampRadius(radius);
    // Slot 5 with radius 100 has its centre at (384, 128), giving offset (284, 28) and side 200.
    const glm::vec2 centre = TileCentre(slot);
    const float side = 2.0f * radius;
    return vk::Rect2D(vk::Offset2D(static_cast<int32_t>(centre.x - radius), static_cast<int32_t>(centre.y - radius)),
                      vk::Extent2D(static_cast<uint32_t>(side), static_cast<uint32_t>(side)));
}

TileRects UsedTileRects(uint64_t lights)
{
    const uint64_t slots = std::min<uint64_t>(lights, kMaxLights);
    // Rounds up, so a partly filled tile counts. 70 lights need 18 tiles: one full row, 4096 x
    // 256, and two tiles begun, 512 x 256 at y 256.
    const auto tiles = static_cast<int32_t>((slots + kChannels - 1) / kChannels);
    const int32_t fullRows = tiles / kTilesPerRow;
    const int32_t begun = tiles % kTilesPerRow;
    TileRects rects;
    if (fullRows > 0)
        rects.Add(vk::Rect2D(vk::Offset2D(0, 0), vk::Extent2D(kAtlasSize, kTileSize * fullRows)));
    if (begun > 0)
        rects.Add(vk::Rect2D(vk::Offset2D(0, kTileSize * fullRows), vk::Extent2D(kTileSize * begun, kTileSize)));
    return rects;
}

vk::Rect2D UsedAtlasArea(uint64_t lights)
{
    vk::Rect2D area({0, 0}, {0, 0});
    for (const vk::Rect2D& rect : UsedTileRects(lights))
    {
        area.extent.width = std::max(area.extent.width, rect.extent.width);
        // The offset counts towards the height: 70 lights give 4096 x 512.
        area.extent.height = std::max<uint32_t>(area.extent.height, uint32_t(rect.offset.y) + rect.extent.height);
    }
    return area;
}
} // namespace Lighting
