// One frame of the main menu as the program runs it at 1280 x 720: the real
// start-up (Game::Startup, so the engine, its input and audio, the game's
// chain of passes), the menu on the stack, idle after its enter slide; a
// frame is Engine::Update with the menu's cursor, prompt-free pulse and
// version text, then hv::Renderer::DrawFrame. It runs in the rendering
// benchmarks' program, beside the game-scene frame, and counts the heap
// allocations per frame once warm.
//
// An engine is built once per process, so the benchmark runs a fixed number
// of frames in one call, on the game it shares with the editor's frame.

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Support/RenderingSession.h"
#include "Support/RunningGame.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>

// The process's operator new count, kept by the rendering benchmarks' file.
extern std::atomic<uint64_t> g_allocations;

namespace
{
void BM_MainMenuFrame(benchmark::State& state)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return;
    BenchmarkSupport::RunningGame& running = BenchmarkSupport::RunningGame::Get();
    Engine& engine = *running.game.engine;
    state.counters["empty stack allocations/frame"] = running.EmptyStackAllocationsPerFrame(g_allocations);

    SceneManager::ReplaceScenes(&engine.sceneManager, SceneId::Of<GameMainMenuScene>());
    running.Settle();
    if (dynamic_cast<GameMainMenuScene*>(engine.sceneManager.GetTopScene()) == nullptr)
        state.SkipWithError("the main menu is not the top scene");
    running.TimeFrames(state, g_allocations);
}

BENCHMARK(BM_MainMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
} // namespace
