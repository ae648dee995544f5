// The extra games' per-frame rules, headless: Pong's ball step over the ball
// entities of a space as the scene runs it every frame, and Minesweeper's
// first click (a fresh board, the mines laid around the clicked cell and the
// flood fill from it). Heap allocations per iteration are counted: the Pong
// frame should make none; the first click makes the board's one vector.

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/ExtraGames/MinesweeperBoard.h"
#include "Game/ExtraGames/PongRules.h"
#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{
void BM_PongBallFrame(benchmark::State& state)
{
    std::srand(3);
    X::Space world;
    const X::Entity ball = world.CreateEntity();
    world.AddComponent<CTransform>(ball, Pong::kCentre, glm::vec2(10.0f, 10.0f));
    world.AddComponent<CBall>(ball, CBall{0.8f, 0.6f, Pong::kServeSpeed});
    const glm::vec2 left{160.0f, 180.0f};
    const glm::vec2 right{480.0f, 180.0f};
    const Pong::Bounds bounds;
    int events = 0;
    const uint64_t before = BenchmarkSupport::AllocationCount();
    for (auto _ : state)
    {
        X::Internal::Query<CBall, CTransform>::ForEach(world,
                                                       [&](X::Entity, CBall& motion, CTransform& transform)
                                                       {
                                                           glm::vec2 position = transform.GetPosition();
                                                           events +=
                                                               Pong::StepBall(motion, position, left, right, bounds,
                                                                              1.0f / 60.0f) != Pong::StepResult::Moved;
                                                           transform.SetPosition(position);
                                                       });
    }
    benchmark::DoNotOptimize(events);
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(BenchmarkSupport::AllocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PongBallFrame);

void BM_MinesweeperFirstClick(benchmark::State& state)
{
    std::mt19937 random(17);
    int opened = 0;
    const uint64_t before = BenchmarkSupport::AllocationCount();
    for (auto _ : state)
    {
        Minesweeper::Board board;
        board.LayMines(7, 8, Minesweeper::kMineCount, random);
        board.Open(board.Index(7, 8), [&](int) { ++opened; });
        benchmark::DoNotOptimize(board.cells.data());
    }
    benchmark::DoNotOptimize(opened);
    state.counters["allocs/click"] = benchmark::Counter(
        static_cast<double>(BenchmarkSupport::AllocationCount() - before) / static_cast<double>(state.iterations()));
    state.counters["cells opened/click"] =
        benchmark::Counter(static_cast<double>(opened) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MinesweeperFirstClick);
} // namespace

BENCHMARK_MAIN();
