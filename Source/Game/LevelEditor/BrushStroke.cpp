/*
 * Turns presses and held moves into tile edits, changing the grid and the level data together
 * through ApplyBrush.
 */
#include "Game/LevelEditor/BrushStroke.h"

#include "Game/LevelEditor/Grid.h"
#include "Game/Levels/LevelData.h"

namespace LevelEditor
{
bool ApplyBrush(Grid& grid, Data& data, glm::vec2 world, bool cursorActive)
{
    if (!cursorActive)
        return false;
    const glm::ivec2 cell = grid.WorldToCell(world);
    if (!grid.Contains(cell))
        return false;
    if (data.tool == kPlaceMode)
    {
        grid.ShowTile(cell, data.GetBrushColor(), false);
        data.PlaceTile(cell);
    }
    else if (data.tool == kRemoveMode)
    {
        grid.HideTile(cell);
        data.EraseTile(cell);
    }
    // True means the cell is in the grid, even if the tile was already that way.
    return true;
}

void BrushStroke::Press(Grid& grid, Data& data, glm::vec2 world, bool cursorActive, bool gridFocused, bool removeButton)
{
    data.tool = removeButton ? kRemoveMode : kPlaceMode;
    Accept(grid, data, world, cursorActive, gridFocused);
}

void BrushStroke::Accept(Grid& grid, Data& data, glm::vec2 world, bool cursorActive, bool gridFocused)
{
    // A stroke starts only when its first cell was accepted, so a press outside the grid cannot
    // paint by dragging in.
    if (gridFocused && ApplyBrush(grid, data, world, cursorActive))
        painting = true;
}

void BrushStroke::Hold(Grid& grid, Data& data, glm::vec2 world, bool cursorActive, bool gridFocused)
{
    // The result is ignored: leaving the grid skips cells but keeps the stroke alive.
    if (painting && gridFocused)
        ApplyBrush(grid, data, world, cursorActive);
}
} // namespace LevelEditor
