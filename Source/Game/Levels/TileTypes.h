#pragma once
// The game's four tile types, registered in this order: ColliderTile,
// PlatformTile, SpawnPointTile, OddballSpawnTile.

#include "Game/Levels/ColliderTile.h"
#include "Game/Levels/OddballSpawnTile.h"
#include "Game/Levels/PlatformTile.h"
#include "Game/Levels/SpawnPointTile.h"

namespace Tiles
{
// The first step of start-up, before the engine exists.
void RegisterTileTypes();
} // namespace Tiles
