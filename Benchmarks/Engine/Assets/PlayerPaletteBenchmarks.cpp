// `Image::ApplyPlayerPalette` over a robot's sheet pair (2100 x 260, the
// index picture and its colours), as the player-select panel runs it twice
// per colour change. The anchor copies the same number of output bytes, so
// the ratio says what the recolouring costs beyond touching the memory.

#include "Engine/Source/Assets/Image.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>

namespace
{
const std::filesystem::path kSheets = std::filesystem::path(KORVANE_ASSET_ROOT) / "Assets/ClassicMode/Ronin";

void BM_ApplyPlayerPaletteToARobotSheetPair(benchmark::State& state)
{
    const Image index = Image::Load(kSheets / "Indexed.png", 4);
    const Image colour = Image::Load(kSheets / "Colored.png", 4);
    if (index.GetPixelCount() == 0 || colour.GetPixelCount() != index.GetPixelCount())
    {
        state.SkipWithError("build the content first: the ronin's sheets are missing");
        return;
    }
    Image output = Image::CreateBlank(index.GetWidth(), index.GetHeight(), 4);
    Image::PaletteSelection selection = {0, 11, 2, 5};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(index.ApplyPlayerPalette(colour, output, selection));
        benchmark::ClobberMemory();
        selection[0] = (selection[0] + 1) % Image::kPaletteRows;
    }
    state.SetItemsProcessed(state.iterations() * index.GetPixelCount());
}
BENCHMARK(BM_ApplyPlayerPaletteToARobotSheetPair)->Unit(benchmark::kMicrosecond);

void BM_AnchorCopyARobotSheet(benchmark::State& state)
{
    const Image index = Image::Load(kSheets / "Indexed.png", 4);
    if (index.GetPixelCount() == 0)
    {
        state.SkipWithError("build the content first: the ronin's sheets are missing");
        return;
    }
    Image output = Image::CreateBlank(index.GetWidth(), index.GetHeight(), 4);
    for (auto _ : state)
    {
        std::memcpy(output.GetPixels(), index.GetPixels(), static_cast<std::size_t>(index.GetPixelCount()) * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * index.GetPixelCount());
}
BENCHMARK(BM_AnchorCopyARobotSheet)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
