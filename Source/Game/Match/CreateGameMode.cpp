/*
 * Holds the fixed table of mode texts and one factory slot shared by the whole program. The table
 * can be read without set-up, while CreateGameMode goes through the slot that
 * InstallGameModeFactory fills.
 */
#include "Game/Match/CreateGameMode.h"

#include <array>
#include <cassert>
#include <utility>

namespace
{
// A row's position is its mode index, so the rows must keep the order of the GameModes constants.
const std::array<GameModeInfo, GameModes::kCount> kCatalogue = {{
    {"Classic Deathmatch",
     "Classic Deathmatch from the original\nKorvane 4100. Get eliminations to score\npoints and try to be the last one "
     "standing!",
     "Requirements:\n - 4+ Spawn Points"},
    {"Neo Deathmatch",
     "Deathmatch with some new twists. Activate\ngame-altering modifiers, get eliminations to\nscore points, and try "
     "to be the last one\nstanding! Robots on win streaks have crowns,\neliminate one to claim bonus points.",
     "Requirements:\n - 4+ Spawn Points"},
    {"Oddball",
     "Carry a nuclear core and keep it away from\nthe other robots until the timer runs out.\nRespawning is enabled.",
     "Requirements:\n - 4+ Spawn Points\n - 1+ Oddball Spawn Points"},
}};

GameModeFactory& InstalledFactory()
{
    // Made on first use, so an install from another source file's static start-up finds it
    // constructed.
    static GameModeFactory factory;
    return factory;
}
} // namespace

const GameModeInfo& GetGameModeInfo(int index)
{
    // An NDEBUG build drops this check, so the caller has to keep the range.
    assert(index >= 0 && index < GameModes::kCount && "GetGameModeInfo: the game-mode index must be 0, 1 or 2");
    return kCatalogue[static_cast<size_t>(index)];
}

void InstallGameModeFactory(GameModeFactory factory)
{
    InstalledFactory() = std::move(factory);
}

KorvaneGameMode* CreateGameMode(int index)
{
    if (index < 0 || index >= GameModes::kCount)
        return nullptr;
    const GameModeFactory& factory = InstalledFactory();
    // Calling an empty std::function throws, so an empty slot is answered with nullptr.
    return factory ? factory(index) : nullptr;
}
