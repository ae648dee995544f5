// The broad phase leaves out only pairs that would do nothing: an arena run
// with it and without it hears the same events in the same order and ends with
// the same positions and velocities. The arena is large enough for its tiles
// to go on the grid, and bodies land, slide and are pushed into neighbours.
//
// Nothing tracks contacts here: the admission test starts from a random
// direction, and on shapes that only touch its answer depends on the draw, so
// two runs that draw a different number of times may admit different pairs.

#include "Engine/Physics/PhysicsFixture.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Physics/CFriction.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace PhysicsTest;

namespace
{
struct Outcome
{
    std::vector<std::string> events;
    std::vector<glm::vec2> positions;
    std::vector<glm::vec2> velocities;
};

std::vector<std::string>* g_events = nullptr;

void Record(X::Entity* self, const Physics::CollisionInfo& info)
{
    const glm::vec2 n = info.GetContact().GetNormal();
    g_events->push_back(std::to_string(self->index) + " hit " + std::to_string(info.entity.index) + " n " +
                        std::to_string(std::lround(n.x * 100)) + "," + std::to_string(std::lround(n.y * 100)));
}

Outcome Simulate(bool broadPhase)
{
    std::srand(99);
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    world.SetBroadPhaseEnabled(broadPhase);
    Outcome run;
    g_events = &run.events;
    // A floor, two walls and a staircase: more tiles than a group walks whole.
    for (int column = 0; column < 30; ++column)
        MakeBox(space, {column * 16.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
    for (int row = 1; row < 8; ++row)
    {
        MakeBox(space, {0.0f, row * 16.0f}, {16.0f, 16.0f}, 2, 2);
        MakeBox(space, {29 * 16.0f, row * 16.0f}, {16.0f, 16.0f}, 2, 2);
        MakeBox(space, {(8 + row) * 16.0f, row * 16.0f}, {16.0f, 16.0f}, 2, 2);
    }
    std::vector<X::Entity> ids(256);
    std::vector<X::Entity> bodies;
    // Enough players for their group to go on a grid too, so pushed players
    // are found through the cells of their new place.
    for (int i = 0; i < 30; ++i)
    {
        const X::Entity player = MakeBox(space, {30.0f + (i % 15) * 28.0f, 60.0f + (i / 15) * 40.0f + (i % 3) * 10.0f},
                                         {12.0f, 14.0f}, 4, 6);
        space.AddComponent<CPhysics>(player, glm::vec2((i % 2 == 0 ? 1.0f : -1.0f) * 150.0f, 0.0f));
        space.AddComponent<CGravity>(player);
        space.AddComponent<CFriction>(player, CFriction{1.0f});
        ids[player.index] = player;
        space.GetComponent<AABBCollider>(player).GetHitEvent().Subscribe<X::Entity>(&ids[player.index], &Record);
        bodies.push_back(player);
    }
    for (int i = 0; i < 6; ++i)
    {
        const X::Entity sword = MakeOrientedBox(space, {60.0f + i * 60.0f, 40.0f}, {14.0f, 4.0f}, 30.0f * i, 8, 6);
        OBBCollider& blade = space.GetComponent<OBBCollider>(sword);
        blade.SetTrigger(true);
        space.AddComponent<CPhysics>(sword, glm::vec2(i % 2 == 0 ? 300.0f : -300.0f, 20.0f), 360.0f);
        ids[sword.index] = sword;
        space.GetComponent<OBBCollider>(sword).GetTriggerHitEvent().Subscribe<X::Entity>(&ids[sword.index], &Record);
        bodies.push_back(sword);
    }
    for (int frame = 0; frame < 90; ++frame)
        world.Step(space, frame % 3 == 0 ? kStep : kStep * 0.5f);
    for (X::Entity body : bodies)
    {
        run.positions.push_back(PositionOf(space, body));
        run.velocities.push_back(space.GetComponent<CPhysics>(body).velocity);
    }
    g_events = nullptr;
    return run;
}

TEST(BroadPhase, LeavesOutOnlyPairsThatWouldDoNothing)
{
    const Outcome plain = Simulate(false);
    const Outcome culled = Simulate(true);
    ASSERT_GT(plain.events.size(), 50u) << "the arena must see contacts to compare";
    EXPECT_EQ(culled.events, plain.events);
    ASSERT_EQ(culled.positions.size(), plain.positions.size());
    for (size_t i = 0; i < plain.positions.size(); ++i)
    {
        EXPECT_TRUE(Near(culled.positions[i], plain.positions[i], 1e-3f)) << "body " << i;
        EXPECT_TRUE(Near(culled.velocities[i], plain.velocities[i], 1e-3f)) << "body " << i;
    }
}

// A body pushed by one tile far out of the grid cells it started in is found
// by a later tile through the cells of its new place. Inert colliders far away
// put either the players or the tiles on a grid: a gridded tile must learn
// that the pushed player now stands near it.
enum class Gridded
{
    kPlayers,
    kTiles
};

// With the player's kind made first, the player visits before the tiles: the
// first tile's push moves it onto the second within its own visit, which must
// then meet the second there.
enum class Visits
{
    kTilesFirst,
    kPlayerFirst
};

Outcome PushIntoAnotherCell(bool broadPhase, Gridded gridded, Visits visits = Visits::kTilesFirst)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    world.SetBroadPhaseEnabled(broadPhase);
    Outcome run;
    g_events = &run.events;
    const auto makePlayer = [&space]
    {
        const X::Entity made = MakeBox(space, {0.0f, 8.0f}, {64.0f, 64.0f}, 4, 6);
        space.AddComponent<CPhysics>(made);
        return made;
    };
    // Its body first, so that its kind of entity comes before the tiles' kind.
    const auto makePlayerBeforeTiles = [&space]
    {
        const X::Entity made = MakeEntity(space, {0.0f, 8.0f}, {64.0f, 64.0f});
        space.AddComponent<CPhysics>(made);
        AddBox(space, made, 4, 6);
        return made;
    };
    const X::Entity first = visits == Visits::kPlayerFirst ? makePlayerBeforeTiles() : X::Entity{};
    MakeBox(space, {0.0f, 0.0f}, {64.0f, 64.0f}, 2, 2);
    MakeBox(space, {0.0f, 120.0f}, {64.0f, 64.0f}, 2, 2);
    for (int i = 0; i < 30; ++i)
    {
        if (gridded == Gridded::kTiles)
        {
            MakeBox(space, {1000.0f + i * 20.0f, -500.0f}, {16.0f, 16.0f}, 2, 2);
            continue;
        }
        const X::Entity idle = MakeBox(space, {-1000.0f - i * 20.0f, 500.0f}, {12.0f, 14.0f}, 4, 6);
        space.AddComponent<CPhysics>(idle);
    }
    X::Entity id;
    const X::Entity player = visits == Visits::kPlayerFirst ? first : makePlayer();
    id = player;
    space.GetComponent<AABBCollider>(player).GetHitEvent().Subscribe<X::Entity>(&id, &Record);
    StepOnce(world, space);
    run.positions.push_back(PositionOf(space, player));
    g_events = nullptr;
    return run;
}

TEST(BroadPhase, FindsAPushedColliderWhereItWasPushedTo)
{
    for (Visits visits : {Visits::kTilesFirst, Visits::kPlayerFirst})
    {
        for (Gridded gridded : {Gridded::kPlayers, Gridded::kTiles})
        {
            SCOPED_TRACE(gridded == Gridded::kPlayers ? "players on a grid" : "tiles on a grid");
            SCOPED_TRACE(visits == Visits::kPlayerFirst ? "the player visits first" : "the tiles visit first");
            const Outcome plain = PushIntoAnotherCell(false, gridded, visits);
            const Outcome culled = PushIntoAnotherCell(true, gridded, visits);
            // Pushed up out of the first tile, then down out of the second.
            ASSERT_GE(plain.events.size(), 2u);
            EXPECT_EQ(culled.events, plain.events);
            EXPECT_TRUE(Near(culled.positions[0], plain.positions[0]));
        }
    }
}

// The broad phase keeps its groups, its map of entities and the colliders
// that mark the tiles' grid while the same colliders stand in the same order,
// and a tile's item while the store has not handed its row out for writing.
// Whatever changes either between steps must be seen by the next one, however
// the change reaches the store. The
// listener is an attack box over a level of tiles (enough for a grid, whose
// tiles visit only where a collider marked them near); it hears nothing until
// the change, then one tile twice: once from its own visit and once from the
// tile's, which happens only if the attack box marked that tile.
struct ColliderChange
{
    const char* what;
    bool attackAccepts; // whether the attack box's mask takes the tiles' layer from the start
    // Returns the tile the attack box should now hear.
    std::function<X::Entity(X::Space&, X::Entity attack, const std::vector<X::Entity>& tiles)> change;
};

class ColliderChangeTest : public testing::TestWithParam<ColliderChange>
{
};

X::Entity MakeTileThatAccepts(X::Space& space, glm::vec2 position)
{
    const X::Entity tile = MakeBox(space, position, {16.0f, 16.0f}, 2, 2);
    // Layer 32 is not in the tiles' default mask.
    space.GetComponent<AABBCollider>(tile).AddToMask(32);
    return tile;
}

// Enough tiles for a grid, in a row along y = 0.
std::vector<X::Entity> MakeFloorThatAccepts(X::Space& space)
{
    std::vector<X::Entity> tiles;
    for (int column = 0; column < 40; ++column)
        tiles.push_back(MakeTileThatAccepts(space, {column * 16.0f, 0.0f}));
    return tiles;
}

TEST_P(ColliderChangeTest, IsSeenByTheNextStep)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const std::vector<X::Entity> tiles = MakeFloorThatAccepts(space);
    const X::Entity attack = MakeBox(space, {GetParam().attackAccepts ? 100.0f : 0.0f, 30.0f}, {8.0f, 8.0f}, 32, 4);
    space.GetComponent<AABBCollider>(attack).SetTrigger(true);
    if (GetParam().attackAccepts)
        space.GetComponent<AABBCollider>(attack).AddToMask(2);
    std::vector<uint32_t> heard;
    space.GetComponent<AABBCollider>(attack).GetHitEvent().Subscribe([&heard](void*, const Physics::CollisionInfo& info)
                                                                     { heard.push_back(info.entity.index); });
    for (int i = 0; i < 3; ++i)
        StepOnce(world, space);
    ASSERT_TRUE(heard.empty());

    const X::Entity expected = GetParam().change(space, attack, tiles);
    StepOnce(world, space);
    EXPECT_EQ(heard, std::vector<uint32_t>({expected.index, expected.index}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColliderChangeTest,
    testing::Values(ColliderChange{"maskOpened", false,
                                   [](X::Space& s, X::Entity attack, const std::vector<X::Entity>& tiles)
                                   {
                                       s.GetComponent<CTransform>(attack).SetPosition({0.0f, 10.0f});
                                       s.GetComponent<AABBCollider>(attack).AddToMask(2);
                                       return tiles[0];
                                   }},
                    ColliderChange{"tileAdded", true,
                                   [](X::Space& s, X::Entity, const std::vector<X::Entity>&) {
                                       return MakeTileThatAccepts(s, {100.0f, 40.0f});
                                   }},
                    ColliderChange{"moved", true,
                                   [](X::Space& s, X::Entity attack, const std::vector<X::Entity>& tiles)
                                   {
                                       s.GetComponent<CTransform>(attack).SetPosition({192.0f, 10.0f});
                                       return tiles[12];
                                   }},
                    ColliderChange{"tileMovedByAWalk", true,
                                   [](X::Space& s, X::Entity, const std::vector<X::Entity>& tiles)
                                   {
                                       const X::Entity tile = tiles[6];
                                       X::Internal::Query<CTransform, AABBCollider>::ForEach(
                                           s,
                                           [tile](X::Entity e, CTransform& transform, AABBCollider&)
                                           {
                                               if (e == tile)
                                                   transform.SetY(24.0f);
                                           });
                                       return tile;
                                   }},
                    ColliderChange{"tileScaledThroughAHandle", true,
                                   [](X::Space& s, X::Entity, const std::vector<X::Entity>& tiles)
                                   {
                                       TransformHandle::Make(s, tiles[6]).SetWorldScale({16.0f, 56.0f});
                                       return tiles[6];
                                   }},
                    ColliderChange{"tileColliderReplaced", true,
                                   [](X::Space& s, X::Entity, const std::vector<X::Entity>& tiles)
                                   {
                                       AddBox(s, tiles[6], 2, 2, {16.0f, 60.0f}).AddToMask(32);
                                       return tiles[6];
                                   }},
                    ColliderChange{"tileReplacedByANewOne", true,
                                   [](X::Space& s, X::Entity, const std::vector<X::Entity>& tiles)
                                   {
                                       // As many tiles as before: the last moves into the hole.
                                       s.DestroyEntity(tiles[20]);
                                       s.DestroyPendingEntities();
                                       return MakeTileThatAccepts(s, {100.0f, 40.0f});
                                   }}),
    [](const testing::TestParamInfo<ColliderChange>& info) { return std::string(info.param.what); });

// A listener may change the other side's collider through the record it is
// handed, with no store call of its own: a probe that touches a tile moves the
// tile's collider under the attack box. The attack box hears nothing in that
// step (its visit takes the tiles' bounds from the step's start) and the tile
// twice in the next.
TEST(ColliderChangeByAListener, IsSeenByTheNextStep)
{
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const std::vector<X::Entity> tiles = MakeFloorThatAccepts(space);
    const auto listeningBox = [&space](glm::vec2 position)
    {
        const X::Entity box = MakeBox(space, position, {8.0f, 8.0f}, 32, 4);
        space.GetComponent<AABBCollider>(box).SetTrigger(true);
        space.GetComponent<AABBCollider>(box).AddToMask(2);
        return box;
    };
    const X::Entity attack = listeningBox({100.0f, 30.0f});
    const X::Entity probe = listeningBox({480.0f, 30.0f});
    std::vector<uint32_t> heard;
    space.GetComponent<AABBCollider>(attack).GetHitEvent().Subscribe([&heard](void*, const Physics::CollisionInfo& info)
                                                                     { heard.push_back(info.entity.index); });
    int probeHits = 0;
    space.GetComponent<AABBCollider>(probe).GetHitEvent().Subscribe(
        [&probeHits](void*, const Physics::CollisionInfo& info)
        {
            // Tile 30 stands at x = 480: its collider goes to (100, 30).
            if (probeHits++ == 0)
                info.collider->SetOffset({-380.0f, 30.0f});
        });
    for (int i = 0; i < 3; ++i)
        StepOnce(world, space);
    ASSERT_EQ(probeHits, 0);

    space.GetComponent<CTransform>(probe).SetPosition({480.0f, 10.0f});
    StepOnce(world, space);
    ASSERT_EQ(probeHits, 1);
    EXPECT_TRUE(heard.empty());
    StepOnce(world, space);
    EXPECT_EQ(heard, std::vector<uint32_t>({tiles[30].index, tiles[30].index}));
}
} // namespace
