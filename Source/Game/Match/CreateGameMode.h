#pragma once
// The game-mode catalogue and the one way to ask for a mode. The table lives
// here, below the modes themselves, so that the menus, the level data and the
// editor can read it and ask for a mode without linking the match: the match's
// start-up installs the factory that builds the modes, and until it has,
// asking for a mode builds nothing.
//
// A request never switches modes at once: the factory hands the new mode to
// the game-mode holder as its pending mode, which the holder installs at the
// end of the frame.

#include <functional>
#include <string>

class KorvaneGameMode;

namespace GameModes
{
inline constexpr int kClassicDeathmatch = 0;
inline constexpr int kNeoDeathmatch = 1;
inline constexpr int kOddball = 2;
inline constexpr int kCount = 3;
} // namespace GameModes

struct GameModeInfo
{
    std::string name;
    std::string description;
    std::string requirements;
};

// The catalogue row of mode `index`; the index must be 0, 1 or 2.
const GameModeInfo& GetGameModeInfo(int index);

// Builds the mode of a valid index, makes it the holder's pending mode and
// returns it, or returns nullptr when it builds nothing (the factory knows no
// such mode yet).
using GameModeFactory = std::function<KorvaneGameMode*(int index)>;
void InstallGameModeFactory(GameModeFactory factory);

// For 0, 1 or 2: the installed factory's mode (nullptr without a factory).
// Any other index builds and changes nothing and gives nullptr. The pointer
// stays valid until the holder replaces the mode; the caller does not own it.
KorvaneGameMode* CreateGameMode(int index);
