#pragma once
// What the match tells the statistics: counters go to the installed
// UserStats, achievement requests to the installed Achievements. Nothing is
// counted while none is installed. The match-long state (who died, who was
// first on match point, the swap and pick-up stamps) is process-wide and
// ends with each finished match.

#include <cstdint>
#include <string_view>

class UserStats;
class Achievements;

namespace Stats
{
inline constexpr const char* kGameStarted = "GameStartedStat";
inline constexpr const char* kPlayerDeaths = "PlayerDeathsStat";
inline constexpr const char* kOddballPickedUp = "OddballPickedUpStat";

// Not owned; either may be null.
void Install(UserStats* stats, Achievements* achievements);
// The monotonic clock in 100 ns ticks; null restores the platform clock.
using Clock = int64_t (*)();
void SetClock(Clock clock);
// The match-long state as at program start.
void ResetMatchState();

int64_t Increment(std::string_view counter);
void OnGameStarted(int players, int32_t winnerId);
void OnPlayerDied(int32_t playerId);
void OnHazardDeath();
void OnModifierPlayed(int modifierIndex, int modifierCount);
void OnOddballPickedUp();
void MeasureOddballHold();
void MarkFirstPlayer(int32_t playerId);
void MarkSwap();
} // namespace Stats
