// The player-select panel's RecolourPreview, which runs on every hex the
// player focuses: both robot sheets (whole and damaged, 2100 x 260 each)
// recoloured with the panel's four colours and both textures uploaded again,
// on a device of a display of the benchmark's own. It should stay well within
// a 60 Hz frame (16.7 ms) in the optimised build. The reported time is per
// call, in milliseconds.

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Match/UIPlayerSelect.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Support/RenderingSession.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>

namespace
{
constexpr hv::WindowSize kSize{640, 360};

void BM_RecolourPreview(benchmark::State& state)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::getenv("KORVANE_SOURCE_DIR"));
    {
        BenchmarkSupport::RenderingSession session(kSize, "Korvane recolour benchmark");
        TextureWrapper::SetDefaultDevice(&session.renderer->GetDevice());
        session.renderer->AddRenderingContext(new GameRenderingContext(*session.renderer))->Initialise();
        {
            X::Space space;
            auto panel = UIPlayerSelect::Create(space, X::NullEntity, {0.0f, 0.0f}, 0);
            int colour = 0;
            for (auto _ : state)
            {
                // A new colour each time, as the focus walks the grid.
                panel->SetColour(0, colour++ & 15, true);
                const auto start = std::chrono::steady_clock::now();
                panel->RecolourPreview();
                const auto end = std::chrono::steady_clock::now();
                state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            }
            panel.reset();
            space.DestroyPendingEntities();
        }
        session.renderer->GetDevice().Get().waitIdle();
        AssetRegistry::Shutdown();
        TextureWrapper::SetDefaultDevice(nullptr);
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_RecolourPreview)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const BenchmarkSupport::OwnDisplay display(static_cast<int>(kSize.width), static_cast<int>(kSize.height));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
