// The shipped levels: they match their readable sources, load through the
// registry, carry the spawns their modes need, and can be played: every
// standing surface can be reached from the floor by single jumps, and every
// spawn stands in free air within a jump of the ground below it.
//
// A jump rises about 106 units (457 units/s against gravity 981), under seven
// rows of 15.65 units; a surface counts as reachable from another when it is
// at most kJumpRows rows higher (any drop is fine) and at most kReachColumns
// columns beside it.
//
// Solid cells draw nothing, so an official level keeps them only in the
// frame that the arena's border draws.
//
// A body is 40 x 51 units: every spawn needs that much free air above the
// surface it falls onto, and two spawns closer than a body's width would
// start their robots inside each other.

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CGravity.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/PhysicsWorld.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/LevelSource.h"
#include "Game/Levels/LevelTestEnvironment.h"
#include "Game/Levels/LevelTestSupport.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace LevelTests;

namespace
{
constexpr int32_t kJumpRows = 6;
constexpr int32_t kReachColumns = 5;
constexpr float kBodyWidth = 40.0f;
constexpr float kBodyHeight = 51.0f;
// Neighbouring rows overlap by 16 - 15.65 units, so boxes that only touch
// along a cell's edge may overlap by that much.
constexpr float kEdgeSlack = 0.5f;

std::filesystem::path SourceFolder()
{
    return TestSupport::SourceDir() / "Source/Game/Levels/Official";
}

std::shared_ptr<AssetRegistry::Package> OfficialPackage()
{
    std::shared_ptr<AssetRegistry::Package>* levels = AssetRegistry::FindPackage(LevelRegistry::kPackage);
    if (levels == nullptr || !*levels)
        return nullptr;
    const auto found = (*levels)->GetSubPackages().find("Official");
    return found != (*levels)->GetSubPackages().end() ? found->second : nullptr;
}

std::map<std::string, LevelFile::Level> ShippedLevels()
{
    std::map<std::string, LevelFile::Level> levels;
    if (const auto package = OfficialPackage())
        for (const auto& [name, asset] : package->GetAssets())
            LevelFile::ImportAsset(*asset, levels[name]);
    return levels;
}

// The one layer of a level as a grid of type ids (0: empty).
struct Grid
{
    explicit Grid(const LevelFile::Level& level) : width(level.width), height(level.height)
    {
        cells.assign(static_cast<size_t>(width * height), 0);
        for (const auto& [x, column] : level.layers.at(0).cells)
            for (const auto& [y, type] : column)
                cells.at(static_cast<size_t>(y * width + x)) = type;
    }
    uint32_t At(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return ColliderId(); // outside counts as wall
        return cells[static_cast<size_t>(y * width + x)];
    }
    bool Solid(int32_t x, int32_t y) const { return At(x, y) == ColliderId() || At(x, y) == PlatformId(); }

    int32_t width;
    int32_t height;
    std::vector<uint32_t> cells;
};

// A run of solid cells in one row with free air above each of them.
struct Surface
{
    int32_t row;
    int32_t first;
    int32_t last;
};

std::vector<Surface> Surfaces(const Grid& grid)
{
    std::vector<Surface> surfaces;
    for (int32_t y = 0; y + 1 < grid.height - 1; ++y)
    {
        for (int32_t x = 1; x < grid.width - 1; ++x)
        {
            if (!grid.Solid(x, y) || grid.Solid(x, y + 1))
                continue;
            if (!surfaces.empty() && surfaces.back().row == y && surfaces.back().last == x - 1)
                surfaces.back().last = x;
            else
                surfaces.push_back({y, x, x});
        }
    }
    return surfaces;
}

// A cell's rectangle in the world, as the tile map lays it out.
struct Box
{
    float left;
    float bottom;
    float right;
    float top;
};

Box CellBox(int32_t x, int32_t y)
{
    const Tiles::Tile tile = Tiles::MakeTile({x, y}, 0);
    return {tile.position.x, tile.position.y, tile.position.x + tile.size.x, tile.position.y + tile.size.y};
}

bool Overlap(const Box& a, const Box& b)
{
    return a.left < b.right - kEdgeSlack && b.left < a.right - kEdgeSlack && a.bottom < b.top - kEdgeSlack &&
           b.bottom < a.top - kEdgeSlack;
}

// Where a spawn cell puts its body: the spawn point (its cell's top right).
glm::vec2 SpawnPointOf(int32_t x, int32_t y)
{
    const Box cell = CellBox(x, y);
    return {cell.right, cell.top};
}

struct SpawnCell
{
    int32_t x;
    int32_t y;
    uint32_t type;
};

std::vector<SpawnCell> SpawnCells(const Grid& grid)
{
    std::vector<SpawnCell> spawns;
    for (int32_t y = 0; y < grid.height; ++y)
        for (int32_t x = 0; x < grid.width; ++x)
            if (grid.At(x, y) == SpawnId() || grid.At(x, y) == OddballId())
                spawns.push_back({x, y, grid.At(x, y)});
    return spawns;
}

class OfficialLevels : public testing::Test
{
  protected:
    std::map<std::string, LevelFile::Level> levels = ShippedLevels();
};

TEST_F(OfficialLevels, AtLeastSixShipInTheOfficialCategoryPackage)
{
    ASSERT_GE(levels.size(), 6u);
    // Saves into "Official" land in the same package the levels ship in.
    std::shared_ptr<AssetRegistry::Package>* root = AssetRegistry::FindEntry("_LevelCategory_Official");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(*root, OfficialPackage());
}

TEST_F(OfficialLevels, MatchTheirReadableSources)
{
    std::set<std::string> fromSources;
    for (const auto& entry : std::filesystem::directory_iterator(SourceFolder()))
    {
        if (entry.path().extension() != ".txt")
            continue;
        const LevelFile::Level source =
            LevelSource::Parse(TestSupport::ReadText(entry.path()), entry.path().filename().string());
        fromSources.insert(source.name);
        const auto shipped = levels.find(source.name);
        ASSERT_NE(shipped, levels.end()) << source.name << " is not registered";
        EXPECT_TRUE(shipped->second == source)
            << entry.path() << " and its .lvl differ; run: cmake --build <build folder> --target OfficialLevels";
    }
    std::set<std::string> shippedNames;
    for (const auto& [name, level] : levels)
        shippedNames.insert(name);
    EXPECT_EQ(shippedNames, fromSources);
}

TEST_F(OfficialLevels, AreFullArenasWhoseModesTheirTilesAllow)
{
    std::map<int, int> levelsPerMode;
    for (const auto& [name, level] : levels)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(level.name, name);
        EXPECT_EQ(level.category, "Official");
        EXPECT_EQ(level.width, 40);
        EXPECT_EQ(level.height, 23);
        ASSERT_EQ(level.layers.size(), 1u);
        EXPECT_EQ(level.layers[0].zDepth, 0);

        LevelRegistry registry;
        LevelEditor::Data data(registry);
        ASSERT_TRUE(data.Load(name, "Official")) << data.errorCode << ": " << data.errorText;
        const uint32_t modes = data.gameModes;
        EXPECT_NE(modes, 0u);
        data.UpdateAllowedGameModes();
        EXPECT_EQ(data.gameModes, modes) << "modes the tiles do not allow";
        EXPECT_GE(data.tileCounts[SpawnId()], 4u);
        if (modes & 4u)
            EXPECT_GE(data.tileCounts[OddballId()], 1u);
        for (int mode = 0; mode < 3; ++mode)
            levelsPerMode[mode] += (modes >> mode) & 1u;
    }
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_GE(levelsPerMode[mode], 2) << "mode " << mode;
}

TEST_F(OfficialLevels, LoadAtStartUpAndBuildTileMapsIntoASpace)
{
    LevelRegistry registry;
    registry.LoadLevels();
    registry.BuildGameModeLists(3);
    ASSERT_EQ(registry.categories.at("Official").size(), levels.size());
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_GE(registry.gameModeLevels[static_cast<size_t>(mode)].size(), 2u);
    for (auto& [name, map] : registry.categories.at("Official"))
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(registry.enabledLevels.at("Official").at(name));
        X::Space space;
        map.AddToSpace(space);
        size_t solid = 0;
        for (const auto& [x, column] : map.layers.at(0).cells)
            for (const auto& [y, type] : column)
                solid += type == ColliderId() || type == PlatformId();
        size_t tiles = 0;
        X::Internal::Query<CName>::ForEach(
            space, [&](X::Entity, CName& entity)
            { tiles += entity.name.starts_with("ColliderTile {") || entity.name.starts_with("Platform {"); });
        EXPECT_EQ(tiles, solid);
        EXPECT_FALSE(map.GetLayerTiles<SpawnPointTile>().empty());
        EXPECT_EQ(map.GetLayerTiles<OddballSpawnTile>().empty(), (map.gameModes & 4u) == 0);
    }
}

TEST_F(OfficialLevels, ABodyDroppedOnTheArenaLandsOnItsFloor)
{
    LevelRegistry registry;
    registry.LoadLevels();
    Tiles::Tilemap& map = registry.categories.at("Official").at("Ascent");
    X::Space space;
    map.AddToSpace(space);
    // A player-sized box on the player layer, falling from mid-air in a column
    // that is open down to the floor.
    const X::Entity body = space.CreateEntity();
    space.AddComponent<CTransform>(body, glm::vec2(20.5f * 16.0f, 150.0f), glm::vec2(12.0f, 12.0f));
    space.AddComponent<AABBCollider>(body, TransformHandle::Make(space, body), 4,
                                     Collider::kHittable | Collider::kHitter);
    space.AddComponent<CPhysics>(body);
    space.AddComponent<CGravity>(body);
    PhysicsWorld world;
    for (int frame = 0; frame < 90; ++frame)
        world.Step(space, PhysicsWorld::kDefaultFixedStep);
    // The floor's top is the second row's top edge: 1 x 15.652174 - 8 + 16.
    const float floorTop = Tiles::kRowPitch - 8.0f + 16.0f;
    EXPECT_NEAR(space.GetComponent<CTransform>(body).GetPosition().y, floorTop + 6.0f, 0.5f);
}

TEST_F(OfficialLevels, EveryStandingSurfaceIsReachableFromTheFloor)
{
    for (const auto& [name, level] : levels)
    {
        SCOPED_TRACE(name);
        const Grid grid(level);
        const std::vector<Surface> surfaces = Surfaces(grid);
        std::vector<bool> reached(surfaces.size(), false);
        for (size_t i = 0; i < surfaces.size(); ++i)
            reached[i] = surfaces[i].row == 1; // the floor
        for (bool grew = true; grew;)
        {
            grew = false;
            for (size_t to = 0; to < surfaces.size(); ++to)
            {
                for (size_t from = 0; from < surfaces.size() && !reached[to]; ++from)
                {
                    const Surface& a = surfaces[from];
                    const Surface& b = surfaces[to];
                    const int32_t gap = std::max({0, b.first - a.last - 1, a.first - b.last - 1});
                    if (reached[from] && b.row - a.row <= kJumpRows && gap <= kReachColumns)
                        reached[to] = grew = true;
                }
            }
        }
        for (size_t i = 0; i < surfaces.size(); ++i)
            EXPECT_TRUE(reached[i]) << "surface at row " << surfaces[i].row << ", columns " << surfaces[i].first
                                    << " to " << surfaces[i].last;
    }
}

TEST_F(OfficialLevels, SpawnsStandInFreeAirWithinAJumpOfTheGround)
{
    for (const auto& [name, level] : levels)
    {
        const Grid grid(level);
        for (int32_t y = 0; y < grid.height; ++y)
        {
            for (int32_t x = 0; x < grid.width; ++x)
            {
                const uint32_t type = grid.At(x, y);
                if (type != SpawnId() && type != OddballId())
                    continue;
                SCOPED_TRACE(name + " spawn at " + std::to_string(x) + ", " + std::to_string(y));
                EXPECT_FALSE(grid.Solid(x, y + 1)) << "no head room";
                EXPECT_TRUE(x > 0 && x < grid.width - 1 && y > 1 && y < grid.height - 1) << "inside the frame";
                int32_t drop = 1;
                while (drop <= kJumpRows && !grid.Solid(x, y - drop))
                    ++drop;
                EXPECT_LE(drop, kJumpRows) << "no ground within a jump below";
            }
        }
    }
}

// Solid cells draw nothing; the arena's border draws the frame of the grid
// (the two floor rows, the ceiling row and a wall column each side). A solid
// cell anywhere else would be an invisible wall, and a gap in the frame a
// hole the border paints over.
TEST_F(OfficialLevels, SolidCellsFillTheFrameTheBorderDrawsAndNothingElse)
{
    for (const auto& [name, level] : levels)
    {
        SCOPED_TRACE(name);
        const Grid grid(level);
        for (int32_t y = 0; y < grid.height; ++y)
            for (int32_t x = 0; x < grid.width; ++x)
            {
                const bool frame = x == 0 || x == grid.width - 1 || y <= 1 || y == grid.height - 1;
                EXPECT_EQ(grid.At(x, y) == ColliderId(), frame) << "cell " << x << ", " << y;
            }
    }
}

TEST_F(OfficialLevels, EverySpawnHasRoomForABodyOnTheSurfaceItFallsOnto)
{
    for (const auto& [name, level] : levels)
    {
        const Grid grid(level);
        for (const SpawnCell& spawn : SpawnCells(grid))
        {
            SCOPED_TRACE(name + " spawn at " + std::to_string(spawn.x) + ", " + std::to_string(spawn.y));
            const glm::vec2 point = SpawnPointOf(spawn.x, spawn.y);
            const float left = point.x - kBodyWidth / 2.0f;
            const float right = point.x + kBodyWidth / 2.0f;
            // The highest standing top under the body's width, at or below the point.
            float landing = -1.0e9f;
            for (int32_t y = 0; y < grid.height; ++y)
                for (int32_t x = 0; x < grid.width; ++x)
                {
                    const Box cell = CellBox(x, y);
                    if (grid.Solid(x, y) && cell.left < right - kEdgeSlack && cell.right > left + kEdgeSlack &&
                        cell.top <= point.y + kEdgeSlack)
                        landing = std::max(landing, cell.top);
                }
            ASSERT_GT(landing, 0.0f) << "nothing to land on";
            const Box body{left, landing, right, landing + kBodyHeight};
            for (int32_t y = 0; y < grid.height; ++y)
                for (int32_t x = 0; x < grid.width; ++x)
                    EXPECT_FALSE(grid.Solid(x, y) && Overlap(body, CellBox(x, y)))
                        << "the body standing at " << landing << " meets the cell " << x << ", " << y;
        }
    }
}

TEST_F(OfficialLevels, PlayerSpawnsAreABodyWidthApart)
{
    for (const auto& [name, level] : levels)
    {
        SCOPED_TRACE(name);
        std::vector<SpawnCell> spawns = SpawnCells(Grid(level));
        std::erase_if(spawns, [](const SpawnCell& spawn) { return spawn.type != SpawnId(); });
        for (size_t a = 0; a < spawns.size(); ++a)
            for (size_t b = a + 1; b < spawns.size(); ++b)
                EXPECT_GE(glm::distance(SpawnPointOf(spawns[a].x, spawns[a].y), SpawnPointOf(spawns[b].x, spawns[b].y)),
                          kBodyWidth)
                    << "spawns at " << spawns[a].x << ", " << spawns[a].y << " and " << spawns[b].x << ", "
                    << spawns[b].y;
    }
}
} // namespace
