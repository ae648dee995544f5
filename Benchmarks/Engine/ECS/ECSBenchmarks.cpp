// The store's hot paths: a query walk against a hand-written loop over plain
// arrays of the same structs, and the per-entity cost of creation, component
// transitions and destruction. Every benchmark also reports how many heap
// allocations one entity cost while it was timed; after the first iteration
// (which grows the tables) that is zero.

#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int64_t kWalkEntities = 1'000'000;
constexpr int64_t kBatch = 100'000;

// Per-entity time and allocations, reported beside the benchmark's own figures.
void Report(benchmark::State& state, int64_t perIteration, uint64_t allocations)
{
    state.SetItemsProcessed(state.iterations() * perIteration);
    state.counters["ns_per_entity"] = benchmark::Counter(static_cast<double>(state.iterations() * perIteration),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_entity"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * perIteration);
}

// The work both walks do per entity: read a name, move a transform.
inline void Touch(CTransform& transform, const CName& name)
{
    transform.SetX(transform.GetPosition().x + static_cast<float>(name.name.size()));
}

void BM_QueryForEach(benchmark::State& state)
{
    X::Space space;
    for (int64_t i = 0; i < kWalkEntities; ++i)
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, glm::vec2(static_cast<float>(i), 0.0f));
        space.AddComponent<CName>(entity, "n");
    }
    const uint64_t before = BenchmarkSupport::AllocationCount();
    for (auto _ : state)
    {
        X::Internal::Query<CTransform, CName>::ForEach(space, [](X::Entity, CTransform& transform, CName& name)
                                                       { Touch(transform, name); });
        benchmark::ClobberMemory();
    }
    Report(state, kWalkEntities, BenchmarkSupport::AllocationCount() - before);
}
BENCHMARK(BM_QueryForEach)->Unit(benchmark::kMillisecond);

void BM_HandWrittenLoop(benchmark::State& state)
{
    std::vector<CTransform> transforms;
    std::vector<CName> names;
    transforms.reserve(kWalkEntities);
    names.reserve(kWalkEntities);
    for (int64_t i = 0; i < kWalkEntities; ++i)
    {
        transforms.emplace_back(glm::vec2(static_cast<float>(i), 0.0f));
        names.emplace_back("n");
    }
    const uint64_t before = BenchmarkSupport::AllocationCount();
    for (auto _ : state)
    {
        CTransform* transform = transforms.data();
        const CName* name = names.data();
        const size_t count = transforms.size();
        for (size_t i = 0; i < count; ++i)
            Touch(transform[i], name[i]);
        benchmark::ClobberMemory();
    }
    Report(state, kWalkEntities, BenchmarkSupport::AllocationCount() - before);
}
BENCHMARK(BM_HandWrittenLoop)->Unit(benchmark::kMillisecond);

// One space across iterations, as in a running scene: the first iteration
// grows the tables, later ones reuse freed indices and rows.
void BM_CreateAddTwoDestroy(benchmark::State& state)
{
    X::Space space;
    std::vector<X::Entity> entities(kBatch);
    uint64_t allocations = 0;
    bool first = true;
    for (auto _ : state)
    {
        const uint64_t before = BenchmarkSupport::AllocationCount();
        for (X::Entity& entity : entities)
        {
            entity = space.CreateEntity();
            space.AddComponent<CTransform>(entity, glm::vec2(1.0f, 2.0f));
            space.AddComponent<CName>(entity, "short");
        }
        for (const X::Entity entity : entities)
            space.DestroyEntity(entity);
        space.DestroyPendingEntities();
        if (!first)
            allocations += BenchmarkSupport::AllocationCount() - before;
        first = false;
    }
    Report(state, kBatch, allocations);
}
BENCHMARK(BM_CreateAddTwoDestroy)->Unit(benchmark::kMillisecond);

// AddComponent moving every entity from {CTransform} to {CTransform, CName};
// the way back is untimed.
void BM_AddComponentMovesArchetype(benchmark::State& state)
{
    X::Space space;
    std::vector<X::Entity> entities(kBatch);
    for (X::Entity& entity : entities)
    {
        entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, glm::vec2(1.0f, 2.0f));
    }
    uint64_t allocations = 0;
    bool first = true;
    for (auto _ : state)
    {
        const uint64_t before = BenchmarkSupport::AllocationCount();
        for (const X::Entity entity : entities)
            space.AddComponent<CName>(entity, "short");
        if (!first)
            allocations += BenchmarkSupport::AllocationCount() - before;
        first = false;
        state.PauseTiming();
        for (const X::Entity entity : entities)
            space.RemoveComponent<CName>(entity);
        state.ResumeTiming();
    }
    Report(state, kBatch, allocations);
}
BENCHMARK(BM_AddComponentMovesArchetype)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
