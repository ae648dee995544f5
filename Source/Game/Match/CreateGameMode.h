#pragma once
// Asking for a game mode. The match code that makes the game modes does not
// exist yet, so a request only records the index of the mode asked for, which
// the match code will take and make when it arrives.

#include <optional>

namespace GameModes
{
inline constexpr int kClassicDeathmatch = 0;
inline constexpr int kNeoDeathmatch = 1;
inline constexpr int kOddball = 2;
inline constexpr int kCount = 3;
} // namespace GameModes

// Records `index` (0 Classic Deathmatch, 1 Neo Deathmatch, 2 Oddball) as the
// pending mode; any other value records nothing.
void CreateGameMode(int index);
// The pending mode index, cleared by the call; empty when none is pending.
std::optional<int> TakePendingGameMode();
