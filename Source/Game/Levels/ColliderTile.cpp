/*
 * Keeps a tile record's placement and turns it back into a record when the solid entity is
 * created, with a callback that adds nothing.
 */
#include "Game/Levels/ColliderTile.h"

#include "Game/Levels/SolidTile.h"

ColliderTile::ColliderTile(const Tiles::Tile& tile)
    : cell(tile.cell), size(tile.size), position(tile.position), depth(tile.depth)
{
}

void ColliderTile::AddToSpace(X::Space& space, X::Entity parent)
{
    const Tiles::Tile tile{cell, size, position, depth};
    entity = Tiles::AddSolidTileEntity(space, parent, tile, "ColliderTile ", [](X::Entity) {});
}
