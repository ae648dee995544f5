/*
 * Exercises the tilemap as a container: finding a cell from a world position, reading raw cell
 * ids, and building typed layers from a level. Build fills the map and may be called again;
 * AddToSpace then turns the built layers into entities and may be called for several spaces. Raw
 * ids and typed tiles are held apart, so a cell can be occupied without having a tile object.
 */
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/PresetRegistry.h"
#include "Game/Levels/Tilemap.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace LevelTests;

namespace
{
// Counts entities by the part of their name before the index: "TileLayer {7}" counts under
// "TileLayer ", trailing space included. A name without a brace is kept whole, since find then
// returns npos.
std::map<std::string, int> NamePrefixes(X::Space& space)
{
    std::map<std::string, int> counts;
    X::Internal::Query<CName>::ForEach(space, [&](X::Entity, CName& name)
                                       { ++counts[name.name.substr(0, name.name.find('{'))]; });
    return counts;
}

TEST(Tilemap, WorldToCellTruncatesTowardZero)
{
    struct Row
    {
        glm::vec2 position;
        glm::ivec2 cell;
    };
    // Across, a cell is 16 wide: 56 / 16 = 3.5 gives 3, and -40 / 16 = -2.5 gives -2, where floor
    // would give -3. The last row expects 2147483520, the largest float below 2^31, because the
    // greatest int has no exact float and would round up out of range.
    const Row rows[] = {
        {{56.0f, 78.26087f}, {3, 5}},                 // the centre of (3, 5)
        {{-1.0f, -9.0f}, {0, 0}},                     // truncation, not floor
        {{639.9f, 351.0f}, {39, 22}},                 // the far corner
        {{-40.0f, -50.0f}, {-2, -2}},                 // outside the grid
        {{1e30f, -1e30f}, {2147483520, -2147483520}}, // saturates, no overflow
    };
    for (const Row& row : rows)
        EXPECT_EQ(Tiles::Tilemap::WorldToCell(row.position), row.cell) << row.position.x << ", " << row.position.y;
    // Converting a NaN to int is undefined in C++, so it has to be caught before the cast.
    EXPECT_EQ(Tiles::Tilemap::WorldToCell(glm::vec2(std::nanf(""), 0.0f)).x, 0);
}

TEST(Tilemap, ADefaultMapIsAnEmptyFortyByTwentyThreeGrid)
{
    Tiles::Tilemap map;
    EXPECT_EQ(map.GetGridSize(), glm::ivec2(40, 23));
    EXPECT_EQ(Tiles::Tilemap::GetOrigin(), glm::vec2(0.0f, -8.0f));
    EXPECT_EQ(Tiles::Tilemap::GetTileSize(), glm::vec2(16.0f, 16.0f));
    EXPECT_TRUE(map.layers.empty());
    EXPECT_TRUE(map.GetLayerTiles<PlatformTile>().empty());
    EXPECT_EQ(map.GetTile(0, {0, 0}), nullptr);
    X::Space space;
    map.AddToSpace(space);
    EXPECT_EQ(NamePrefixes(space), (std::map<std::string, int>{{"TileMap", 1}}));
}

TEST(Tilemap, GetTileChecksItsLayerAndCell)
{
    Tiles::Tilemap map(MakeLevel({{4, 7, ColliderId()}}));
    ASSERT_NE(map.GetTile(0, {4, 7}), nullptr);
    EXPECT_EQ(*map.GetTile(0, {4, 7}), ColliderId());
    EXPECT_EQ(map.GetTile(0, {4, 8}), nullptr); // column without that row
    EXPECT_EQ(map.GetTile(0, {5, 7}), nullptr); // no such column
    EXPECT_EQ(map.GetTile(1, {4, 7}), nullptr); // no such layer
    EXPECT_EQ(map.GetTile(-1, {4, 7}), nullptr);
}

// Tiles are grouped by level layer and then by class, so spawn points in two level layers give two
// objects, in level order and each with its own depth. A class with no cells gets no object at
// all.
TEST(Tilemap, EveryLevelLayerGivesOneLayerObjectPerTileClass)
{
    LevelFile::Level level = MakeLevel({{1, 1, ColliderId()}, {2, 1, PlatformId()}, {3, 2, SpawnId()}});
    LevelFile::Layer& second = level.layers.emplace_back();
    second.zDepth = 5;
    second.cells[8][3] = SpawnId();
    Tiles::Tilemap map(level);
    EXPECT_EQ(map.GetLayerTiles<ColliderTile>().size(), 1u);
    EXPECT_EQ(map.GetLayerTiles<PlatformTile>().size(), 1u);
    const auto spawns = map.GetLayerTiles<SpawnPointTile>();
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_EQ(spawns[0]->front().depth, 0.0f);
    EXPECT_EQ(spawns[1]->front().depth, 5.0f);
    EXPECT_TRUE(map.GetLayerTiles<OddballSpawnTile>().empty());
    EXPECT_EQ(map.gameModes, 3u);

    X::Space space;
    map.AddToSpace(space);
    // Four layer objects (collider, platform, two spawn layers) and two solid tiles.
    EXPECT_EQ(NamePrefixes(space),
              (std::map<std::string, int>{{"TileMap", 1}, {"TileLayer ", 4}, {"ColliderTile ", 1}, {"Platform ", 1}}));
}

TEST(Tilemap, UnregisteredCellsBuildNothingButStillCountAsOccupied)
{
    const uint32_t unknown = Tiles::NoteTypeName("Quicksand");
    Tiles::Tilemap map(MakeLevel({{6, 3, unknown}}));
    EXPECT_TRUE(map.layersByType.empty());
    ASSERT_NE(map.GetTile(0, {6, 3}), nullptr);
    EXPECT_EQ(*map.GetTile(0, {6, 3}), unknown);
}

TEST(Tilemap, ABadGameModeTextLeavesABuiltMapAsItWas)
{
    Tiles::Tilemap map(MakeLevel({{1, 1, ColliderId()}}));
    LevelFile::Level bad = MakeLevel({}, 0, "00000000000000x1");
    // The new name shows whether Build parses the mode text before it changes anything: assigning
    // the name first would leave "Bad" behind after the throw.
    bad.name = "Bad";
    EXPECT_THROW(map.Build(bad), std::invalid_argument);
    EXPECT_EQ(map.name, "Test");
    EXPECT_EQ(map.GetLayerTiles<ColliderTile>().size(), 1u);
}

TEST(Tilemap, RebuildingReplacesTheContentAndAMapServesSeveralSpaces)
{
    Tiles::Tilemap map(MakeLevel({{1, 1, ColliderId()}, {2, 1, ColliderId()}}));
    map.Build(MakeLevel({{9, 9, PlatformId()}}));
    EXPECT_TRUE(map.GetLayerTiles<ColliderTile>().empty());
    EXPECT_EQ(map.GetTile(0, {1, 1}), nullptr);

    X::Space first;
    X::Space second;
    map.AddToSpace(first);
    map.AddToSpace(second);
    // A tile holds a single entity handle, and after two adds it must be good in the space added
    // last. Don't rely on it for the first space.
    const PlatformTile& tile = map.GetLayerTiles<PlatformTile>()[0]->front();
    EXPECT_TRUE(second.IsValid(tile.entity));
    EXPECT_EQ(NamePrefixes(first), NamePrefixes(second));
}
} // namespace
