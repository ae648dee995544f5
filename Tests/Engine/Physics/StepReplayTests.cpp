// A seeded arena stepped for 240 fixed steps at 60 frames per second must give,
// bit for bit, the results it gave when they were recorded: every body's
// position, velocity, rotation and grounded flag after every frame, every event
// heard with its contact, and the tracked pairs. Work that only makes the step
// cheaper (kept bounds, grids and corners, fewer lookups) must leave all of
// them as they were.
//
// The arena has what a match has: the level's tiles, players with a hit box
// and an attack box in a collider collection, thrown swords that wrap round,
// attack boxes, shurikens, a collider on a child entity, a listener that moves
// its own collider in the middle of the step. Between frames the game changes
// the level: a tile is moved, rescaled, resized, offset, disabled, turned into
// a child, created and destroyed, so what is kept between steps must see each
// change. A digest is checked every 30 steps, so a failure says from when the
// results differ.

#include "Engine/Physics/PhysicsFixture.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CFriction.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace PhysicsTest;

namespace
{
constexpr float kTile = 16.0f;
constexpr int kColumns = 40;
constexpr int kRows = 23;
constexpr float kRowHeight = 360.0f / 23.0f;

class Digest
{
  public:
    void Add(uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
        {
            m_hash ^= (value >> (8 * i)) & 0xFFu;
            m_hash *= 0x100000001b3ull;
        }
    }
    void Add(float value) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(value))); }
    void Add(glm::vec2 value)
    {
        Add(value.x);
        Add(value.y);
    }
    uint64_t Value() const { return m_hash; }

  private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

struct Arena
{
    Arena()
    {
        std::srand(11);
        const auto tile = [this](int column, int row)
        {
            tiles.push_back(MakeBox(space, {column * kTile + kTile * 0.5f, row * kRowHeight - 8.0f + kTile * 0.5f},
                                    {kTile, kTile}, 2, 2));
        };
        for (int column = 0; column < kColumns; ++column)
        {
            tile(column, 0);
            tile(column, kRows - 1);
        }
        for (int row = 1; row < kRows - 1; ++row)
        {
            tile(0, row);
            tile(kColumns - 1, row);
        }
        for (int row : {4, 8, 12, 16, 19})
        {
            for (int column = 3; column < kColumns - 3; ++column)
            {
                if ((column / 6 + row) % 3 != 0)
                    tile(column, row);
            }
        }

        uint32_t state = 1;
        const auto next = [&state]
        {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        const auto place = [&]() -> glm::vec2 {
            return {32.0f + static_cast<float>(next() % 576), 24.0f + static_cast<float>(next() % 300)};
        };
        const auto side = [&] { return next() % 2 == 0 ? -1.0f : 1.0f; };

        for (int i = 0; i < 6; ++i)
        {
            const X::Entity player = MakeBox(space, place(), {12.0f, 14.0f}, 4, 6);
            space.GetComponent<AABBCollider>(player).SetTrackContacts(true);
            space.AddComponent<CPhysics>(player, glm::vec2(side() * 120.0f, 0.0f));
            space.AddComponent<CGravity>(player);
            space.AddComponent<CFriction>(player, CFriction{2.0f});
            CColliderCollection& boxes = space.AddComponent<CColliderCollection>(player);
            AABBCollider hitbox(Handle(space, player), 32, 2, {8.0f, 12.0f});
            hitbox.SetTrigger(true);
            hitbox.SetTag(2);
            boxes.Add("Hitbox", hitbox);
            AABBCollider slash(Handle(space, player), 32, 4, {10.0f, 8.0f}, {side() * 8.0f, 0.0f});
            slash.SetTrigger(true);
            slash.SetTag(4);
            boxes.Add("Slash HurtBox", slash);
            Listen(space.GetComponent<AABBCollider>(player), player);
            Listen(*boxes.Find("Slash HurtBox"), player);
            players.push_back(player);
            bodies.push_back(player);
        }
        for (int i = 0; i < 10; ++i)
        {
            const X::Entity sword = MakeOrientedBox(space, place(), {14.0f, 4.0f}, 0.0f, 8, 6);
            space.AddComponent<CPhysics>(sword, glm::vec2(side() * 400.0f, 0.0f), 720.0f);
            OBBCollider& blade = space.GetComponent<OBBCollider>(sword);
            blade.SetTrigger(true);
            blade.SetTrackContacts(true);
            Listen(blade, sword);
            swords.push_back(sword);
            bodies.push_back(sword);
        }
        for (int i = 0; i < 3; ++i)
        {
            const X::Entity shuriken = MakeCircle(space, place(), 3.0f, 16, 6);
            space.AddComponent<CPhysics>(shuriken, glm::vec2{side() * 300.0f, side() * 60.0f}, 900.0f);
            CircleCollider& star = space.GetComponent<CircleCollider>(shuriken);
            star.SetTrigger(true);
            star.SetTrackContacts(true);
            Listen(star, shuriken);
            bodies.push_back(shuriken);
        }
        for (int i = 0; i < 16; ++i)
        {
            const X::Entity attack = MakeBox(space, place(), {20.0f, 12.0f}, 32, 4);
            AABBCollider& box = space.GetComponent<AABBCollider>(attack);
            box.SetTrigger(true);
            box.SetTag(4);
            Listen(box, attack);
            attacks.push_back(attack);
        }
        // An attack box that steps aside whenever it hears a hit, in the step.
        const X::Entity restless = attacks.front();
        space.GetComponent<AABBCollider>(restless).GetHitEvent().Subscribe(
            [this, restless](void*, const Physics::CollisionInfo&)
            {
                CTransform& transform = space.GetComponent<CTransform>(restless);
                transform.SetX(Wrap(transform.GetPosition().x + 5.0f));
            });
        // A blade carried by the first player, as a child entity.
        space.AddComponent<CHierarchy>(players.front(), space, players.front());
        const X::Entity carried = MakeBox(space, {6.0f, 0.0f}, {10.0f, 3.0f}, 32, 4);
        space.AddComponent<CHierarchy>(carried, space, carried, players.front());
        space.GetComponent<AABBCollider>(carried).SetTrigger(true);
        Listen(space.GetComponent<AABBCollider>(carried), carried);
    }

    static float Wrap(float x) { return x < 0.0f ? x + 640.0f : (x > 640.0f ? x - 640.0f : x); }

    void Listen(Collider& collider, X::Entity self)
    {
        const auto record = [this, self](uint64_t kind)
        {
            return [this, self, kind](void*, const Physics::CollisionInfo& info)
            {
                ++heard[kind];
                events.Add(kind);
                events.Add(static_cast<uint64_t>(self.index));
                events.Add(static_cast<uint64_t>(info.entity.index));
                events.Add(info.GetContact().GetNormal());
                events.Add(info.GetContact().GetPenetration());
            };
        };
        collider.GetHitEvent().Subscribe(record(1));
        collider.GetTriggerHitEvent().Subscribe(record(2));
        collider.GetSolidHitEvent().Subscribe(record(3));
        collider.GetHitEndedEvent().Subscribe(
            [this, self](void*)
            {
                ++heard[4];
                events.Add(uint64_t{4});
                events.Add(static_cast<uint64_t>(self.index));
            });
        collider.GetTriggerHitEndedEvent().Subscribe(
            [this, self](void*)
            {
                ++heard[5];
                events.Add(uint64_t{5});
                events.Add(static_cast<uint64_t>(self.index));
            });
    }

    // What the game does to the level between frames, by step.
    void ChangeLevel(int step)
    {
        const auto box = [this](size_t tile) -> AABBCollider& { return space.GetComponent<AABBCollider>(tiles[tile]); };
        const auto transform = [this](size_t tile) -> CTransform&
        { return space.GetComponent<CTransform>(tiles[tile]); };
        switch (step)
        {
        case 20:
            transform(90).SetPosition(transform(90).GetPosition() + glm::vec2(3.0f, 5.0f));
            break;
        case 40:
            transform(120).SetScale({24.0f, 16.0f});
            break;
        case 60:
            box(130).SetRelativeSize({1.5f, 0.5f});
            break;
        case 80:
            box(140).SetOffset({0.0f, 6.0f});
            break;
        case 100:
            box(150).SetEnabled(false);
            break;
        case 120:
            tiles.push_back(MakeBox(space, {200.0f, 120.0f}, {kTile, kTile}, 2, 2));
            break;
        case 140:
            space.DestroyEntity(tiles[160]);
            space.DestroyPendingEntities();
            break;
        case 160:
            space.AddComponent<CHierarchy>(tiles[170], space, tiles[170]);
            break;
        case 180:
            box(130).SetRelativeSize({1.0f, 1.0f});
            box(150).SetEnabled(true);
            break;
        default:
            break;
        }
        // A crusher: one tile that the game moves every step.
        CTransform& crusher = transform(100);
        crusher.SetY(crusher.GetPosition().y + ((step / 30) % 2 == 0 ? -1.0f : 1.0f));
    }

    // The slash boxes are out every other quarter second.
    void SwingAttacks(int step)
    {
        for (X::Entity player : players)
            space.GetComponent<CColliderCollection>(player).Find("Slash HurtBox")->SetEnabled((step / 8) % 2 == 0);
    }

    void AddState(Digest& digest)
    {
        for (X::Entity body : bodies)
        {
            const CTransform& transform = space.GetComponent<CTransform>(body);
            const CPhysics& physics = space.GetComponent<CPhysics>(body);
            digest.Add(transform.GetPosition());
            digest.Add(transform.GetRotation());
            digest.Add(physics.velocity);
            digest.Add(physics.stepDisplacement);
            digest.Add(static_cast<uint64_t>(physics.grounded));
            groundedFrames += physics.grounded ? 1 : 0;
        }
        for (X::Entity attack : attacks)
            digest.Add(space.GetComponent<CTransform>(attack).GetPosition());
        digest.Add(static_cast<uint64_t>(world.GetTrackedPairs().size()));
        mostTrackedPairs = std::max(mostTrackedPairs, static_cast<int>(world.GetTrackedPairs().size()));
        for (const PhysicsWorld::TrackedPair& pair : world.GetTrackedPairs())
        {
            digest.Add(static_cast<uint64_t>(pair.entityA.index));
            digest.Add(static_cast<uint64_t>(pair.entityB.index));
        }
        digest.Add(events.Value());
    }

    X::Space space;
    PhysicsWorld world{kStep, kCap};
    std::vector<X::Entity> tiles;
    std::vector<X::Entity> players;
    std::vector<X::Entity> swords;
    std::vector<X::Entity> attacks;
    std::vector<X::Entity> bodies;
    Digest events;
    // Events heard by kind: hit, trigger hit, solid hit, hit ended, trigger hit ended.
    std::array<int, 6> heard{};
    int mostTrackedPairs = 0;
    int groundedFrames = 0;
};

TEST(StepReplay, A240StepArenaGivesTheRecordedResultsBitForBit)
{
    // The digest after each 30 steps, as recorded.
    const std::vector<uint64_t> recorded = {
        0xcd1450071fbd3fddull, 0x82285cb12d01ead3ull, 0x48fbbb636cdb0d4aull, 0xb3ba938554ff2e2aull,
        0xcfc07466336aefdbull, 0x17a355959f032c81ull, 0xff8b5e2dd7437a09ull, 0xbd19e0e9c8a18754ull,
    };
    Arena arena;
    Digest digest;
    std::vector<uint64_t> digests;
    int steps = 0;
    while (steps < 240)
    {
        const float accumulatorBefore = arena.world.accumulator;
        arena.world.Step(arena.space, kStep * 0.5f);
        for (X::Entity sword : arena.swords)
        {
            CTransform& transform = arena.space.GetComponent<CTransform>(sword);
            transform.SetX(Arena::Wrap(transform.GetPosition().x));
        }
        arena.AddState(digest);
        if (arena.world.accumulator >= accumulatorBefore)
            continue;
        ++steps;
        arena.ChangeLevel(steps);
        arena.SwingAttacks(steps);
        if (steps % 30 == 0)
            digests.push_back(digest.Value());
    }
    // The arena must show what it is meant to guard: hits of every kind, ends
    // of hits, tracked pairs and bodies standing on tiles.
    for (int kind = 1; kind <= 5; ++kind)
        EXPECT_GT(arena.heard[kind], 0) << "event kind " << kind;
    EXPECT_GT(arena.mostTrackedPairs, 4);
    EXPECT_GT(arena.groundedFrames, 0);
    for (size_t i = 0; i < recorded.size(); ++i)
    {
        ASSERT_LT(i, digests.size());
        ASSERT_EQ(digests[i], recorded[i]) << "the results differ from step " << 30 * i + 1 << " to " << 30 * (i + 1)
                                           << " on (digest 0x" << std::hex << digests[i] << ")";
    }
}
} // namespace
