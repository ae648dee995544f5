// ApplyPendingMode beside a replace-all of the same two-scene stack (the scene
// work any mode change costs), the statistics' load and save beside a bare NBT
// write and read of the same 20 longs, and the holder's per-frame update,
// which must not allocate.

#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTWriter.h"
#include "Game/Match/GameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/UserStats.h"
#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Times two of the match code's costly paths next to plainer ones doing comparable work, and
// checks a third for heap use. The two scene benchmarks rebuild the same stack with the clock
// paused, then time the call that clears it. The two file benchmarks use the same twenty keys and
// share one temporary folder. Each benchmark makes its own managers, so no scene state passes from
// one to the next.
class BenchSceneA : public Scene<BenchSceneA>
{
};
class BenchSceneB : public Scene<BenchSceneB>
{
};

// The mode each iteration applies: one real scene to open, then NoScene as the second entry of its
// sequence.
class TwoStepMode final : public GameMode
{
  public:
    using GameMode::GameMode;
    void Start() override { sceneSequence = {SceneId::Of<BenchSceneA>(), SceneId::Of<NoScene>()}; }
};

// Ties each scene id to its factory; called once per manager, before the loop pushes or replaces
// by id.
void RegisterScenes(SceneManager& manager)
{
    manager.RegisterScene(SceneId::Of<BenchSceneA>(), SceneInfo{"A", &Scene<BenchSceneA>::Create});
    manager.RegisterScene(SceneId::Of<BenchSceneB>(), SceneInfo{"B", &Scene<BenchSceneB>::Create});
}

// Leaves A with B above it.
void StackTwo(SceneManager& manager)
{
    // Only B is pushed; the A beneath it is what the previous timed call put on the stack.
    SceneManager::PushScene(&manager, SceneId::Of<BenchSceneB>());
    // Runs the queue now, while the caller's clock is paused, so the push is not charged to the
    // timed call.
    Delegate::UpdateCountdownGroup(SceneManager::kActionQueue);
}

void BM_ApplyPendingMode(benchmark::State& state)
{
    SceneManager manager;
    RegisterScenes(manager);
    GameModeHolder holder(&manager);
    for (auto _ : state)
    {
        state.PauseTiming();
        StackTwo(manager);
        // The mode is allocated while the clock is paused and handed to the holder; nothing here
        // deletes it.
        holder.SetPendingMode(new TwoStepMode(&manager));
        state.ResumeTiming();
        holder.ApplyPendingMode();
    }
}
BENCHMARK(BM_ApplyPendingMode);

void BM_ReplaceScenesAnchor(benchmark::State& state)
{
    SceneManager manager;
    RegisterScenes(manager);
    for (auto _ : state)
    {
        state.PauseTiming();
        StackTwo(manager);
        state.ResumeTiming();
        SceneManager::ReplaceScenes(&manager, SceneId::Of<BenchSceneA>());
        // Timed on purpose, unlike the flush in StackTwo: carrying out the queued replace is the
        // cost being measured.
        Delegate::UpdateCountdownGroup(SceneManager::kActionQueue);
    }
}
BENCHMARK(BM_ReplaceScenesAnchor);

std::filesystem::path BenchFolder()
{
    // Built once per process; the process id keeps two runs at the same time from writing to each
    // other's files.
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvane-match-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Gives the key of counter i, so 7 becomes "7Modifier", the one both file benchmarks read back.
std::string CounterName(int i)
{
    return std::to_string(i) + "Modifier";
}

// One iteration is a load and two saves, while the anchor below does one of each; allow for that
// when comparing them.
void BM_UserStatsLoadAndSave(benchmark::State& state)
{
    const std::filesystem::path path = BenchFolder() / "User.Stats";
    {
        // The seed's destructor writes the file at the end of this block, so the first timed load
        // finds all twenty counters. Counter 7 is seeded with 7000, the value the loop sets again,
        // so the data stays the same.
        UserStats seed(path);
        for (int i = 0; i < 20; ++i)
            seed.Set(CounterName(i), i * 1000);
    }
    for (auto _ : state)
    {
        UserStats stats(path); // loads
        benchmark::DoNotOptimize(stats.Get("7Modifier"));
        if (!stats.Save())
            state.SkipWithError("the statistics could not be saved");
        stats.Set("7Modifier", 7000); // the destructor saves again
    }
}
BENCHMARK(BM_UserStatsLoadAndSave);

// The same twenty longs through the NBT reader and writer alone, saved once
// per round trip.
void BM_NbtLongsAnchor(benchmark::State& state)
{
    const std::string path = (BenchFolder() / "Anchor.nbt").string();
    for (auto _ : state)
    {
        ImNBT::Writer writer;
        for (int i = 0; i < 20; ++i)
            writer.WriteLong(CounterName(i), i * 1000);
        writer.EndAllScopes();
        if (!writer.SaveToFile(path))
            state.SkipWithError("the anchor file could not be saved");
        ImNBT::Reader reader;
        benchmark::DoNotOptimize(reader.OpenFile(path));
        benchmark::DoNotOptimize(reader.ReadLong("7Modifier"));
    }
}
BENCHMARK(BM_NbtLongsAnchor);

void BM_HolderUpdateSceneless(benchmark::State& state)
{
    SceneManager manager;
    GameModeHolder holder(&manager);
    // Read once around the whole loop, so a single allocation in any iteration fails the
    // benchmark.
    const uint64_t before = BenchmarkSupport::AllocationCount();
    for (auto _ : state)
        holder.Update(1.0f / 60.0f);
    const uint64_t allocations = BenchmarkSupport::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("the holder's update allocated");
}
BENCHMARK(BM_HolderUpdateSceneless);
} // namespace

BENCHMARK_MAIN();
