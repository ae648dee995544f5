#pragma once
// Shows the level's first layer on the editor's grid: the grid takes the
// level's size, every square is hidden, and each tile of the layer shows in
// its type's editor colour at once. A loaded level may hold cells outside its
// own size (the file's); they are skipped, since the grid has no cell there.

namespace LevelEditor
{
class Data;
class Grid;

void RefillGrid(Grid& grid, const Data& data);
} // namespace LevelEditor
