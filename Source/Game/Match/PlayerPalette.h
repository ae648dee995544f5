#pragma once
// The 16 colours a player picks from on the player select, as 0-255 RGB. They
// are the fighters' own player colours (entry 0 of a palette selection lights
// the robot in the arena in the same colour), so both read one table.

#include "Game/Players/PlayerColours.h"

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr const std::array<PlayerColours::Rgb, PlayerColours::kRows>& PlayerPalette =
    PlayerColours::kPlayerColours;

// The robot variants by index: 0 Ronin, 1 Shinobi, 2 Oni.
inline constexpr std::array<std::string_view, 3> PlayerVariantNames = {"Ronin", "Shinobi", "Oni"};
