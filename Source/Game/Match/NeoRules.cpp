/*
 * Answers the rule questions of a Neo deathmatch from plain values and score records, keeping no
 * state of its own. A draw starts from BasePool, and the result of ExcludedBy can be passed to
 * RemoveFromPool to drop a clashing modifier. ReadTally turns the records into a TallyReading,
 * which ShouldDraw then judges. ReadTally is the one function that changes the records, so it must
 * run once per tally.
 */
#include "Game/Match/NeoRules.h"

#include "Game/Match/MatchRules.h"

#include <algorithm>

namespace NeoRules
{
// The position in this list is the modifier index, so the order must match the k constants in the
// header, and the descriptions below must keep the same order.
const std::array<std::string_view, kModifierCount> kModifierNames = {
    "OVERCLOCK", "BOOMERANG",     "CRUSHERS", "FLOOD", "FALLING DEBRIS", "LAST RESORT",
    "GRAVITY SHIFT", "GRAVITY JUMP", "SWAP",     "MOMENTUM", "CANNIBALIZE",
};

const std::array<std::string_view, kModifierCount> kModifierDescriptions = {
    "ALL PLAYERS MOVE 50% FASTER",
    "THROWN SWORDS COME BACK",
    "GIANT CRUSHERS SLOWLY CLOSE IN ON THE ARENA",
    "THE ARENA SLOWLY FILLS WITH SLUDGE",
    "DEADLY DEBRIS FALLS FROM THE CEILING",
    "PLAYERS DROP BOMBS ON DEATH",
    "GRAVITY REVERSES PERIODICALLY",
    "JUMPING FLIPS GRAVITY",
    "PLAYERS SWITCH PLACES AT RANDOM",
    "BUILD UP SPEED AND BECOME A DEADLY MISSILE",
    "KILLS GRANT A TEMPORARY SHIELD",
};

// Gives 9 entries for two players and all 11 for three or more.
std::vector<int> BasePool(size_t playerCount)
{
    std::vector<int> pool;
    pool.reserve(kModifierCount);
    for (int i = 0; i < kModifierCount; ++i)
        if (playerCount > 2 || (i != kLastResort && i != kCannibalize))
            pool.push_back(i);
    return pool;
}

// The pairs work both ways, so whichever of the two is applied first shuts out the other.
int ExcludedBy(int index)
{
    switch (index)
    {
    case kOverclock:
        return kMomentum;
    case kMomentum:
        return kOverclock;
    case kGravityShift:
        return kGravityJump;
    case kGravityJump:
        return kGravityShift;
    default:
        return -1;
    }
}

// An index that is not in the pool changes nothing, so the -1 from ExcludedBy can be passed
// straight in.
void RemoveFromPool(std::vector<int>& pool, int index)
{
    const auto found = std::find(pool.begin(), pool.end(), index);
    if (found != pool.end())
        pool.erase(found);
}

TallyReading ReadTally(ScoreMap& scores, uint32_t target)
{
    TallyReading reading;
    // Kept as a float so an odd target has a true midpoint: with target 5 half is 2.5, and going
    // from 2 to 3 crosses it.
    const float half = static_cast<float>(target) * 0.5f;
    for (PlayerScore* record : MatchRules::ByJoinOrder(scores))
    {
        if (record->score >= target)
            reading.matchPoint = true;
        // Tests the score from before this round, so reaching the target is not enough to win; the
        // player must survive a round that was begun at or above it.
        if (record->previousScore >= target && record->alive)
            reading.winnerId = record->id;
        // Saved before the next line overwrites the streak, so the old value remains available
        // after the tally.
        record->previousStreak = record->streak;
        record->streak = record->alive ? record->streak + 1 : 0;
        // True only in the tally where the score passes the line: with target 10, going from 9 to
        // 11 counts and going from 10 to 12 does not.
        reading.crossedTarget |= record->previousScore < target && target <= record->score;
        reading.crossedHalf |= static_cast<float>(record->previousScore) < half &&
                               half <= static_cast<float>(record->score);
    }
    return reading;
}

bool ShouldDraw(const TallyReading& reading, bool halfwayDrawDone, bool noneApplied)
{
    return reading.crossedTarget || (reading.crossedHalf && !halfwayDrawDone) || noneApplied;
}

int32_t KillPoints(int32_t victimStreak)
{
    // Streaks of 0 to 2 give 1 point, a streak of 3 gives 2 and a streak of 5 gives 4.
    return std::max(1, victimStreak - 1);
}

bool WearsCrown(const PlayerScore& record)
{
    return record.streak >= record.crownStreak;
}

RouletteStep RouteRoulette(bool arenaWasLast, bool roulettePending)
{
    // Checked first, so a pending roulette waits until the tally has been shown.
    if (arenaWasLast)
        return RouletteStep::Forward;
    return roulettePending ? RouletteStep::Show : RouletteStep::Back;
}
} // namespace NeoRules
