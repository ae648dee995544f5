// One frame of the main menu as the program runs it at 1280 x 720: the real
// start-up (Game::Startup, so the engine, its input and audio, the game's
// chain of passes), the menu on the stack, idle after its enter slide; a
// frame is Engine::Update with the menu's cursor, prompt-free pulse and
// version text, then hv::Renderer::DrawFrame. It runs in the rendering
// benchmarks' program, beside the game-scene frame, and counts the heap
// allocations per frame once warm.
//
// An engine is built once per process, so the benchmark runs a fixed number
// of frames in one call and shuts the engine down before it returns.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Support/RenderingSession.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The process's operator new count, kept by the rendering benchmarks' file.
extern std::atomic<uint64_t> g_allocations;

namespace
{
void BM_MainMenuFrame(benchmark::State& state)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return;
    const std::filesystem::path previous = std::filesystem::current_path();
    {
        // The game on a copy of the asset tree with a save folder of its own.
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("korvane-menu-benchmark-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        ProgramProbe::CopyAssetTree(std::getenv("KORVANE_SOURCE_DIR"), root);
        std::filesystem::current_path(root);
        setenv("XDG_DATA_HOME", (root / "UserData").c_str(), 1);

        Game game{};
        Game::Startup(game);
        Engine& engine = *game.engine;
        // Past a screen's enter slide, then warm: every buffer the frame needs has grown.
        const auto settle = [&]
        {
            float time = 0.0f;
            for (int frame = 0; frame < 60 || time < 1.0f; ++frame)
            {
                Game::Update(game);
                Game::Render(game);
                time += engine.deltaTime;
            }
        };
        // The engine's own share: the same frames over the empty scene.
        SceneManager::ReplaceScenes(&engine.sceneManager, SceneId::Of<NoScene>());
        settle();
        constexpr int kEmptyFrames = 100;
        const uint64_t emptyBefore = g_allocations.load();
        for (int frame = 0; frame < kEmptyFrames; ++frame)
        {
            Game::Update(game);
            Game::Render(game);
        }
        state.counters["empty stack allocations/frame"] =
            double(g_allocations.load() - emptyBefore) / double(kEmptyFrames);

        SceneManager::ReplaceScenes(&engine.sceneManager, SceneId::Of<GameMainMenuScene>());
        settle();
        if (dynamic_cast<GameMainMenuScene*>(engine.sceneManager.GetTopScene()) == nullptr)
            state.SkipWithError("the main menu is not the top scene");

        const uint64_t allocationsBefore = g_allocations.load();
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            Game::Update(game);
            Game::Render(game);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["allocations/frame"] =
            double(g_allocations.load() - allocationsBefore) / double(state.iterations());
        Game::Shutdown(game);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
}

BENCHMARK(BM_MainMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
} // namespace
