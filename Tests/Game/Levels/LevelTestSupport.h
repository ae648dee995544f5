/*
 * Gives the tests tile type ids and a ready-made level, so that a case can be written as a short
 * list of cells.
 */
#pragma once
// Small builders shared by the level tests.

#include "Game/Levels/LevelFile.h"
#include "Game/Levels/TileTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace LevelTests
{
// The id is asked of a temporary tile, so the tests follow the tile class and repeat no number.
inline uint32_t ColliderId()
{
    return ColliderTile().GetTypeId();
}
inline uint32_t PlatformId()
{
    return PlatformTile().GetTypeId();
}
inline uint32_t SpawnId()
{
    return SpawnPointTile().GetTypeId();
}
inline uint32_t OddballId()
{
    return OddballSpawnTile().GetTypeId();
}

struct Cell
{
    int32_t x;
    int32_t y;
    uint32_t type;
};

// A 40 by 23 level of one layer at `zDepth` holding the cells.
inline LevelFile::Level MakeLevel(std::initializer_list<Cell> cells, int32_t zDepth = 0,
                                  const std::string& gameModes = "0000000000000011")
{
    LevelFile::Level level;
    level.width = 40;
    level.height = 23;
    level.name = "Test";
    level.category = "Tests";
    level.gameModes = gameModes;
    // The layer is added even for an empty list, so MakeLevel({}) has one layer without cells.
    LevelFile::Layer& layer = level.layers.emplace_back();
    layer.zDepth = zDepth;
    // A position given twice keeps the later type, and positions are not checked against the 40 by
    // 23 size.
    for (const Cell& cell : cells)
        layer.cells[cell.x][cell.y] = cell.type;
    return level;
}
} // namespace LevelTests
