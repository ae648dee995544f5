/*
 * Checks tile types from their ids up to the entities they make. The first tests read the preset
 * registry, where an id is a hash of the display name and a name merely noted gets an id without
 * being registered. The later ones build a Tilemap from a few cells and read back its typed
 * layers; AddToSpace must run before a tile's entity is looked up. The registry is static, so
 * names noted in one test stay for the rest of the run.
 */
#include "Engine/Source/Core/Hash.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/PresetRegistry.h"
#include "Game/Levels/TileTypes.h"
#include "Game/Levels/Tilemap.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <typeindex>

using namespace LevelTests;

namespace
{
// The id as the 32-bit arithmetic gives it: start 0x84222325, then per byte
// exclusive-or and multiply by 435 modulo 2^32.
uint32_t TypeIdBy32BitArithmetic(std::string_view name)
{
    // Both constants are the low halves of the 64-bit FNV-1a ones, 0xCBF29CE484222325 and
    // 0x100000001B3 (0x1B3 is 435). The low 32 bits of a product depend only on the low 32 bits of
    // its factors, so this loop stays in step with the truncated 64-bit hash.
    uint32_t hash = 0x84222325u;
    for (const char c : name)
    {
        // Without the cast a byte of 0x80 or more would sign-extend where char is signed and flip
        // the upper 24 bits too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 435u;
    }
    return hash;
}

struct TypeRow
{
    const Tiles::Preset* preset;
    const char* name;
    uint32_t id;
    std::type_index type;
    glm::vec3 colour;
};

TEST(TileTypes, IdsAreTheLow32BitsOfTheNamesFnv1a64Hash)
{
    const ColliderTile collider;
    const PlatformTile platform;
    const SpawnPointTile spawn;
    const OddballSpawnTile oddball;
    const TypeRow rows[] = {
        {&collider, "Collider", 0xD6F1481Du, typeid(ColliderTile), {1.0f, 0.0f, 1.0f}},
        {&platform, "Platform", 0x6029E5B2u, typeid(PlatformTile), {0.6f, 0.6f, 0.6f}},
        {&spawn, "Spawn Point", 0xBB8A1C1Eu, typeid(SpawnPointTile), {0.427f, 0.506f, 0.89f}},
        {&oddball, "Oddball Spawn", 0x4292A3D0u, typeid(OddballSpawnTile), {1.0f, 0.353f, 0.0f}},
    };
    for (const TypeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.preset->GetDisplayName(), row.name);
        EXPECT_EQ(row.preset->GetTypeId(), row.id);
        EXPECT_EQ(row.id, static_cast<uint32_t>(Hash::Fnv1a64(std::string_view(row.name))));
        EXPECT_EQ(row.id, TypeIdBy32BitArithmetic(row.name));
        EXPECT_TRUE(Tiles::IsRegistered(row.id));
        EXPECT_EQ(Tiles::PresetRegistry::presetNames.at(row.id), row.name);
        EXPECT_EQ(Tiles::PresetRegistry::presetColours.at(row.id), row.colour);
        // The two maps chain: id to C++ type, then that type to its layer factory.
        EXPECT_EQ(Tiles::PresetRegistry::presetTypes.at(row.id), row.type);
        EXPECT_TRUE(Tiles::PresetRegistry::layerFactories.contains(row.type));
    }
}

TEST(TileTypes, TheEmptyBrushAndNamesMetOnlyInFilesAreNotRegistered)
{
    EXPECT_FALSE(Tiles::IsRegistered(Tiles::EmptyTile().GetTypeId()));
    const uint32_t unknown = Tiles::NoteTypeName("Lava From A Newer Game");
    EXPECT_FALSE(Tiles::IsRegistered(unknown));
    EXPECT_EQ(Tiles::PresetRegistry::presetNames.at(unknown), "Lava From A Newer Game");
    // Meeting a registered name in a file changes nothing about it.
    EXPECT_EQ(Tiles::NoteTypeName("Collider"), ColliderId());
    EXPECT_TRUE(Tiles::IsRegistered(ColliderId()));
}

// The editor lists its tile types in this order; the registry's maps have none.
TEST(TileTypes, RegisteredIdsKeepTheirRegistrationOrder)
{
    Tiles::NoteTypeName("Only In A File");
    Tiles::RegisterTileTypes(); // a second registration keeps the first places
    const std::vector<uint32_t> expected{ColliderId(), PlatformId(), SpawnId(), OddballId()};
    EXPECT_EQ(Tiles::PresetRegistry::registrationOrder, expected);
}

TEST(TileTypes, UnregisteredIdsZeroAndHighBitStayUnregistered)
{
    // Negating these ids gives the ids themselves: only a flag can tell.
    for (const uint32_t id : {0u, 0x80000000u})
    {
        // The entry exists but holds false, so IsRegistered has to read the flag; testing for the
        // key's presence would answer true.
        Tiles::PresetRegistry::registeredIds[id] = false;
        EXPECT_FALSE(Tiles::IsRegistered(id)) << id;
        // Takes the entry out again because the registry outlives this test.
        Tiles::PresetRegistry::registeredIds.erase(id);
    }
}

// A cap depends on whether the cells left and right are occupied: both give inner, right alone
// gives the left end, left alone gives the right end, and neither also gives the right end. An
// occupant of another type counts, so 20 becomes a left end because of the unknown tile at 21.
TEST(TileTypes, PlatformCapStatesFollowTheRowNeighboursOfTheirLayer)
{
    // Row 5: a lone platform at 2; platforms at 10, 11, 12; a platform at 20
    // beside a tile of an unknown type at 21. Row 6 holds a collider above 2,
    // which is no row neighbour.
    const uint32_t unknown = Tiles::NoteTypeName("Mystery Block");
    Tiles::Tilemap map(MakeLevel({{2, 5, PlatformId()},
                                  {2, 6, ColliderId()},
                                  {10, 5, PlatformId()},
                                  {11, 5, PlatformId()},
                                  {12, 5, PlatformId()},
                                  {20, 5, PlatformId()},
                                  {21, 5, unknown}}));
    std::map<int32_t, int32_t> caps;
    for (std::vector<PlatformTile>* tiles : map.GetLayerTiles<PlatformTile>())
        for (const PlatformTile& tile : *tiles)
            caps[tile.cell.x] = tile.capState;
    const std::map<int32_t, int32_t> expected{{2, PlatformTile::kRightEnd},
                                              {10, PlatformTile::kLeftEnd},
                                              {11, PlatformTile::kInner},
                                              {12, PlatformTile::kRightEnd},
                                              {20, PlatformTile::kLeftEnd}};
    EXPECT_EQ(caps, expected);

    // Sheet cells are column, then row. Two of the caps sit in the first row, while the right end,
    // which also serves a lone platform, sits in the second.
    EXPECT_EQ(PlatformTile::SheetCellOf(PlatformTile::kInner), glm::ivec2(1, 0));
    EXPECT_EQ(PlatformTile::SheetCellOf(PlatformTile::kLeftEnd), glm::ivec2(0, 0));
    EXPECT_EQ(PlatformTile::SheetCellOf(PlatformTile::kRightEnd), glm::ivec2(2, 1));
}

// Both tiles share row 0, so a neighbour lookup that wrapped would find kMin to the right of kMax
// and make the latter a left end. Signed overflow is undefined in C++, so the step past either
// limit must not be computed at all.
TEST(TileTypes, PlatformsAtTheEndsOfTheIntRangeHaveNoNeighbourBeyond)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    Tiles::Tilemap map(MakeLevel({{kMin, 0, PlatformId()}, {kMax, 0, PlatformId()}}));
    for (std::vector<PlatformTile>* tiles : map.GetLayerTiles<PlatformTile>())
        for (const PlatformTile& tile : *tiles)
            EXPECT_EQ(tile.capState, PlatformTile::kRightEnd);
}

TEST(TileTypes, AColliderAtTheOriginOfDepthThreeIsABoxAtTheCellCentre)
{
    X::Space space;
    // The trailing 3 is the layer's depth; it comes back below as the transform's layer and is
    // separate from the collider's own layer, 2.
    Tiles::Tilemap map(MakeLevel({{0, 0, ColliderId()}}, 3));
    map.AddToSpace(space);
    const std::vector<std::vector<ColliderTile>*> layers = map.GetLayerTiles<ColliderTile>();
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0]->size(), 1u);
    const X::Entity entity = layers[0]->front().entity;
    ASSERT_TRUE(space.IsValid(entity));
    const CTransform& transform = space.GetComponent<CTransform>(entity);
    // Column 0 spans x 0 to 16 and so centres on 8. The grid's origin is at y -8, so row 0 centres
    // on 0.
    EXPECT_EQ(transform.GetPosition(), glm::vec2(8.0f, 0.0f));
    EXPECT_EQ(transform.GetScale(), glm::vec2(16.0f, 16.0f));
    EXPECT_EQ(transform.GetLayer(), 3.0f);
    ASSERT_TRUE(space.HasComponent<AABBCollider>(entity));
    const AABBCollider& box = space.GetComponent<AABBCollider>(entity);
    EXPECT_EQ(box.GetLayer(), 2u);
    EXPECT_EQ(box.GetHitRoles(), Collider::kHittable);
    EXPECT_EQ(box.GetWorldSize(TransformHandle::Make(space, entity)), glm::vec2(16.0f, 16.0f));
    EXPECT_EQ(box.GetCentre(TransformHandle::Make(space, entity)), glm::vec2(8.0f, 0.0f));
    EXPECT_EQ(space.GetComponent<CName>(entity).name, "ColliderTile {" + std::to_string(entity.index) + "}");
    const X::Entity layerEntity = space.GetComponent<CHierarchy>(entity).GetParent();
    EXPECT_EQ(space.GetComponent<CName>(layerEntity).name, "TileLayer {" + std::to_string(layerEntity.index) + "}");
}

TEST(TileTypes, SpawnTilesKeepTheCellsTopRightCornerAndMakeNoEntity)
{
    X::Space space;
    Tiles::Tilemap map(MakeLevel({{2, 1, SpawnId()}, {3, 1, OddballId()}}));
    map.AddToSpace(space);
    const auto spawns = map.GetLayerTiles<SpawnPointTile>();
    ASSERT_EQ(spawns.size(), 1u);
    ASSERT_EQ(spawns[0]->size(), 1u);
    // Across, (2 + 1) * 16 = 48. Rows are 360 / 23 = 15.652174 apart although a tile is 16 high,
    // so row 1 centres on 15.652174 and half a tile more gives its top edge, 23.652174.
    EXPECT_FLOAT_EQ(spawns[0]->front().point.x, 48.0f);
    EXPECT_FLOAT_EQ(spawns[0]->front().point.y, 23.652174f);
    const auto oddballs = map.GetLayerTiles<OddballSpawnTile>();
    ASSERT_EQ(oddballs.size(), 1u);
    EXPECT_FLOAT_EQ(oddballs[0]->front().point.x, 64.0f);
    // The map and its two layers; spawn tiles add nothing.
    size_t entities = 0;
    // Counts named entities, so one made without a CName would go unseen.
    X::Internal::Query<CName>::ForEach(space, [&](X::Entity, CName&) { ++entities; });
    EXPECT_EQ(entities, 3u);
}
} // namespace
