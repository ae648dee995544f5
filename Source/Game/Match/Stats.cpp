/*
 * Turns match events into stored counters and achievement requests. The functions share one state,
 * in which an event leaves a stamp or mark that a later one tests: a swap before a death, a short
 * hold before a pick-up, the first match point before the result. Install supplies the two stores;
 * without them nothing is counted or requested, but the stamps are still kept.
 */
#include "Game/Match/Stats.h"

#include "Engine/Source/Platform/Clock.h"
#include "Game/Match/Achievements.h"
#include "Game/Match/UserStats.h"

#include <cstdint>
#include <set>
#include <string>

namespace
{
// The windows below are in the same ticks: 5,000,000 make 500 ms and 1,500,000 make 150 ms.
constexpr int64_t kTicksPerMillisecond = 10'000;
// A death this soon after a swap is the swap's doing.
constexpr int64_t kSwapDeathWindow = 5'000'000;
// A delivery: the ball picked up again this soon after a quick hold ended.
constexpr int64_t kDeliveryWindow = 1'500'000;
constexpr int kQuickHoldMilliseconds = 500;
// The swap and hold-end stamps start long past: taking the clock at start
// would credit a death in the first half second to a swap nobody made.
constexpr int64_t kLongAgo = INT64_MIN / 2;

struct StatsState
{
    UserStats* stats = nullptr;
    Achievements* achievements = nullptr;
    Stats::Clock clock = &Platform::GetTicks;
    std::set<int32_t> diedPlayers;
    int32_t firstMatchPointPlayer = -1;
    int64_t lastSwapTime = kLongAgo;
    int64_t lastPickUpTime = Platform::GetTicks();
    int64_t lastHoldEndTime = kLongAgo;
    // Above the quick-hold limit, so the first pick-up cannot pass for a delivery.
    int lastHoldMilliseconds = 1001;
};

StatsState& State()
{
    static StatsState state;
    return state;
}

int64_t Now()
{
    return State().clock();
}

void Request(const char* achievement)
{
    if (State().achievements != nullptr)
        (void)State().achievements->Unlock(achievement);
}

std::string ModifierCounter(int index)
{
    return std::to_string(index) + "Modifier";
}
} // namespace

namespace Stats
{
void Install(UserStats* stats, Achievements* achievements)
{
    // Both pointers are borrowed and have to stay valid until replaced; null switches that half
    // off.
    State().stats = stats;
    State().achievements = achievements;
}

void SetClock(Clock clock)
{
    State().clock = clock != nullptr ? clock : &Platform::GetTicks;
}

void ResetMatchState()
{
    StatsState& state = State();
    state.diedPlayers.clear();
    state.firstMatchPointPlayer = -1;
    state.lastSwapTime = state.lastHoldEndTime = kLongAgo;
    state.lastPickUpTime = Now();
    state.lastHoldMilliseconds = 1001;
}

// Returns the new count, 1 for a counter not stored before. Without a store it returns 0, which
// meets none of the callers' thresholds.
int64_t Increment(std::string_view counter)
{
    UserStats* stats = State().stats;
    if (stats == nullptr)
        return 0;
    const UserStats::Value current = stats->Get(counter);
    const int64_t value = current.found ? current.value + 1 : 1;
    stats->Set(counter, value);
    return value;
}

void OnGameStarted(int players, int32_t winnerId)
{
    StatsState& state = State();
    const int64_t games = Increment(kGameStarted);
    Request("ACHIEVEMENT_PLAY_1_GAMES");
    if (games >= 100)
        Request("ACHIEVEMENT_PLAY_100_GAMES");
    if (players == 4)
        Request("ACHIEVEMENT_FRIENDS");
    if (!state.diedPlayers.contains(winnerId))
        Request("ACHIEVEMENT_DEATHLESS");
    if (winnerId != state.firstMatchPointPlayer)
        Request("ACHIEVEMENT_COMEBACK");
    // Cleared after the tests above have read them, so the next game starts without marks.
    state.diedPlayers.clear();
    state.firstMatchPointPlayer = -1;
}

void OnPlayerDied(int32_t playerId)
{
    StatsState& state = State();
    const int64_t deaths = Increment(kPlayerDeaths);
    // With no swap yet the stamp is half of INT64_MIN, which makes the difference huge without
    // overflowing.
    if (Now() - state.lastSwapTime < kSwapDeathWindow)
        Request("ACHIEVEMENT_SWAP");
    if (deaths >= 100)
        Request("ACHIEVEMENT_DEATHS");
    state.diedPlayers.insert(playerId);
}

void OnHazardDeath()
{
    Request("ACHIEVEMENT_HAZARDS");
}

void OnModifierPlayed(int modifierIndex, int modifierCount)
{
    // Counted before the check, so the modifier just played can be the one that completes the set.
    Increment(ModifierCounter(modifierIndex));
    UserStats* stats = State().stats;
    if (stats == nullptr)
        return;
    for (int i = 0; i < modifierCount; ++i)
    {
        if (!stats->Get(ModifierCounter(i)).found)
            return;
    }
    Request("ACHIEVEMENT_MODIFIERS");
}

void OnOddballPickedUp()
{
    StatsState& state = State();
    const int64_t pickUps = Increment(kOddballPickedUp);
    const int64_t now = Now();
    state.lastPickUpTime = now;
    if (pickUps >= 100)
        Request("ACHIEVEMENT_ODDBALL_HOLDER");
    // Tests the hold measured before this pick-up: after a 300 ms hold, taking the ball again
    // within 100 ms counts, after 200 ms it does not.
    if (state.lastHoldMilliseconds < kQuickHoldMilliseconds && now - state.lastHoldEndTime < kDeliveryWindow)
        Request("ACHIEVEMENT_DELIVERY");
}

void MeasureOddballHold()
{
    StatsState& state = State();
    const int64_t now = Now();
    state.lastHoldMilliseconds = static_cast<int>((now - state.lastPickUpTime) / kTicksPerMillisecond);
    state.lastHoldEndTime = now;
}

void MarkFirstPlayer(int32_t playerId)
{
    // -1 stands for nobody yet; later ids are ignored until the mark is reset.
    if (State().firstMatchPointPlayer == -1)
        State().firstMatchPointPlayer = playerId;
}

void MarkSwap()
{
    State().lastSwapTime = Now();
}
} // namespace Stats
