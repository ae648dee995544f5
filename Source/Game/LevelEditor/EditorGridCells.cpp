/*
 * Builds a grid's sprites through a callback handed to the grid, which gives it the cell's
 * entities and index. The outlines hang under one root and each tile under its outline, so moving
 * the root moves them all.
 */
#include "Game/LevelEditor/EditorGridCells.h"

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/LevelEditor/Grid.h"
#include "Game/LevelEditor/LevelEditorContent.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/UIHelpers.h"

#include <string>

namespace LevelEditor
{
X::Entity BuildEditorGrid(X::Space& space, Grid& grid, int columns, int rows)
{
    const X::Entity root = UI::CreateGroup(space, X::NullEntity, "GridRoot", {0.0f, 0.0f});
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(LevelEditorContent::kEditorPackage);
    const float size = grid.GetCellSize();
    // Installed before Resize so that it is in place when the cells are made. It captures by value
    // because the grid may run it after this function has returned; a later change of cell size
    // does not reach it.
    grid.SetCellBuilder(
        [root, package, size](X::Space& s, Grid::Cell& cell, Grid::CellIndex index)
        {
            const auto [c, r] = index;
            UI::AddNode(s, cell.outline, root);
            // Adding 0.5 gives the cell's centre: with size 12, cell (2, 0) lies at (30, 6).
            UI::CreateSprite(s, cell.outline, "Cell[" + std::to_string(c) + "," + std::to_string(r) + "]", package,
                             "SquareOutline", {size, size},
                             {(static_cast<float>(c) + 0.5f) * size, (static_cast<float>(r) + 0.5f) * size}, false);
            s.GetComponent<CTransform>(cell.outline).SetLayer(-0.5f);
            s.GetComponent<CUniformsForward>(cell.outline).colour = cell.outlineColour;

            // As a child of the outline, the tile is centred with a zero offset.
            UI::AddNode(s, cell.tile, cell.outline);
            UI::CreateSprite(s, cell.tile, "Tile", package, "Square", {Grid::kTileScale, Grid::kTileScale},
                             {0.0f, 0.0f}, false);
            s.GetComponent<CTransform>(cell.tile).SetLayer(-0.6f);
            UI::SetVisible(s, cell.tile, false);
        });
    grid.Resize(columns, rows);
    return root;
}
} // namespace LevelEditor
