/*
 * Runs one game per process inside a temporary copy of the assets and measures its frames and heap
 * allocations. Get builds the instance, whose constructor moves the process into the copy, and
 * StopIfStarted undoes that. The measuring methods take the difference of the caller's allocation
 * counter around a run of Frame calls and divide it by the frames.
 */
#include "Support/RunningGame.h"

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Core/SceneManager.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace BenchmarkSupport
{
namespace
{
std::unique_ptr<RunningGame>& Instance()
{
    static std::unique_ptr<RunningGame> game;
    return game;
}
} // namespace

RunningGame::RunningGame()
    : m_previous(std::filesystem::current_path()),
      m_root(std::filesystem::temp_directory_path() / ("korvane-game-benchmark-" + std::to_string(getpid())))
{
    std::filesystem::create_directories(m_root);
    ProgramProbe::CopyAssetTree(std::getenv("KORVANE_SOURCE_DIR"), m_root);
    // The asset root is searched from the working directory at its first use, so the move comes
    // before Startup.
    std::filesystem::current_path(m_root);
    setenv("XDG_DATA_HOME", (m_root / "UserData").c_str(), 1);
    Game::Startup(game);
}

RunningGame& RunningGame::Get()
{
    if (!Instance())
        Instance().reset(new RunningGame());
    return *Instance();
}

void RunningGame::StopIfStarted()
{
    std::unique_ptr<RunningGame>& running = Instance();
    if (!running)
        return;
    Game::Shutdown(running->game);
    // The process leaves the folder before it is deleted; both paths live in the object, so it is
    // destroyed last.
    std::filesystem::current_path(running->m_previous);
    std::filesystem::remove_all(running->m_root);
    running.reset();
}

void RunningGame::Frame()
{
    Game::Update(game);
    Game::Render(game);
}

void RunningGame::Settle()
{
    float time = 0.0f;
    // Both bounds have to be met: with a deltaTime of 1/240 the loop goes on to about 240 frames,
    // with 1/30 it stops at 60, near 2 seconds.
    for (int frame = 0; frame < 60 || time < 1.0f; ++frame)
    {
        Frame();
        time += game.engine->deltaTime;
    }
}

double RunningGame::EmptyStackAllocationsPerFrame(const std::atomic<uint64_t>& allocations)
{
    SceneManager::ReplaceScenes(&game.engine->sceneManager, SceneId::Of<NoScene>());
    Settle();
    constexpr int kFrames = 100;
    // Read after Settle, so replacing the scenes and growing buffers are not counted.
    const uint64_t before = allocations.load();
    for (int frame = 0; frame < kFrames; ++frame)
        Frame();
    return double(allocations.load() - before) / double(kFrames);
}

double RunningGame::TimeFrames(benchmark::State& state, const std::atomic<uint64_t>& allocations)
{
    const uint64_t before = allocations.load();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        Frame();
        // Google Benchmark reports this time only for benchmarks registered with UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double perFrame = double(allocations.load() - before) / double(state.iterations());
    state.counters["allocations/frame"] = perFrame;
    return perFrame;
}
} // namespace BenchmarkSupport
