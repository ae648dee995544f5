// The particle bodies of a busy arena, 200 of them (half resting on the
// floor, half flying, as after a few kills), stepped against the level the
// way ParticlePhysicsSystem::Update steps them: a walk over the bodies and
// their transforms, each step probing the tiles and walking resting bodies
// into contact. Update itself also needs the bodies' forward uniforms, which
// need a device; here the opacity goes to plain values instead, the only
// part of the uniforms a step touches.
//
// The anchor is a plain loop over arrays of the same bodies doing the free
// part of the same work (age, opacity, accelerate, one tile probe, move).
// The ratio of the two and the allocations per frame are printed at the end.
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Levels/LevelTestSupport.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Players/CParticlePhysics.h"
#include "Game/Players/ParticlePhysicsSystem.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Support/AllocationCounter.h"
#include "Support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kBodies = 200;
constexpr float kDt = 1.0f / 60.0f;

LevelFile::Level FloorLevel()
{
    LevelFile::Level level = LevelTests::MakeLevel({});
    for (int x = 0; x < 40; ++x)
        level.layers[0].cells[x][2] = LevelTests::ColliderId();
    return level;
}

CParticlePhysics Bit(bool resting)
{
    CParticlePhysics body;
    body.acceleration = {0.0f, -981.00006f};
    body.velocity = resting ? glm::vec2(0.0f) : glm::vec2(120.0f, 300.0f);
    body.lifetime = 1e9f;
    body.bounce = 0.1f;
    body.friction = 0.5f;
    return body;
}

glm::vec2 StartOf(int i)
{
    const bool resting = i % 2 == 0;
    return {16.0f + static_cast<float>(i) * 3.0f, resting ? 40.0f : 200.0f};
}

void BM_ParticleBodiesStep(benchmark::State& state)
{
    Tiles::RegisterTileTypes();
    Tiles::Tilemap map(FloorLevel());
    X::Space space;
    for (int i = 0; i < kBodies; ++i)
    {
        const X::Entity e = space.CreateEntity();
        space.AddComponent<CTransform>(e, StartOf(i), glm::vec2(13.0f, 11.0f));
        space.AddComponent<CParticlePhysics>(e) = Bit(i % 2 == 0);
    }
    std::vector<ForwardUniformValues> uniforms(kBodies + 1);
    uint64_t allocations = 0;
    uint64_t frames = 0;
    for (auto _ : state)
    {
        const uint64_t before = BenchmarkSupport::AllocationCount();
        X::Internal::Query<CParticlePhysics, CTransform>::ForEach(
            space,
            [&](X::Entity entity, CParticlePhysics& body, CTransform& transform)
            {
                ParticlePhysicsSystem::StepParticle(space, entity, body, uniforms[entity.index], transform, kDt, map);
                // Flying bodies start over once they leave the view, so the
                // mix of resting and flying stays as it is.
                if (transform.GetPosition().y < -50.0f || transform.GetPosition().x > 700.0f)
                {
                    transform.SetPosition(StartOf(static_cast<int>(entity.index)));
                    body.velocity = Bit(false).velocity;
                }
            });
        allocations += BenchmarkSupport::AllocationCount() - before;
        ++frames;
        benchmark::ClobberMemory();
    }
    state.counters["allocations/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

void BM_PlainArraysStep(benchmark::State& state)
{
    Tiles::RegisterTileTypes();
    Tiles::Tilemap map(FloorLevel());
    std::vector<glm::vec2> position(kBodies), velocity(kBodies), acceleration(kBodies, {0.0f, -981.00006f});
    std::vector<float> age(kBodies, 0.0f), opacity(kBodies, 1.0f);
    for (int i = 0; i < kBodies; ++i)
    {
        position[size_t(i)] = StartOf(i);
        velocity[size_t(i)] = Bit(i % 2 == 0).velocity;
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < size_t{kBodies}; ++i)
        {
            age[i] += kDt;
            opacity[i] = 1.0f - age[i] / 1e9f;
            velocity[i] += acceleration[i] * kDt;
            const glm::vec2 next = position[i] + velocity[i] * kDt;
            if (!ParticlePhysicsSystem::IsSolidAt(map, next))
                position[i] = next;
            else
                velocity[i] = glm::vec2(0.0f);
            if (position[i].y < -50.0f || position[i].x > 700.0f)
                position[i] = StartOf(static_cast<int>(i));
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_ParticleBodiesStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainArraysStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchmarkSupport::RunWithRatio(argc, argv, "particle bodies step / plain arrays", "BM_ParticleBodiesStep",
                                          "BM_PlainArraysStep");
}
