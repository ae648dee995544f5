#pragma once
// The data both spawn tile types keep: a point and a depth, nothing in the
// space. The point is the cell's corner opposite its position (the top right).

#include "Game/Levels/Preset.h"

namespace Tiles
{
struct SpawnPoint
{
    SpawnPoint() = default;
    explicit SpawnPoint(const Tile& tile) : point(tile.position + tile.size), depth(tile.depth) {}

    glm::vec2 point{0.0f, 0.0f};
    float depth = 0.0f;
};
} // namespace Tiles
