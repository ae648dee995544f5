/*
 * Fills the preset registry that Tilemap::Build consults; cells with unregistered ids get no tile
 * object.
 */
#include "Game/Levels/TileTypes.h"

#include "Game/Levels/PresetRegistry.h"

namespace Tiles
{
void RegisterTileTypes()
{
    RegisterTileType<ColliderTile>();
    RegisterTileType<PlatformTile>();
    RegisterTileType<SpawnPointTile>();
    RegisterTileType<OddballSpawnTile>();
}
} // namespace Tiles
