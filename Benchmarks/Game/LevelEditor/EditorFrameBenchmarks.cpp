// One frame of the level editor as the program runs it at 1280 x 720: the
// real start-up, the editor scene built through its registered name over a
// level of the measured size (the standard 40 x 23 and the largest the editor
// takes, 64 x 48), idle after its enter slide with no panel or card open; a
// frame is Engine::Update (the grid's walk of every cell, the panels, the
// cursor and camera) then hv::Renderer::DrawFrame. It runs in the rendering
// benchmarks' program beside the game-scene frame, and fails if a warm frame
// allocates more than the empty scene stack does.

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Game/LevelEditor/FirstVisit.h"
#include "Game/LevelEditor/LevelEditorScene.h"
#include "Game/LevelEditor/LevelEditorSceneNames.h"
#include "Game/Levels/LevelData.h"
#include "Support/RenderingSession.h"
#include "Support/RunningGame.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

// The process's operator new count, kept by the rendering benchmarks' file.
extern std::atomic<uint64_t> g_allocations;

namespace
{
void BM_EditorFrame(benchmark::State& state)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return;
    BenchmarkSupport::RunningGame& running = BenchmarkSupport::RunningGame::Get();
    Engine& engine = *running.game.engine;
    const double empty = running.EmptyStackAllocationsPerFrame(g_allocations);
    state.counters["empty stack allocations/frame"] = empty;

    // Every size sees the same editor: the controls card opens by itself
    // only on a run's first visit.
    LevelEditor::ClearFirstVisit();
    engine.levelData->Reset(true);
    engine.levelData->width = static_cast<int32_t>(state.range(0));
    engine.levelData->height = static_cast<int32_t>(state.range(1));
    engine.levelData->ResetToDefault();
    if (!SceneManager::ReplaceScenesByName(&engine.sceneManager, LevelEditorSceneNames::kEditor))
    {
        state.SkipWithError("no scene is registered as \"Level Editor\"");
        return;
    }
    running.Settle();
    if (dynamic_cast<LevelEditorScene*>(engine.sceneManager.GetTopScene()) == nullptr)
    {
        state.SkipWithError("the level editor is not the top scene");
        return;
    }
    const double allocations = running.TimeFrames(state, g_allocations);
    if (allocations > empty)
    {
        const std::string message = "a warm editor frame allocates " + std::to_string(allocations) +
                                    " times, more than the empty scene stack's " + std::to_string(empty);
        state.SkipWithError(message.c_str());
    }
}
} // namespace

BENCHMARK(BM_EditorFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->Args({40, 23})
    ->Args({64, 48});
