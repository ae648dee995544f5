// Start-up of the real executable, measured from outside: from starting the
// process to the first frame it presents into its window (the first damage the
// X server reports after the window is shown). Each run gets a fresh copy of
// the asset tree and its own Xvfb display, and is stopped with SIGTERM once
// the frame has arrived; stopping is not timed.

#include "Engine/Core/ProgramProbe.h"

#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

using namespace ProgramProbe;

namespace
{
std::filesystem::path MakeFolder(const char* prefix)
{
    std::random_device device;
    const auto folder = std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(device()));
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_StartUpToFirstPresentedFrame(benchmark::State& state)
{
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    VirtualDisplay display(1280, 720);
    WindowWatcher watcher(display.Name());
    if (!source || display.Name().empty() || !watcher.Connected())
    {
        state.SkipWithError("needs KORVANE_SOURCE_DIR and a working Xvfb with the Damage extension");
        return;
    }
    for (auto _ : state)
    {
        const std::filesystem::path game = MakeFolder("korvane-startup-");
        CopyAssetTree(source, game);
        const auto started = Clock::now();
        Process process(KORVANE_PROGRAM, game,
                        {{"DISPLAY", display.Name()},
                         {"SDL_VIDEODRIVER", ""},
                         {"XDG_DATA_HOME", (game / "UserData").string()},
                         {"SDL_AUDIODRIVER", "dummy"}},
                        game / "stdout.txt", game / "stderr.txt");
        const auto deadline = started + std::chrono::seconds(60);
        std::optional<Clock::time_point> first;
        if (watcher.WaitForWindow("Korvane 4100 Ascent", process, deadline))
            first = watcher.WaitForFrames(1, deadline);
        process.Signal(SIGTERM);
        const std::optional<int> status = process.WaitForExit(Clock::now() + std::chrono::seconds(30));
        std::filesystem::remove_all(game);
        if (!first || status != 0)
        {
            state.SkipWithError("the program did not present a frame and exit cleanly");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*first - started).count());
    }
}
BENCHMARK(BM_StartUpToFirstPresentedFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

BENCHMARK_MAIN();
