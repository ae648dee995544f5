/*
 * Holds what tile types share: the id taken from the display name, the grid position of a cell,
 * and empty defaults for the hooks.
 */
#include "Game/Levels/Preset.h"

#include "Engine/Source/Core/Hash.h"

namespace Tiles
{
uint32_t TypeIdOf(std::string_view displayName)
{
    return static_cast<uint32_t>(Hash::Fnv1a64(displayName));
}

Tile MakeTile(glm::ivec2 cell, int32_t depth)
{
    Tile tile;
    tile.cell = cell;
    // Cell (2, 1) lands at x = 2 * 16 + 0 = 32 and y = 15.652174 - 8 = 7.652174.
    tile.position = {static_cast<float>(cell.x) * kColumnPitch + kGridOrigin.x,
                     static_cast<float>(cell.y) * kRowPitch + kGridOrigin.y};
    tile.depth = static_cast<float>(depth);
    return tile;
}

void Preset::OnCreate(void*) {}

void Preset::Update(float) {}

uint32_t Preset::GetTypeId() const
{
    return TypeIdOf(GetDisplayName());
}

void EmptyTile::AddToSpace(X::Space&, X::Entity) {}
} // namespace Tiles
