#pragma once
// What choosing a tile type in the editor's tile panel shows: the type's name
// and description in capitals, and for the spawn-point type a dimmed cursor
// carrying the pulsing spawn marker, so a player sees where a robot will
// stand. The swatches list the registered types in registration order.

#include <cstdint>
#include <string>
#include <vector>

namespace LevelEditor
{
struct TileChoice
{
    uint32_t type = 0;
    std::string name;
    std::string description;
    bool spawnPoint = false;
    float cursorOpacity = 1.0f;
    bool markerShown = false;
};

inline constexpr float kSpawnCursorOpacity = 0.3f;

// The registered tile types, in registration order.
const std::vector<uint32_t>& EditorTileTypes();
// A type that is not registered shows empty texts.
TileChoice ChooseTile(uint32_t type);
} // namespace LevelEditor
