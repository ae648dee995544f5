#pragma once
// The pictures of the extra games (noughts and crosses, the mine field,
// Pong), by their registry names; the games take their names from here and
// the content manifest test walks the same table. The mine field's menu,
// the credits and Pong's menu use the main menu's pictures.

#include "Game/UI/ContentTexture.h"

#include <array>

namespace ExtraGamesContent
{
inline constexpr std::string_view kTicTacToePackage = "UI:Textures:TicTacToe";
inline constexpr std::string_view kMinesweeperPackage = "Minesweeper";
inline constexpr std::string_view kPongPackage = "PongTextures";

inline constexpr std::array kTextures = {
    ContentTexture{kTicTacToePackage, "Background", 640, 360},
    ContentTexture{kTicTacToePackage, "Grid", 288, 288},
    ContentTexture{kTicTacToePackage, "X", 72, 72},
    ContentTexture{kTicTacToePackage, "O", 72, 72},
    ContentTexture{kTicTacToePackage, "Outline", 72, 72},
    ContentTexture{kMinesweeperPackage, "Background", 320, 180},
    ContentTexture{kMinesweeperPackage, "Logo", 224, 126},
    ContentTexture{kMinesweeperPackage, "Cell", 19, 19},
    ContentTexture{kMinesweeperPackage, "CellFlag", 19, 19},
    ContentTexture{kMinesweeperPackage, "CellOpen", 19, 19},
    ContentTexture{kMinesweeperPackage, "CellMine", 19, 19},
    ContentTexture{kMinesweeperPackage, "CellOpenMine", 19, 19},
    ContentTexture{kPongPackage, "WhiteTexture", 4, 4},
};
} // namespace ExtraGamesContent
