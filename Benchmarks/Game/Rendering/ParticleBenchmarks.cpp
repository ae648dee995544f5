// The particle simulation of a busy frame, 50 emitters of 1,000 live
// particles each, through the particle pass's update (walk of every space,
// ring ageing, the game's callback), beside the anchor: a plain loop over
// arrays of the same data doing the same work (age, collect the live ones,
// move them by their velocity). The ratio of the two is printed at the end.
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CParticleEmitter.h"
#include "Game/Rendering/ForwardInstancedPipeline.h"
#include "Support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kEmitters = 50;
constexpr int kParticles = 1000;
constexpr float kDt = 1.0f / 60.0f;

// What the game's callbacks do each frame: move every live particle.
void MoveParticles(const int* slots, int count, ParticleData& data, ParticleArchetype&, CParticleEmitter::Info&,
                   float dt)
{
    for (int i = 0; i < count; ++i)
    {
        const int slot = slots[i];
        data.position[slot].x += data.velocity[static_cast<size_t>(slot)].x * dt;
        data.position[slot].y += data.velocity[static_cast<size_t>(slot)].y * dt;
    }
}

void BM_EmitterUpdate(benchmark::State& state)
{
    ParticleDataPool pool(nullptr);
    ParticleDataPool::instance = &pool;
    {
        X::Space space;
        for (int e = 0; e < kEmitters; ++e)
        {
            const X::Entity entity = space.CreateEntity();
            space.AddComponent<CTransform>(entity);
            CParticleEmitter& emitter =
                CParticleEmitter::Add(space, entity, 1e9f, kParticles * 100, {}, &MoveParticles);
            emitter.archetype.velocity = {1.0f, -2.0f};
            emitter.Update(1.0f, {}); // fills the ring; from now on nothing is spawned
        }
        ForwardInstancedPipeline pass;
        for (auto _ : state)
        {
            pass.UpdateEmitters(kDt);
            benchmark::ClobberMemory();
        }
    }
    ParticleDataPool::instance = nullptr;
}

void BM_PlainArraysUpdate(benchmark::State& state)
{
    const size_t n = size_t{kEmitters} * kParticles;
    std::vector<float> lifetime(n, 1e9f);
    std::vector<glm::vec4> position(n, glm::vec4(0.0f));
    std::vector<glm::vec2> velocity(n, glm::vec2(1.0f, -2.0f));
    std::vector<int> alive(kParticles);
    for (auto _ : state)
    {
        for (int e = 0; e < kEmitters; ++e)
        {
            const size_t base = size_t(e) * kParticles;
            int count = 0;
            for (int slot = 0; slot < kParticles; ++slot)
            {
                float& life = lifetime[base + size_t(slot)];
                if (!(life > 0.0f))
                    continue;
                life -= kDt;
                if (life > 0.0f)
                    alive[size_t(count++)] = slot;
            }
            for (int i = 0; i < count; ++i)
            {
                const size_t at = base + size_t(alive[size_t(i)]);
                position[at].x += velocity[at].x * kDt;
                position[at].y += velocity[at].y * kDt;
            }
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_EmitterUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainArraysUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchmarkSupport::RunWithRatio(argc, argv, "emitter update / plain arrays", "BM_EmitterUpdate",
                                          "BM_PlainArraysUpdate");
}
