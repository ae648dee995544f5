// The lighting passes' arithmetic: lights, atlas slots, scissors, the shadow
// strip and the push-constant blocks as the shaders read them.

#include "Engine/Source/ECS/Space.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/Lighting/LightAtlas.h"
#include "Game/Rendering/Lighting/ShadowGeometry.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using namespace Lighting;

// The floats of a push block as the GPU reads them, byte for byte.
template <typename T> std::vector<float> FloatsOf(const T& block, size_t offset, size_t count)
{
    std::vector<float> values(count);
    std::memcpy(values.data(), reinterpret_cast<const std::byte*>(&block) + offset, count * sizeof(float));
    return values;
}

template <typename T> int32_t IntAt(const T& block, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const std::byte*>(&block) + offset, sizeof(value));
    return value;
}

TEST(CLight, ConstructorClampsTheRadiusAsSetRadiusDoes)
{
    struct Case
    {
        float given;
        float stored;
    };
    for (const Case c : {Case{64.0f, 64.0f}, Case{128.0f, 128.0f}, Case{500.0f, 128.0f}, Case{-3.0f, 0.0f},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}})
    {
        const CLight light(glm::vec4(1.0f), c.given, 1);
        EXPECT_EQ(light.radius, c.stored) << "constructed with " << c.given;
        CLight set;
        set.SetRadius(c.given);
        EXPECT_EQ(set.radius, c.stored) << "set to " << c.given;
    }
}

TEST(CLight, CastsShadowsOnlyForFlagOne)
{
    EXPECT_TRUE(CLight(glm::vec4(1.0f), 10.0f, 1).castsShadows);
    EXPECT_FALSE(CLight(glm::vec4(1.0f), 10.0f, 0).castsShadows);
    EXPECT_FALSE(CLight(glm::vec4(1.0f), 10.0f, 2).castsShadows);
    const CLight light(glm::vec4(0.25f, 0.5f, 0.75f, 1.0f), 10.0f, 1);
    EXPECT_EQ(light.atlasIndex, 0);
    EXPECT_EQ(light.colour, glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST(LightAtlas, SlotTable)
{
    struct Case
    {
        int32_t slot;
        AtlasSlot expected;
        glm::vec2 centre;
    };
    for (const Case& c : {Case{0, {0, 0, 0, 0}, {128, 128}}, Case{3, {3, 0, 0, 0}, {128, 128}},
                          Case{4, {0, 1, 1, 0}, {384, 128}}, Case{63, {3, 15, 15, 0}, {3968, 128}},
                          Case{64, {0, 16, 0, 1}, {128, 384}}, Case{1023, {3, 255, 15, 15}, {3968, 3968}}})
    {
        EXPECT_EQ(SlotOf(c.slot), c.expected) << "slot " << c.slot;
        EXPECT_EQ(TileCentre(c.slot), c.centre) << "slot " << c.slot;
        glm::vec4 mask(0.0f);
        mask[c.expected.channel] = 1.0f;
        EXPECT_EQ(ChannelMask(c.slot), mask) << "slot " << c.slot;
    }
}

TEST(LightAtlas, TheAtlasHoldsExactly1024Slots)
{
    EXPECT_EQ(kMaxLights, 1024);
    EXPECT_TRUE(HasSlot(1023));
    EXPECT_FALSE(HasSlot(1024));
    EXPECT_FALSE(HasSlot(kNoSlot));
    // The last slot's tile ends at the atlas's edge.
    EXPECT_EQ(TileOrigin(1023) + glm::ivec2(kTileSize), glm::ivec2(kAtlasSize));
}

TEST(LightAtlas, ViewportIsTheSlotsTile)
{
    const vk::Viewport viewport = LightViewport(68); // tile 17: column 1, row 1
    EXPECT_EQ(viewport, vk::Viewport(256.0f, 256.0f, 256.0f, 256.0f, 0.0f, 0.0f));
}

TEST(LightAtlas, ScissorStaysInsideTheTile)
{
    EXPECT_EQ(LightScissor(0, 128.0f), vk::Rect2D({0, 0}, {256, 256}));
    EXPECT_EQ(LightScissor(5, 128.0f), vk::Rect2D({256, 0}, {256, 256}));
    const vk::Rect2D empty = LightScissor(0, 0.0f);
    EXPECT_EQ(empty.extent, vk::Extent2D(0, 0));
    EXPECT_EQ(empty.offset, vk::Offset2D(128, 128));
    // Truncation of the fractional radius, as the pass converts it.
    EXPECT_EQ(LightScissor(64, 10.5f), vk::Rect2D({117, 373}, {21, 21}));
    // A radius written straight into the field is clamped too.
    EXPECT_EQ(LightScissor(0, 400.0f), vk::Rect2D({0, 0}, {256, 256}));
    EXPECT_EQ(LightScissor(0, -5.0f), vk::Rect2D({128, 128}, {0, 0}));
    // The constructor's clamp keeps a huge light inside its tile.
    EXPECT_EQ(LightScissor(0, CLight(glm::vec4(1.0f), 400.0f, 1).radius), vk::Rect2D({0, 0}, {256, 256}));
}

TEST(ShadowGeometry, OneBoxIsTwentyStripVertices)
{
    const float x = 100.0f;
    const float y = 40.0f;
    const BoxCorners corners = WorldCorners({x + 8.0f, y + 8.0f}, {16.0f, 16.0f});
    ASSERT_EQ(corners,
              (BoxCorners{glm::vec2(x, y + 16), glm::vec2(x + 16, y + 16), glm::vec2(x + 16, y), glm::vec2(x, y)}));

    const std::vector<hv::PosVertex> strip = BuildShadowStrip(std::span(&corners, 1));
    ASSERT_EQ(strip.size(), 20u);
    const glm::vec2& c0 = corners[0];
    const glm::vec2& c1 = corners[1];
    const glm::vec2& c2 = corners[2];
    const glm::vec2& c3 = corners[3];
    const std::vector<glm::vec3> expected = {
        {c0, 0}, {c0, 0}, {c0, 0}, {c0, 1}, {c1, 0}, {c1, 1}, {c0, 0}, {c0, 1}, {c3, 0}, {c3, 1},
        {c2, 0}, {c2, 1}, {c1, 0}, {c1, 1}, {c2, 0}, {c2, 1}, {c3, 0}, {c3, 1}, {c3, 0}, {c3, 0},
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(strip[i].position, expected[i]) << "vertex " << i + 1;
}

TEST(ShadowGeometry, BoxesFollowEachOtherInOrder)
{
    const std::vector<BoxCorners> boxes = {WorldCorners({8, 8}, {16, 16}), WorldCorners({40, 8}, {16, 16})};
    const std::vector<hv::PosVertex> strip = BuildShadowStrip(boxes);
    ASSERT_EQ(strip.size(), 40u);
    EXPECT_EQ(strip[20].position, glm::vec3(boxes[1][0], 0.0f));
    EXPECT_TRUE(BuildShadowStrip({}).empty());
}

// Which boxes a light draws: runs of consecutive boxes within its shadow
// reach, the distance measured from the light to the nearest point of a box.
TEST(ShadowGeometry, EachLightDrawsTheRunsOfCastersWithinItsReach)
{
    const float reach = ShadowReach(100.0f);
    EXPECT_GT(reach, 100.0f * std::sqrt(2.0f)) << "the scissor's corners lie within reach";
    EXPECT_FLOAT_EQ(ShadowReach(1000.0f), ShadowReach(CLight::kMaxRadius)) << "the scissor's radius is clamped";

    const auto box = [](float x, float y) { return WorldCorners({x, y}, {16.0f, 16.0f}); };
    struct Case
    {
        const char* what;
        glm::vec2 light;
        std::vector<BoxCorners> boxes;
        std::vector<std::pair<uint32_t, uint32_t>> runs; // (first, count)
    };
    // A box whose near side lies at x.
    const auto from = [](float x) {
        return BoxCorners{glm::vec2(x, 8), glm::vec2(x + 16, 8), glm::vec2(x + 16, -8), glm::vec2(x, -8)};
    };
    const std::vector<Case> cases = {
        {"no boxes", {0, 0}, {}, {}},
        {"all near: one run", {0, 0}, {box(20, 0), box(40, 0), box(60, 0)}, {{0, 3}}},
        {"far ones split the runs",
         {0, 0},
         {box(20, 0), box(1000, 0), box(40, 0), box(60, 0), box(0, -900), box(0, 20)},
         {{0, 1}, {2, 2}, {5, 1}}},
        {"far ones at both ends", {0, 0}, {box(-800, 0), box(0, 30), box(800, 0)}, {{1, 1}}},
        {"the light inside a box", {3, 3}, {box(0, 0)}, {{0, 1}}},
        {"exactly at the reach, and just past it", {0, 0}, {from(reach), from(reach * 1.001f)}, {{0, 1}}},
        {"diagonal: the nearest corner counts", {0, 0}, {box(0.7f * reach + 8, 0.7f * reach + 8)}, {{0, 1}}},
        {"diagonal, past the reach", {0, 0}, {box(0.72f * reach + 8, 0.72f * reach + 8)}, {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<CasterBounds> bounds = BoundsOf(c.boxes);
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        ForEachCasterRun(bounds, c.light, reach, [&](uint32_t first, uint32_t count) { runs.emplace_back(first, count); });
        EXPECT_EQ(runs, c.runs) << c.what;
    }
}

// The boxes a strip was built from: corners c0 to c3 are vertices 3, 5, 11 and
// 9 of each box's 20, sorted so that the tile map's cell order does not matter.
std::vector<BoxCorners> BoxesOfStrip(const std::vector<hv::PosVertex>& strip)
{
    std::vector<BoxCorners> boxes;
    for (size_t first = 0; first + kVerticesPerBox <= strip.size(); first += kVerticesPerBox)
    {
        auto corner = [&](size_t vertex) { return glm::vec2(strip[first + vertex - 1].position); };
        boxes.push_back({corner(3), corner(5), corner(11), corner(9)});
    }
    const auto before = [](const BoxCorners& a, const BoxCorners& b)
    { return std::pair(a[0].x, a[0].y) < std::pair(b[0].x, b[0].y); };
    std::sort(boxes.begin(), boxes.end(), before);
    return boxes;
}

TEST(ShadowGeometry, TheArenasTileMapCastsFromItsPlatformTilesAlone)
{
    using namespace LevelTests;
    Tiles::RegisterTileTypes();
    // Two level layers: platforms in both, beside a collider, a spawn point and
    // a type met only in a file, none of which casts.
    LevelFile::Level level = MakeLevel(
        {{0, 0, ColliderId()}, {3, 5, PlatformId()}, {4, 5, PlatformId()}, {5, 6, SpawnId()}, {6, 5, 0x1234u}});
    LevelFile::Layer& upper = level.layers.emplace_back();
    upper.zDepth = 2;
    upper.cells[39][22] = PlatformId();
    Tiles::Tilemap map(level);

    // Cell (x, y)'s tile spans x * 16 to + 16 and y * 360 / 23 - 8 to + 16.
    auto tileBox = [](float x, float y)
    {
        const float left = x * 16.0f;
        const float bottom = y * (360.0f / 23.0f) - 8.0f;
        return BoxCorners{glm::vec2(left, bottom + 16.0f), glm::vec2(left + 16.0f, bottom + 16.0f),
                          glm::vec2(left + 16.0f, bottom), glm::vec2(left, bottom)};
    };
    const std::vector<BoxCorners> expected = {tileBox(3, 5), tileBox(4, 5), tileBox(39, 22)};

    ShadowPipeline pass;
    X::Space space;
    // Not yet added to the space: no tile has a collider there.
    pass.BuildShadowGeometry(space, &map);
    EXPECT_TRUE(pass.hasGeometry);
    EXPECT_TRUE(pass.GetStrip().empty());

    map.AddToSpace(space);
    pass.BuildShadowGeometry(space, &map);
    EXPECT_TRUE(pass.hasGeometry);
    EXPECT_TRUE(pass.geometryDirty);
    ASSERT_EQ(pass.GetStrip().size(), expected.size() * kVerticesPerBox);
    const std::vector<BoxCorners> cast = BoxesOfStrip(pass.GetStrip());
    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(cast[i][c].x, expected[i][c].x, 1e-4f) << "box " << i << " corner " << c;
            EXPECT_NEAR(cast[i][c].y, expected[i][c].y, 1e-4f) << "box " << i << " corner " << c;
        }

    // The arena gone: no geometry.
    pass.BuildShadowGeometry(space, nullptr);
    EXPECT_FALSE(pass.hasGeometry);
    EXPECT_TRUE(pass.GetStrip().empty());

    // A map without any platform layer: geometry, but an empty strip.
    Tiles::Tilemap colliders(MakeLevel({{1, 1, ColliderId()}}));
    colliders.AddToSpace(space);
    pass.BuildShadowGeometry(space, &colliders);
    EXPECT_TRUE(pass.hasGeometry);
    EXPECT_TRUE(pass.GetStrip().empty());
}

TEST(ShadowGeometry, ViewportPutsTheLightOnItsTileCentre)
{
    EXPECT_EQ(ShadowViewport(0, {200.0f, 90.0f}), vk::Viewport(128.0f - 200.0f, 128.0f - 90.0f, 640, 360, 0, 0));
    // Slot 65: tile 16, the first of row 1.
    EXPECT_EQ(ShadowViewport(65, {10.0f, 20.0f}), vk::Viewport(128.0f - 10.0f, 384.0f - 20.0f, 640, 360, 0, 0));

    // A world point through the pushed matrix and the viewport lands on the
    // tile centre plus its offset from the light.
    const glm::vec2 light(200.0f, 90.0f);
    const glm::vec2 point(230.0f, 70.0f);
    const vk::Viewport viewport = ShadowViewport(4, light);
    const glm::vec4 clip = ShadowWorldMatrix() * glm::vec4(point, 0.0f, 1.0f);
    const glm::vec2 texel(viewport.x + (clip.x + 1.0f) * 0.5f * viewport.width,
                          viewport.y + (clip.y + 1.0f) * 0.5f * viewport.height);
    EXPECT_NEAR(texel.x, 384.0f + 30.0f, 1e-3f);
    EXPECT_NEAR(texel.y, 128.0f - 20.0f, 1e-3f);
}

TEST(PushConstants, BytePacking)
{
    const ShadowVertexPush shadow = MakeShadowVertexPush({200.0f, 90.0f}, 50.0f);
    EXPECT_EQ(FloatsOf(shadow, 0, 4), (std::vector<float>{-120.0f, -90.0f, 100.0f, 100.0f}));
    EXPECT_EQ(FloatsOf(shadow, 16, 16),
              (std::vector<float>{1.0f / 320, 0, 0, 0, 0, 1.0f / 180, 0, 0, 0, 0, -1.0f / 15, 0, -1, -1, 1.0f / 3, 1}));

    const CompositeVertexPush vertex{{12.0f, 34.0f}, {20.0f, 20.0f}, 67};
    EXPECT_EQ(FloatsOf(vertex, 0, 4), (std::vector<float>{12.0f, 34.0f, 20.0f, 20.0f}));
    EXPECT_EQ(IntAt(vertex, 16), 67);

    const CompositeFragmentPush fragment{ChannelMask(6), {0.1f, 0.2f, 0.3f, 1.0f}, 9};
    EXPECT_EQ(FloatsOf(fragment, 0, 8), (std::vector<float>{0, 0, 1, 0, 0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(IntAt(fragment, 32), 9);

    const LightVertexPush light{{256.0f, 256.0f}};
    EXPECT_EQ(FloatsOf(light, 0, 2), (std::vector<float>{256.0f, 256.0f}));
}
} // namespace

namespace
{
TEST(LightAtlas, UsedTilesAreTheRowsTheSlotsFill)
{
    using Rects = std::vector<vk::Rect2D>;
    const auto used = [](uint64_t lights)
    {
        const Lighting::TileRects rects = Lighting::UsedTileRects(lights);
        return Rects(rects.begin(), rects.end());
    };
    EXPECT_TRUE(Lighting::UsedTileRects(0).empty());
    EXPECT_EQ(used(1), (Rects{{{0, 0}, {256, 256}}}));
    EXPECT_EQ(used(5), (Rects{{{0, 0}, {512, 256}}}));
    EXPECT_EQ(used(64), (Rects{{{0, 0}, {4096, 256}}}));
    EXPECT_EQ(used(65), (Rects{{{0, 0}, {4096, 256}}, {{0, 256}, {256, 256}}}));
    // Past the atlas's 1,024 slots nothing more is cleared: no row outside the image.
    EXPECT_EQ(used(5000), (Rects{{{0, 0}, {4096, 4096}}}));

    EXPECT_EQ(Lighting::UsedAtlasArea(5), vk::Rect2D({0, 0}, {512, 256}));
    EXPECT_EQ(Lighting::UsedAtlasArea(65), vk::Rect2D({0, 0}, {4096, 512}));
    EXPECT_EQ(Lighting::UsedAtlasArea(5000), vk::Rect2D({0, 0}, {4096, 4096}));
}
} // namespace
