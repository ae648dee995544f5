// Collision scenarios on small scenes, each with a fixed rand seed: who hears
// what and in which order, who moves, tracked pairs from admission to their
// end, and listeners that change the scene in the middle of the step.

#include "Engine/Physics/PhysicsFixture.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/Physics/CColliderCollection.h"

#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace PhysicsTest;
using testing::ElementsAre;

namespace
{
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Subscribes to all five events of `collider`, logging "<who> <event>".
void Listen(Collider& collider, const char* who)
{
    const auto hit = [who](const char* name)
    {
        return [who, name](void*, const Physics::CollisionInfo& info)
        { Log().push_back(std::string(who) + " " + name + " other " + std::to_string(info.entity.index)); };
    };
    collider.GetSolidHitEvent().Subscribe(hit("solid"));
    collider.GetTriggerHitEvent().Subscribe(hit("trigger"));
    collider.GetHitEvent().Subscribe(hit("hit"));
    collider.GetHitEndedEvent().Subscribe([who](void*) { Log().push_back(std::string(who) + " ended"); });
    collider.GetTriggerHitEndedEvent().Subscribe([who](void*)
                                                 { Log().push_back(std::string(who) + " trigger ended"); });
}

class CollisionTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        std::srand(42);
        Log().clear();
    }

    void Frames(int count, float dt = kStep)
    {
        for (int i = 0; i < count; ++i)
            world.Step(space, dt);
    }

    X::Space space;
    PhysicsWorld world{kStep, kCap};
};

TEST_F(CollisionTest, APlayerLandsOnATile)
{
    const X::Entity tile = MakeBox(space, {0.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
    const X::Entity player = MakeBox(space, {0.0f, 30.0f}, {16.0f, 16.0f}, 4, 6);
    AABBCollider& body = space.GetComponent<AABBCollider>(player);
    body.SetTrackContacts(true);
    space.AddComponent<CPhysics>(player);
    space.AddComponent<CGravity>(player);
    Listen(space.GetComponent<AABBCollider>(player), "player");
    Listen(space.GetComponent<AABBCollider>(tile), "tile");
    glm::vec2 normal(0.0f);
    space.GetComponent<AABBCollider>(player).GetHitEvent().Subscribe([&](void*, const Physics::CollisionInfo& info)
                                                                     { normal = info.GetContact().GetNormal(); });

    for (int i = 0; i < 30 && !space.GetComponent<CPhysics>(player).IsGrounded(); ++i)
        Frames(1);
    const CPhysics& physics = space.GetComponent<CPhysics>(player);
    ASSERT_TRUE(physics.IsGrounded());
    EXPECT_EQ(physics.velocity.y, 0.0f);
    EXPECT_NEAR(PositionOf(space, player).y, 16.0f, 1e-3f);
    EXPECT_TRUE(Near(normal, {0.0f, 1.0f}));
    ASSERT_GE(Log().size(), 2u);
    EXPECT_EQ(Log()[0], "player solid other 0");
    EXPECT_EQ(Log()[1], "player hit other 0");
    for (const std::string& line : Log())
        EXPECT_EQ(line.rfind("tile", 0), std::string::npos) << line;
}

struct WhoHearsCase
{
    const char* name;
    uint64_t layerA, rolesA;
    bool triggerA;
    uint64_t layerB, rolesB;
    bool triggerB;
    std::vector<std::string> heard; // in order, per step
    bool moved;                     // A (the only body) was pushed out
};

class WhoHearsTest : public testing::TestWithParam<WhoHearsCase>
{
};

TEST_P(WhoHearsTest, LayersMasksRolesAndTriggersDecide)
{
    const WhoHearsCase& c = GetParam();
    std::srand(7);
    Log().clear();
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const X::Entity a = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, c.layerA, c.rolesA);
    const X::Entity b = MakeBox(space, {1.5f, 0.0f}, {2.0f, 2.0f}, c.layerB, c.rolesB);
    space.AddComponent<CPhysics>(a);
    space.GetComponent<AABBCollider>(a).SetTrigger(c.triggerA);
    space.GetComponent<AABBCollider>(b).SetTrigger(c.triggerB);
    Listen(space.GetComponent<AABBCollider>(a), "A");
    Listen(space.GetComponent<AABBCollider>(b), "B");
    StepOnce(world, space);
    EXPECT_EQ(Log(), c.heard);
    EXPECT_EQ(PositionOf(space, a).x != 0.0f, c.moved);
    EXPECT_EQ(PositionOf(space, b), glm::vec2(1.5f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Cases, WhoHearsTest,
                         testing::Values(
                             // A player body against a tile: the body hears, the tile does not; the
                             // second visit finds them touching at depth 0 and hears again.
                             WhoHearsCase{"BodyOnTile",
                                          4,
                                          6,
                                          false,
                                          2,
                                          2,
                                          false,
                                          {"A solid other 1", "A hit other 1", "A solid other 1", "A hit other 1"},
                                          true},
                             // Layer 4 (mask 155) and layer 32 (mask 57) never meet.
                             WhoHearsCase{"LayersApart", 4, 6, false, 32, 6, false, {}, false},
                             // A hitter trigger hears trigger then hit, twice (both orders); nobody moves.
                             WhoHearsCase{"TriggerHitter",
                                          8,
                                          4,
                                          true,
                                          2,
                                          2,
                                          false,
                                          {"A trigger other 1", "A hit other 1", "A trigger other 1", "A hit other 1"},
                                          false},
                             // Hittable meets hittable: nobody hears, but solid ones are still pushed apart.
                             WhoHearsCase{"NoHitter", 4, 2, false, 2, 2, false, {}, true},
                             // Both hit and are hittable: each hears the other on each visit.
                             WhoHearsCase{"BothWays",
                                          4,
                                          6,
                                          false,
                                          8,
                                          6,
                                          false,
                                          // The unbodied B is met first (its archetype is older): B against A,
                                          // then A against B after the push, touching at depth 0.
                                          {"A solid other 1", "A hit other 1", "B solid other 0", "B hit other 0",
                                           "B solid other 0", "B hit other 0", "A solid other 1", "A hit other 1"},
                                          true}),
                         [](const testing::TestParamInfo<WhoHearsCase>& info) { return std::string(info.param.name); });

// An entity mirrored upside down (a negative y scale, as a player whose gravity
// is flipped) must behave exactly as its upright twin: same landing, same
// grounding, same contact normal, same push out of an overlap.
TEST_F(CollisionTest, AMirroredBoxCollidesGroundsAndResolvesAsItsUprightTwin)
{
    struct Outcome
    {
        bool grounded;
        glm::vec2 position, normal, pushedA, pushedB;
        int hits;
    };
    const auto run = [](float ySign)
    {
        X::Space space;
        PhysicsWorld world{kStep, kCap};
        Outcome outcome{};
        MakeBox(space, {0.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
        const X::Entity player = MakeEntity(space, {0.0f, 30.0f}, {65.0f, 65.0f * ySign});
        AABBCollider& body = AddBox(space, player, 4, 6, {10.0f, 16.0f});
        body.SetTrackContacts(true);
        body.GetHitEvent().Subscribe(
            [&](void*, const Physics::CollisionInfo& info)
            {
                outcome.normal = info.GetContact().GetNormal();
                ++outcome.hits;
            });
        space.AddComponent<CPhysics>(player);
        space.AddComponent<CGravity>(player);
        for (int i = 0; i < 30 && !space.GetComponent<CPhysics>(player).IsGrounded(); ++i)
            world.Step(space, kStep);
        outcome.grounded = space.GetComponent<CPhysics>(player).IsGrounded();
        outcome.position = PositionOf(space, player);

        const X::Entity a = MakeEntity(space, {100.0f, 0.0f}, {10.0f, 10.0f * ySign});
        AddBox(space, a, 8, 6);
        const X::Entity b = MakeBox(space, {106.0f, 0.0f}, {10.0f, 10.0f}, 8, 6);
        space.AddComponent<CPhysics>(a, glm::vec2(0.0f, 5.0f));
        space.AddComponent<CPhysics>(b, glm::vec2(0.0f, -5.0f));
        StepOnce(world, space);
        outcome.pushedA = PositionOf(space, a);
        outcome.pushedB = PositionOf(space, b);
        return outcome;
    };
    const Outcome upright = run(1.0f);
    const Outcome mirrored = run(-1.0f);
    ASSERT_TRUE(upright.grounded);
    EXPECT_NEAR(upright.position.y, 16.0f, 1e-3f);
    EXPECT_TRUE(mirrored.grounded);
    EXPECT_TRUE(Near(mirrored.position, upright.position));
    EXPECT_TRUE(Near(mirrored.normal, upright.normal));
    EXPECT_TRUE(Near(mirrored.normal, {0.0f, 1.0f}));
    EXPECT_EQ(mirrored.hits, upright.hits);
    EXPECT_TRUE(Near(upright.pushedA, {98.0f, upright.pushedA.y}));
    EXPECT_TRUE(Near(mirrored.pushedA, upright.pushedA));
    EXPECT_TRUE(Near(mirrored.pushedB, upright.pushedB));
}

TEST_F(CollisionTest, TwoBodiesOverlappingByFourAreEachMovedTwo)
{
    // Layer 8 accepts itself; the bodies drift apart along y, which keeps x
    // the axis of least overlap.
    const X::Entity a = MakeBox(space, {0.0f, 0.0f}, {10.0f, 10.0f}, 8, 6);
    const X::Entity b = MakeBox(space, {6.0f, 0.0f}, {10.0f, 10.0f}, 8, 6);
    space.AddComponent<CPhysics>(a, glm::vec2(0.0f, 5.0f));
    space.AddComponent<CPhysics>(b, glm::vec2(0.0f, -5.0f));
    StepOnce(world, space);
    EXPECT_NEAR(PositionOf(space, a).x, -2.0f, 1e-4f);
    EXPECT_NEAR(PositionOf(space, b).x, 8.0f, 1e-4f);
    EXPECT_EQ(space.GetComponent<CPhysics>(a).velocity, glm::vec2(0.0f, 5.0f));
    EXPECT_EQ(space.GetComponent<CPhysics>(b).velocity, glm::vec2(0.0f, -5.0f));
}

TEST_F(CollisionTest, CollidersOfOneEntityNeverMeet)
{
    const X::Entity player = MakeBox(space, {0.0f, 0.0f}, {16.0f, 16.0f}, 32, 6);
    CColliderCollection& collection = space.AddComponent<CColliderCollection>(player);
    collection.Add("Slash HurtBox",
                   ColliderVariant(std::in_place_type<AABBCollider>, Handle(space, player), 32, 4, glm::vec2(8, 8)));
    Listen(space.GetComponent<AABBCollider>(player), "body");
    Listen(*space.GetComponent<CColliderCollection>(player).Find("Slash HurtBox"), "slash");
    Frames(3);
    EXPECT_TRUE(Log().empty());
}

TEST_F(CollisionTest, AnAttackBoxHearsAnotherPlayersHitboxTwicePerStep)
{
    const auto makePlayer = [&](glm::vec2 position)
    {
        const X::Entity entity = MakeEntity(space, position, {16.0f, 16.0f});
        CColliderCollection& collection = space.AddComponent<CColliderCollection>(entity);
        ColliderVariant hitbox(std::in_place_type<AABBCollider>, Handle(space, entity), 32, 2);
        std::get<AABBCollider>(hitbox).SetTrigger(true);
        std::get<AABBCollider>(hitbox).SetTag(2);
        collection.Add("Hitbox", hitbox);
        ColliderVariant slash(std::in_place_type<AABBCollider>, Handle(space, entity), 32, 4, glm::vec2(12, 8),
                              glm::vec2(10, 0));
        std::get<AABBCollider>(slash).SetTrigger(true);
        std::get<AABBCollider>(slash).SetTag(4);
        collection.Add("Slash HurtBox", slash);
        return entity;
    };
    const X::Entity attacker = makePlayer({0.0f, 0.0f});
    const X::Entity victim = makePlayer({20.0f, 0.0f});
    Listen(*space.GetComponent<CColliderCollection>(attacker).Find("Slash HurtBox"), "slash");
    Listen(*space.GetComponent<CColliderCollection>(victim).Find("Hitbox"), "hitbox");
    StepOnce(world, space);
    EXPECT_THAT(
        Log(), ElementsAre("slash trigger other 1", "slash hit other 1", "slash trigger other 1", "slash hit other 1"));
    EXPECT_TRUE(Near(PositionOf(space, victim), {20.0f, 0.0f}));
}

TEST_F(CollisionTest, AFastBodyIsCaughtThroughItsSweptHull)
{
    // At 60 frames per second the body crosses a thin wall in one step; the
    // tracked pair catches it on the call that finds it inside.
    const X::Entity wall = MakeBox(space, {5.0f, 0.0f}, {0.5f, 8.0f}, 2, 2);
    const X::Entity mover = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 4, 6);
    space.GetComponent<AABBCollider>(mover).SetTrackContacts(true);
    space.AddComponent<CPhysics>(mover, glm::vec2(270.0f, 0.0f));
    Listen(space.GetComponent<AABBCollider>(mover), "mover");
    // Two calls without a step; the third steps (the detection sees the body
    // at its start, clear of the wall) and moves it half way, into the wall.
    world.Step(space, kStep * 0.5f);
    world.Step(space, kStep * 0.5f);
    ASSERT_TRUE(Log().empty());
    world.Step(space, kStep * 0.5f);
    EXPECT_TRUE(world.GetTrackedPairs().empty());
    ASSERT_THAT(Log(), ElementsAre("mover solid other 0", "mover hit other 0"));
    // Pushed back out of the wall's left face, its motion along x stopped.
    EXPECT_NEAR(PositionOf(space, mover).x, 5.0f - 0.25f - 1.0f, 1e-3f);
    EXPECT_EQ(space.GetComponent<CPhysics>(mover).velocity, glm::vec2(0.0f));
    (void)wall;
}

TEST_F(CollisionTest, HitEndedFiresOnceAtTheEndOfTheFirstStepWithoutAHit)
{
    const X::Entity a = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 8, 4);
    space.GetComponent<AABBCollider>(a).SetTrigger(true);
    MakeBox(space, {1.0f, 0.0f}, {2.0f, 2.0f}, 2, 2);
    Listen(space.GetComponent<AABBCollider>(a), "sword");
    StepOnce(world, space);
    Log().clear();
    space.GetComponent<CTransform>(a).SetX(-10.0f);
    StepOnce(world, space);
    StepOnce(world, space);
    EXPECT_THAT(Log(), ElementsAre("sword trigger ended"));
}

// The detection looks for hit marks only in rows the store handed out since
// its last look, so the hitter's own row must count as handed out when only
// the detection touched it: the wall leaves, the sword stays where it is.
TEST_F(CollisionTest, HitEndedFiresWhenTheOtherSideLeavesAfterHitsInARow)
{
    const X::Entity a = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 8, 4);
    space.GetComponent<AABBCollider>(a).SetTrigger(true);
    const X::Entity wall = MakeBox(space, {1.0f, 0.0f}, {2.0f, 2.0f}, 2, 2);
    Listen(space.GetComponent<AABBCollider>(a), "sword");
    for (int i = 0; i < 3; ++i)
        StepOnce(world, space);
    Log().clear();
    space.GetComponent<CTransform>(wall).SetX(20.0f);
    for (int i = 0; i < 3; ++i)
        StepOnce(world, space);
    EXPECT_THAT(Log(), ElementsAre("sword trigger ended"));
}

// A collider copied while it is hit carries the mark into a new row: the copy,
// away from the wall, hears its hits end; the original, still on it, does not.
TEST_F(CollisionTest, HitEndedFiresForACopyOfAHitCollider)
{
    const X::Entity a = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 8, 4);
    space.GetComponent<AABBCollider>(a).SetTrigger(true);
    MakeBox(space, {1.0f, 0.0f}, {2.0f, 2.0f}, 2, 2);
    StepOnce(world, space);
    const X::Entity copy = MakeEntity(space, {40.0f, 0.0f}, {2.0f, 2.0f});
    AABBCollider& copied = space.AddComponent<AABBCollider>(copy, space.GetComponent<AABBCollider>(a));
    Listen(copied, "copy");
    Listen(space.GetComponent<AABBCollider>(a), "sword");
    Log().clear();
    StepOnce(world, space);
    StepOnce(world, space);
    // Two boxes are visited in both orders, so the sword hears each hit twice.
    const std::vector<std::string> hit = {"sword trigger other 1", "sword hit other 1", "sword trigger other 1",
                                          "sword hit other 1"};
    std::vector<std::string> expected(hit);
    expected.push_back("copy trigger ended");
    expected.insert(expected.end(), hit.begin(), hit.end());
    EXPECT_EQ(Log(), expected);
}

TEST_F(CollisionTest, ADisabledColliderIsNeverReportedButCanBeTracked)
{
    const X::Entity mover = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 4, 6);
    space.GetComponent<AABBCollider>(mover).SetTrackContacts(true);
    space.AddComponent<CPhysics>(mover);
    const X::Entity wall = MakeBox(space, {1.0f, 0.0f}, {2.0f, 2.0f}, 2, 2);
    space.GetComponent<AABBCollider>(wall).SetEnabled(false);
    Listen(space.GetComponent<AABBCollider>(mover), "mover");
    StepOnce(world, space);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(world.GetTrackedPairs().size(), 1u);
    EXPECT_TRUE(Near(PositionOf(space, mover), {0.0f, 0.0f}));
}

// A pair's copies call the listeners their colliders had when it was recorded;
// an entity on its way out (destroyed, or queued for the end of the frame) may
// have taken what listens with it, so its pairs end without a word.
TEST_F(CollisionTest, APairWhoseEntityDiesOrIsOnItsWayOutIsDroppedQuietly)
{
    struct Case
    {
        const char* name;
        bool destroyMover; // else the wall
        bool flush;        // destroy now rather than at the end of the frame
    };
    for (const Case& c : {Case{"wall destroyed", false, true}, Case{"wall queued", false, false},
                          Case{"mover queued", true, false}})
    {
        SCOPED_TRACE(c.name);
        X::Space space;
        PhysicsWorld world{kStep, kCap};
        Log().clear();
        const X::Entity mover = MakeBox(space, {0.0f, 0.0f}, {2.0f, 2.0f}, 4, 6);
        space.GetComponent<AABBCollider>(mover).SetTrackContacts(true);
        space.AddComponent<CPhysics>(mover, glm::vec2(300.0f, 0.0f));
        const X::Entity wall = MakeBox(space, {5.0f, 0.0f}, {0.5f, 8.0f}, 2, 2);
        Listen(space.GetComponent<AABBCollider>(mover), "mover");
        for (int i = 0; i < 2; ++i)
            world.Step(space, kStep);
        ASSERT_EQ(world.GetTrackedPairs().size(), 1u);
        space.DestroyEntity(c.destroyMover ? mover : wall);
        if (c.flush)
            space.DestroyPendingEntities();
        if (space.IsValid(mover))
            space.GetComponent<CTransform>(mover).SetX(5.0f);
        world.Step(space, 0.0f);
        EXPECT_TRUE(world.GetTrackedPairs().empty());
        EXPECT_TRUE(Log().empty());
    }
}

// Three tracked pairs; the re-test confirms the first two. Only the third may
// stay, whatever the erasure does to the indices of the ones after it.
TEST_F(CollisionTest, ConfirmedPairsAreErasedWithoutShiftingTheMarks)
{
    std::vector<X::Entity> movers;
    for (int i = 0; i < 3; ++i)
    {
        const float y = 20.0f * static_cast<float>(i);
        const X::Entity mover = MakeBox(space, {0.0f, y}, {2.0f, 2.0f}, 4, 6);
        space.GetComponent<AABBCollider>(mover).SetTrackContacts(true);
        space.AddComponent<CPhysics>(mover, glm::vec2(300.0f, 0.0f));
        MakeBox(space, {5.0f, y}, {0.5f, 4.0f}, 2, 2);
        movers.push_back(mover);
    }
    Frames(2);
    ASSERT_EQ(world.GetTrackedPairs().size(), 3u);
    space.GetComponent<CTransform>(movers[0]).SetX(5.0f);
    space.GetComponent<CTransform>(movers[1]).SetX(5.0f);
    world.Step(space, 0.0f);
    ASSERT_EQ(world.GetTrackedPairs().size(), 1u);
    const PhysicsWorld::TrackedPair& left = world.GetTrackedPairs()[0];
    EXPECT_TRUE(left.entityA == movers[2] || left.entityB == movers[2]);
}

// A listener kills the player it hit in the middle of the step: it removes a
// component of the player's own entity (which moves the collider that is
// raising the event) and destroys the other entity.
TEST_F(CollisionTest, ListenersMayRemoveComponentsAndDestroyEntitiesDuringTheStep)
{
    const X::Entity tile = MakeBox(space, {0.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
    X::Entity players[2];
    for (int i = 0; i < 2; ++i)
    {
        players[i] = MakeBox(space, {40.0f * static_cast<float>(i), 15.0f}, {16.0f, 16.0f}, 4, 6);
        space.AddComponent<CPhysics>(players[i]);
        space.AddComponent<CName>(players[i], "player");
    }
    MakeBox(space, {40.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
    int calls = 0;
    AABBCollider& first = space.GetComponent<AABBCollider>(players[0]);
    first.GetHitEvent().Subscribe<Collider>(&first,
                                            [](Collider* self, const Physics::CollisionInfo& info)
                                            {
                                                (void)self;
                                                info.space->RemoveComponent<CName>(X::Entity{1, 0});
                                                info.space->DestroyEntity(info.entity);
                                            });
    space.GetComponent<AABBCollider>(players[0])
        .GetSolidHitEvent()
        .Subscribe([&](void*, const Physics::CollisionInfo&) { ++calls; });
    StepOnce(world, space);
    EXPECT_GE(calls, 1);
    // The removal took effect at the step's end; destruction waits for the flush.
    EXPECT_FALSE(space.HasComponent<CName>(players[0]));
    EXPECT_TRUE(space.IsValid(tile));
    EXPECT_TRUE(space.GetComponent<CPhysics>(players[1]).IsGrounded());
    EXPECT_TRUE(space.GetComponent<CPhysics>(players[0]).IsGrounded());
    space.DestroyPendingEntities();
    EXPECT_FALSE(space.IsValid(tile));
}

TEST_F(CollisionTest, AListenerMayAddComponentsDuringTheStep)
{
    MakeBox(space, {0.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
    const X::Entity player = MakeBox(space, {0.0f, 15.0f}, {16.0f, 16.0f}, 4, 6);
    space.AddComponent<CPhysics>(player);
    const X::Entity other = MakeBox(space, {40.0f, 15.0f}, {16.0f, 16.0f}, 4, 6);
    space.AddComponent<CPhysics>(other);
    MakeBox(space, {40.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
    // Adding to the other player moves its row, and the archetype's last row.
    space.GetComponent<AABBCollider>(player).GetSolidHitEvent().Subscribe(
        [&](void*, const Physics::CollisionInfo& info)
        {
            if (!info.space->HasComponent<CName>(other))
                info.space->AddComponent<CName>(other, "marked");
        });
    StepOnce(world, space);
    EXPECT_TRUE(space.HasComponent<CName>(other));
    EXPECT_TRUE(space.GetComponent<CPhysics>(player).IsGrounded());
    EXPECT_TRUE(space.GetComponent<CPhysics>(other).IsGrounded());
    EXPECT_NEAR(PositionOf(space, other).y, 16.0f, 1e-4f);
}

// Triggers that hear tiles, all of one archetype so they are visited in the
// order made. The tile "moved" is tested against "first" before the listener
// of "mover" carries it away from "late", which must then not hear it.
TEST_F(CollisionTest, AColliderAListenerMovesIsTestedWhereItNowIs)
{
    const auto trigger = [&](glm::vec2 position)
    {
        const X::Entity entity = MakeBox(space, position, {4.0f, 4.0f}, 4, 4);
        space.GetComponent<AABBCollider>(entity).SetTrigger(true);
        return entity;
    };
    const X::Entity first = trigger({96.0f, 0.0f});
    MakeBox(space, {0.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
    const X::Entity mover = trigger({0.0f, 0.0f});
    const X::Entity moved = MakeBox(space, {100.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
    const X::Entity late = trigger({104.0f, 0.0f});
    space.GetComponent<AABBCollider>(mover).GetHitEvent().Subscribe(
        [&](void*, const Physics::CollisionInfo& info) {
            info.space->GetComponent<CTransform>(moved).SetPosition({100.0f, 40.0f});
        });
    Listen(space.GetComponent<AABBCollider>(late), "late");
    StepOnce(world, space);
    EXPECT_TRUE(space.GetComponent<AABBCollider>(first).hitThisStep);
    EXPECT_TRUE(Log().empty()) << Log().front();
}
} // namespace

// A still tile keeps its corners from one step to the next; whatever changes
// what they are made of (its transform's values, the collider's offset or
// size) must be seen by the next step. The player is a trigger, so nothing
// moves it, and it records the contact it hears; each change keeps the pair in
// reach of each other but changes (or makes) the contact.
struct TileChange
{
    const char* what;
    bool oriented;
    glm::vec2 player;
    std::function<void(X::Space&, X::Entity)> change;
};

class TileChangeTest : public testing::TestWithParam<TileChange>
{
};

TEST_P(TileChangeTest, IsSeenByTheNextStep)
{
    std::srand(5);
    X::Space space;
    PhysicsWorld world(kStep, kCap);
    const TileChange& c = GetParam();
    // An oriented tile's bounds cover every turn of it, so it is tested while apart.
    const X::Entity tile = c.oriented ? MakeOrientedBox(space, {0.0f, 0.0f}, {40.0f, 4.0f}, 0.0f, 2, 2)
                                      : MakeBox(space, {0.0f, 0.0f}, {16.0f, 16.0f}, 2, 2);
    const X::Entity player = MakeBox(space, c.player, {6.0f, 6.0f}, 4, 6);
    space.GetComponent<AABBCollider>(player).SetTrigger(true);
    std::optional<glm::vec3> contact; // normal and depth of the last contact heard
    space.GetComponent<AABBCollider>(player).GetHitEvent().Subscribe(
        [&contact](void*, const Physics::CollisionInfo& info)
        { contact = glm::vec3(info.GetContact().GetNormal(), info.GetContact().GetPenetration()); });
    for (int i = 0; i < 3; ++i)
        StepOnce(world, space);
    const std::optional<glm::vec3> before = contact;
    contact.reset();
    c.change(space, tile);
    StepOnce(world, space);
    ASSERT_TRUE(contact.has_value());
    EXPECT_NE(contact, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, TileChangeTest,
                         testing::Values(TileChange{"moved",
                                                    false,
                                                    {0.0f, 9.0f},
                                                    [](X::Space& s, X::Entity e) {
                                                        s.GetComponent<CTransform>(e).SetPosition({-10.0f, 9.0f});
                                                    }},
                                         TileChange{"scaled",
                                                    false,
                                                    {0.0f, 9.0f},
                                                    [](X::Space& s, X::Entity e) {
                                                        s.GetComponent<CTransform>(e).SetScale({16.0f, 20.0f});
                                                    }},
                                         TileChange{"offset",
                                                    false,
                                                    {0.0f, 9.0f},
                                                    [](X::Space& s, X::Entity e) {
                                                        s.GetComponent<AABBCollider>(e).SetOffset({-10.0f, 9.0f});
                                                    }},
                                         TileChange{"resized",
                                                    false,
                                                    {0.0f, 9.0f},
                                                    [](X::Space& s, X::Entity e) {
                                                        s.GetComponent<AABBCollider>(e).SetRelativeSize({1.0f, 1.25f});
                                                    }},
                                         TileChange{"orientedTurned",
                                                    true,
                                                    {0.0f, 17.0f},
                                                    [](X::Space& s, X::Entity e) {
                                                        s.GetComponent<CTransform>(e).SetRotation(
                                                            90.0f * CPhysics::kDegreesToRadians);
                                                    }}),
                         [](const testing::TestParamInfo<TileChange>& info) { return std::string(info.param.what); });
