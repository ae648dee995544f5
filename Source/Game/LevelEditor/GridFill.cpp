/*
 * Redraws the grid from the level's data. Resize must come first, because HideAllTiles and
 * Contains both go by the grid's current size.
 */
#include "Game/LevelEditor/GridFill.h"

#include "Game/LevelEditor/Grid.h"
#include "Game/Levels/LevelData.h"

namespace LevelEditor
{
void RefillGrid(Grid& grid, const Data& data)
{
    grid.Resize(data.width, data.height);
    grid.HideAllTiles();
    // A level without layers leaves bare outlines, and front() below needs at least one.
    if (data.layers.empty())
        return;
    for (const auto& [x, column] : data.layers.front().cells)
        for (const auto& [y, tile] : column)
            if (grid.Contains(tile.cell))
                grid.ShowTile(tile.cell, tile.GetEditorColor(), true);
}
} // namespace LevelEditor
