// The level editor's grid walks every cell each frame (flash and pop timers)
// and is refilled from the level after every load or new level. Measured at
// the standard 40 x 23 and at the largest level the editor takes, 64 x 48,
// on cells with a transform and a render flag (the parts the walk writes;
// the sprites' uniforms are written only for cells that animate), in the
// same run as the game-scene frame it is compared with.

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/LevelEditor/Grid.h"
#include "Game/LevelEditor/GridFill.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/TileTypes.h"
#include "Game/Rendering/CRender.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>

// The process's operator new count, kept by the rendering benchmarks' file.
extern std::atomic<uint64_t> g_allocations;

namespace
{
struct EditorGrid
{
    explicit EditorGrid(int32_t columns, int32_t rows)
    {
        Tiles::RegisterTileTypes();
        grid.SetCellBuilder(
            [](X::Space& s, LevelEditor::Grid::Cell& cell, LevelEditor::Grid::CellIndex)
            {
                for (X::Entity entity : {cell.outline, cell.tile})
                {
                    s.AddComponent<CTransform>(entity);
                    s.AddComponent<CRender>(entity);
                }
            });
        data.width = columns;
        data.height = rows;
        data.ResetToDefault();
        LevelEditor::RefillGrid(grid, data);
    }

    X::Space space;
    LevelEditor::Grid grid{space};
    LevelRegistry registry;
    LevelEditor::Data data{registry};
};

void Report(benchmark::State& state, uint64_t allocationsBefore)
{
    state.counters["allocations/iteration"] =
        benchmark::Counter(double(g_allocations.load() - allocationsBefore) / double(state.iterations()));
}

void BM_EditorGridUpdate(benchmark::State& state)
{
    EditorGrid editor(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    // A stroke across the grid keeps a row of cells flashing and popping.
    const uint64_t before = g_allocations.load();
    int32_t column = 0;
    for (auto _ : state)
    {
        editor.grid.Highlight({(static_cast<float>(column) + 0.5f) * 12.0f, 66.0f});
        editor.grid.ShowTile({column, 5}, {1.0f, 0.0f, 1.0f}, false);
        editor.grid.Update(1.0f / 60.0f);
        column = (column + 1) % static_cast<int32_t>(state.range(0));
    }
    Report(state, before);
}

void BM_EditorGridRefill(benchmark::State& state)
{
    EditorGrid editor(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        LevelEditor::RefillGrid(editor.grid, editor.data);
    Report(state, before);
}
} // namespace

BENCHMARK(BM_EditorGridUpdate)->Args({40, 23})->Args({64, 48})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorGridRefill)->Args({40, 23})->Args({64, 48})->Unit(benchmark::kMicrosecond);
