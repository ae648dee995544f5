#pragma once
// The level editor's grid as sprites: "GridRoot" at the world origin, and for
// each cell an outline "Cell[c,r]" of texture "SquareOutline" (12 by 12, grey
// at rest) with its tile square "Tile" of texture "Square" inside it, hidden
// until the cell holds a tile. Both textures are white and take the grid's
// colours.

#include "Engine/Source/ECS/Entity.h"

namespace X
{
class Space;
}

namespace LevelEditor
{
class Grid;

// Makes "GridRoot", installs the cell builder and sizes the grid to
// (columns, rows); returns the root.
X::Entity BuildEditorGrid(X::Space& space, Grid& grid, int columns, int rows);
} // namespace LevelEditor
