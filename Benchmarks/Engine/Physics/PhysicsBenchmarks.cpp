// One arena step of the physics world against Box2D stepping the same scene:
// the level's tile boxes (static, layer 2), player bodies (boxes with gravity,
// friction and contact tracking, listening to their hits as the game's do),
// thrown swords (oriented trigger boxes that track contacts) and attack boxes
// (trigger boxes without a body). The scene is then scaled to 4, 16 and 64 times
// the bodies on the same level. Both sides report the heap allocations one
// step made once the scene had settled.
//
// The physics world's benchmark also reports the ratio of its step to Box2D's:
// after the timed loop both arenas are stepped in turns, each step timed, so
// a load that comes and goes on the machine weighs on both sides alike.
//
// Box2D works in metres with a speed limit per step, so its copy of the scene
// is the same one in tiles (1 m = 16 units), stepped at the same 1/30 s.

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CFriction.h"
#include "Engine/Source/Physics/CGravity.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/OBBCollider.h"
#include "Engine/Source/Physics/PhysicsWorld.h"
#include "Support/AllocationCounter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
constexpr float kStep = 0.033333335f;
constexpr float kTile = 16.0f;
constexpr int kColumns = 40;
constexpr int kRows = 23;
constexpr float kRowHeight = 360.0f / 23.0f;

float Wrap(float x)
{
    return x < 0.0f ? x + 640.0f : (x > 640.0f ? x - 640.0f : x);
}

struct Placement
{
    glm::vec2 position;
    glm::vec2 velocity;
};

// The arena: a frame round the level and platforms inside it, about 300 tiles.
std::vector<glm::vec2> TileCentres()
{
    std::vector<glm::vec2> centres;
    const auto add = [&](int column, int row) {
        centres.push_back({column * kTile + kTile * 0.5f, row * kRowHeight - 8.0f + kTile * 0.5f});
    };
    for (int column = 0; column < kColumns; ++column)
    {
        add(column, 0);
        add(column, kRows - 1);
    }
    for (int row = 1; row < kRows - 1; ++row)
    {
        add(0, row);
        add(kColumns - 1, row);
    }
    for (int row : {4, 8, 12, 16, 19})
    {
        for (int column = 3; column < kColumns - 3; ++column)
        {
            if ((column / 6 + row) % 3 != 0)
                add(column, row);
        }
    }
    return centres;
}

// Bodies spread over the open cells, moving sideways.
std::vector<Placement> Spread(int count, uint32_t seed, float speed)
{
    std::vector<Placement> placements;
    uint32_t state = seed;
    const auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < count; ++i)
    {
        const float x = 32.0f + static_cast<float>(next() % 576);
        const float y = 24.0f + static_cast<float>(next() % 300);
        const float vx = (next() % 2 == 0 ? -1.0f : 1.0f) * speed;
        placements.push_back({{x, y}, {vx, 0.0f}});
    }
    return placements;
}

struct Scene
{
    explicit Scene(int scale)
        : tiles(TileCentres()), players(Spread(4 * scale, 1, 120.0f)), swords(Spread(8 * scale, 2, 400.0f)),
          attacks(Spread(16 * scale, 3, 0.0f))
    {
    }
    std::vector<glm::vec2> tiles;
    std::vector<Placement> players;
    std::vector<Placement> swords;
    std::vector<Placement> attacks;
};

void OnPlayerHit(int* hits, const Physics::CollisionInfo&)
{
    ++*hits;
}

struct OurArena
{
    explicit OurArena(const Scene& scene)
    {
        for (glm::vec2 centre : scene.tiles)
        {
            const X::Entity tile = Make(centre, {kTile, kTile});
            space.AddComponent<AABBCollider>(tile, TransformHandle::Make(space, tile), 2, 2);
        }
        for (const Placement& p : scene.players)
        {
            const X::Entity player = Make(p.position, {12.0f, 14.0f});
            AABBCollider& body = space.AddComponent<AABBCollider>(player, TransformHandle::Make(space, player), 4, 6);
            body.SetTrackContacts(true);
            space.AddComponent<CPhysics>(player, p.velocity);
            space.AddComponent<CGravity>(player);
            space.AddComponent<CFriction>(player, CFriction{2.0f});
            space.GetComponent<AABBCollider>(player).GetHitEvent().Subscribe<int>(&hits, &OnPlayerHit);
        }
        for (const Placement& p : scene.swords)
        {
            const X::Entity sword = Make(p.position, {14.0f, 4.0f});
            OBBCollider& blade = space.AddComponent<OBBCollider>(sword, TransformHandle::Make(space, sword), 8, 6);
            blade.SetTrigger(true);
            blade.SetTrackContacts(true);
            space.AddComponent<CPhysics>(sword, p.velocity, 720.0f);
            swords.push_back(sword);
        }
        for (const Placement& p : scene.attacks)
        {
            const X::Entity attack = Make(p.position, {20.0f, 12.0f});
            AABBCollider& box = space.AddComponent<AABBCollider>(attack, TransformHandle::Make(space, attack), 32, 4);
            box.SetTrigger(true);
            box.SetTag(4);
        }
    }

    X::Entity Make(glm::vec2 position, glm::vec2 size)
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, position, size);
        return entity;
    }

    // Thrown swords fly through the level's walls; they come back in from the
    // other side, so every step has swords in the arena.
    void Step()
    {
        world.Step(space, kStep);
        for (X::Entity sword : swords)
        {
            CTransform& transform = space.GetComponent<CTransform>(sword);
            transform.SetX(Wrap(transform.GetPosition().x));
        }
    }

    std::vector<X::Entity> swords;
    X::Space space;
    PhysicsWorld world{kStep, 3.0f * kStep};
    int hits = 0;
};

struct Box2DArena
{
    explicit Box2DArena(const Scene& scene) : world(b2Vec2(0.0f, -981.0f / kTile))
    {
        for (glm::vec2 centre : scene.tiles)
            AddBody(b2_staticBody, centre, {0.0f, 0.0f}, {kTile, kTile}, false);
        for (const Placement& p : scene.players)
            AddBody(b2_dynamicBody, p.position, p.velocity, {12.0f, 14.0f}, false)->SetLinearDamping(2.0f);
        for (const Placement& p : scene.swords)
        {
            b2Body* sword = AddBody(b2_dynamicBody, p.position, p.velocity, {14.0f, 4.0f}, true);
            sword->SetGravityScale(0.0f);
            sword->SetAngularVelocity(720.0f * CPhysics::kDegreesToRadians);
            swords.push_back(sword);
        }
        for (const Placement& p : scene.attacks)
            AddBody(b2_staticBody, p.position, {0.0f, 0.0f}, {20.0f, 12.0f}, true);
    }

    b2Body* AddBody(b2BodyType type, glm::vec2 position, glm::vec2 velocity, glm::vec2 size, bool sensor)
    {
        b2BodyDef definition;
        definition.type = type;
        definition.position.Set(position.x / kTile, position.y / kTile);
        definition.linearVelocity.Set(velocity.x / kTile, velocity.y / kTile);
        definition.fixedRotation = type == b2_dynamicBody && !sensor;
        b2Body* body = world.CreateBody(&definition);
        b2PolygonShape box;
        box.SetAsBox(size.x * 0.5f / kTile, size.y * 0.5f / kTile);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0f;
        fixture.isSensor = sensor;
        body->CreateFixture(&fixture);
        return body;
    }

    void Step()
    {
        world.Step(kStep, 8, 3);
        for (b2Body* sword : swords)
        {
            const b2Vec2 p = sword->GetPosition();
            sword->SetTransform(b2Vec2(Wrap(p.x * kTile) / kTile, p.y), sword->GetAngle());
        }
    }

    std::vector<b2Body*> swords;
    b2World world;
};

// Nanoseconds one step of the arena took.
template <typename Arena> double TimedStep(Arena& arena)
{
    const auto start = std::chrono::steady_clock::now();
    arena.Step();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Steps both arenas in turns; our time over Box2D's.
double RatioToBox2D(OurArena& ours, const Scene& scene, int64_t steps)
{
    Box2DArena anchor(scene);
    for (int i = 0; i < 60; ++i)
        anchor.Step();
    double ourTime = 0.0;
    double anchorTime = 0.0;
    for (int64_t i = 0; i < steps; ++i)
    {
        ourTime += TimedStep(ours);
        anchorTime += TimedStep(anchor);
    }
    return ourTime / anchorTime;
}

// Steps the arena for a while first, so contacts, pairs and vectors have grown.
template <typename Arena> void RunArena(benchmark::State& state)
{
    const Scene scene(static_cast<int>(state.range(0)));
    std::srand(11);
    Arena arena(scene);
    for (int i = 0; i < 60; ++i)
        arena.Step();
    const uint64_t before = BenchmarkSupport::AllocationCount();
    for (auto _ : state)
        arena.Step();
    const uint64_t allocations = BenchmarkSupport::AllocationCount() - before;
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    if constexpr (requires { arena.hits; })
        state.counters["hits_per_step"] =
            static_cast<double>(arena.hits) / static_cast<double>(60 + state.iterations());
    if constexpr (std::is_same_v<Arena, OurArena>)
        state.counters["tracked_pairs"] = static_cast<double>(arena.world.GetTrackedPairs().size());
    state.counters["bodies"] = static_cast<double>(scene.players.size() + scene.swords.size() + scene.attacks.size());
    // Last: it steps the arena further.
    if constexpr (std::is_same_v<Arena, OurArena>)
        state.counters["ratio_to_box2d"] =
            RatioToBox2D(arena, scene, std::clamp<int64_t>(state.iterations(), 100, 2000));
}

void BM_PhysicsWorldArenaStep(benchmark::State& state)
{
    RunArena<OurArena>(state);
}

void BM_Box2DArenaStep(benchmark::State& state)
{
    RunArena<Box2DArena>(state);
}
} // namespace

BENCHMARK(BM_PhysicsWorldArenaStep)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DArenaStep)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
