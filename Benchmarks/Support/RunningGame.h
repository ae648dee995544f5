#pragma once
// The game as the program starts it (Game::Startup: the engine, its input and
// audio, the game's chain of passes), on a copy of the asset tree with a save
// folder of its own, for the benchmarks that time whole frames of real scenes.
// The engine is built once per process, so every such benchmark of a program
// shares this one game; main stops it after the run.

#include "Engine/Source/Core/GameApplication.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>

namespace BenchmarkSupport
{
class RunningGame
{
  public:
    // Started on the first call.
    static RunningGame& Get();
    // Shuts the game down and removes its folder, if it was started.
    static void StopIfStarted();

    // One frame as the program runs it: Game::Update, then Game::Render.
    void Frame();
    // Past a screen's enter slide, then warm: every buffer the frame needs has grown.
    void Settle();
    // The heap allocations per frame of the empty scene stack, once warm: the
    // engine's own share of a scene's figure.
    double EmptyStackAllocationsPerFrame(const std::atomic<uint64_t>& allocations);
    // Times the benchmark's iterations, one frame each, and reports the heap
    // allocations per frame; returns them.
    double TimeFrames(benchmark::State& state, const std::atomic<uint64_t>& allocations);

    Game game{};

  private:
    RunningGame();
    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};
} // namespace BenchmarkSupport
