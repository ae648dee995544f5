#include "Game/Levels/PlatformTile.h"

#include "Game/Levels/SolidTile.h"
#include "Game/Levels/Tilemap.h"

#include <limits>

PlatformTile::PlatformTile(const Tiles::Tile& tile, const Tiles::Tilemap& map, int32_t layerIndex)
    : capState(CapStateAt(map, layerIndex, tile.cell)), cell(tile.cell), size(tile.size), position(tile.position),
      depth(tile.depth)
{
}

int32_t PlatformTile::CapStateAt(const Tiles::Tilemap& map, int32_t layerIndex, glm::ivec2 cell)
{
    // Cells come from files and may sit at the ends of the int32 range, where
    // there is no neighbour to look at.
    const bool hasLeft =
        cell.x != std::numeric_limits<int32_t>::min() && map.GetTile(layerIndex, {cell.x - 1, cell.y}) != nullptr;
    const bool hasRight =
        cell.x != std::numeric_limits<int32_t>::max() && map.GetTile(layerIndex, {cell.x + 1, cell.y}) != nullptr;
    int32_t state = kInner;
    if (!hasLeft)
        state = kLeftEnd;
    if (!hasRight)
        state = kRightEnd;
    return state;
}

glm::ivec2 PlatformTile::SheetCellOf(int32_t capState)
{
    switch (capState)
    {
    case kLeftEnd:
        return {0, 0};
    case kRightEnd:
        return {2, 1};
    default:
        return {1, 0};
    }
}

void PlatformTile::AddToSpace(X::Space& space, X::Entity parent)
{
    const Tiles::Tile tile{cell, size, position, depth};
    // The sprite (quad mesh, forward uniforms on the sheet cell of capState)
    // joins here once the object pass gives those components their fields.
    entity = Tiles::AddSolidTileEntity(space, parent, tile, "Platform ", [](X::Entity) {});
}
