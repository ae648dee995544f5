#pragma once
// The light atlas: one 4096 x 4096 RGBA8 image shared by the three lighting
// passes. It is cut into 16 x 16 tiles of 256 texels, and each tile holds four
// lights, one per colour channel, so a frame has room for 1024 lights:
//
//   slot a -> channel a mod 4 (0 red .. 3 alpha), tile a div 4,
//             tile column (a div 4) mod 16, tile row a div 64.
//
// Slots are handed out afresh every frame in iteration order (every live
// space, every storage block, every light). A light past slot 1023 would land
// in tile row 16, below the image: such lights are neither drawn nor
// composited (their atlasIndex is set to kNoSlot).
//
// A light is centred in its tile; its square is 2 x radius texels, and the
// radius is at most 128 (CLight), so the square never leaves the tile. Every
// function here is pure, so the passes and the tests share one definition.

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace Lighting
{
inline constexpr int32_t kAtlasSize = 4096;
inline constexpr int32_t kTileSize = 256;
inline constexpr int32_t kTilesPerRow = kAtlasSize / kTileSize; // 16
inline constexpr int32_t kChannels = 4;
inline constexpr int32_t kMaxLights = kTilesPerRow * kTilesPerRow * kChannels; // 1024
// The atlasIndex of a light that found no slot this frame.
inline constexpr int32_t kNoSlot = -1;

struct AtlasSlot
{
    int32_t channel = 0;
    int32_t tile = 0;
    int32_t column = 0;
    int32_t row = 0;

    bool operator==(const AtlasSlot&) const = default;
};

constexpr bool HasSlot(int32_t slot)
{
    return slot >= 0 && slot < kMaxLights;
}

constexpr AtlasSlot SlotOf(int32_t slot)
{
    const int32_t tile = slot / kChannels;
    return AtlasSlot{slot % kChannels, tile, tile % kTilesPerRow, tile / kTilesPerRow};
}

// Texel origin and centre of the slot's tile.
glm::ivec2 TileOrigin(int32_t slot);
glm::vec2 TileCentre(int32_t slot);

// 1.0 in the slot's channel, 0.0 in the others.
glm::vec4 ChannelMask(int32_t slot);

// The slot's whole tile, depth 0 to 0: where the light pass draws the unit quad.
vk::Viewport LightViewport(int32_t slot);

// The square of side 2 x radius centred on the tile centre, computed in
// floating point and truncated. Radius 128 gives the whole tile; 0 an empty one.
vk::Rect2D LightScissor(int32_t slot, float radius);

// The tiles that `lights` lights fill, from slot 0 on, as at most two
// rectangles: the full tile rows, then the row begun. Clearing these alone
// leaves every texel a light of the frame can read as clearing the whole atlas
// would (lights past kMaxLights get no tile).
// At most two rectangles, held inline: the light pass clears them every frame
// and a frame allocates nothing once the scene has grown.
struct TileRects
{
    std::array<vk::Rect2D, 2> rects{};
    uint32_t count = 0;

    void Add(const vk::Rect2D& rect) { rects[count++] = rect; }
    const vk::Rect2D* begin() const { return rects.data(); }
    const vk::Rect2D* end() const { return rects.data() + count; }
    bool empty() const { return count == 0; }
};
TileRects UsedTileRects(uint64_t lights);
// The smallest rectangle from the atlas's origin that holds those tiles: the
// render area of the light and shadow passes, so that a frame with a few
// lights does not load, store or resolve the whole 64 MB image.
vk::Rect2D UsedAtlasArea(uint64_t lights);

// Push constants of the light pass: the vertex block lies at offset 16.
struct LightVertexPush
{
    glm::vec2 size; // 2 x radius in both axes
};
struct LightFragmentPush
{
    glm::vec4 channelMask;
};
inline constexpr uint32_t kLightVertexPushOffset = 16;
static_assert(sizeof(LightVertexPush) == 8 && sizeof(LightFragmentPush) == 16);

// Push constants of the compositing pass: vertex at 48 (20 bytes), fragment at 0 (36 bytes).
struct CompositeVertexPush
{
    glm::vec2 position; // world position of the light
    glm::vec2 size;     // 2 x radius in both axes
    int32_t atlasIndex;
};
struct CompositeFragmentPush
{
    glm::vec4 channelMask;
    glm::vec4 colour;
    int32_t depthMapIndex;
};
inline constexpr uint32_t kCompositeVertexPushOffset = 48;
static_assert(sizeof(CompositeVertexPush) == 20 && sizeof(CompositeFragmentPush) == 36);
} // namespace Lighting
