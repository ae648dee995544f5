#pragma once
// The decisions of a Neo deathmatch that depend on the records alone: which
// modifiers a match may draw, which ones shut each other out, when a tally
// draws, what a kill is worth with streaks, who wears a crown and where the
// roulette step goes. The mode wires them to the scenes; here they are tested
// as tables.

#include "Game/Match/PlayerScore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace NeoRules
{
inline constexpr int kModifierCount = 11;
inline constexpr int kOverclock = 0;
inline constexpr int kBoomerang = 1;
inline constexpr int kCrushers = 2;
inline constexpr int kFlood = 3;
inline constexpr int kFallingDebris = 4;
inline constexpr int kLastResort = 5;
inline constexpr int kGravityShift = 6;
inline constexpr int kGravityJump = 7;
inline constexpr int kSwap = 8;
inline constexpr int kMomentum = 9;
inline constexpr int kCannibalize = 10;

extern const std::array<std::string_view, kModifierCount> kModifierNames;
extern const std::array<std::string_view, kModifierCount> kModifierDescriptions;

// 0 to 10 in order; with two players or fewer Last Resort and Cannibalize
// stay out (a bomb or a shield decides too much in a duel).
std::vector<int> BasePool(size_t playerCount);

// The index an applied modifier removes from the pool, or -1.
int ExcludedBy(int index);

// Removes the first occurrence, keeping the order of the rest.
void RemoveFromPool(std::vector<int>& pool, int index);

struct TallyReading
{
    bool matchPoint = false;
    int32_t winnerId = -1;
    bool crossedTarget = false;
    bool crossedHalf = false;
};

// Reads a tally before its set-up runs and moves every streak on: a survivor's
// grows, the others' restart. The records are walked in join order, so among
// two survivors already on match point the last one joined is the winner.
TallyReading ReadTally(ScoreMap& scores, uint32_t target);

// At most one draw per tally: the first tally of a match, a crossing of the
// target, or the match's first crossing of half the target.
bool ShouldDraw(const TallyReading& reading, bool halfwayDrawDone, bool noneApplied);

// 1 below a streak of 3, then one more per round survived.
int32_t KillPoints(int32_t victimStreak);

bool WearsCrown(const PlayerScore& record);

enum class RouletteStep
{
    Forward, // the arena has just ended: on to the tally
    Show,    // a modifier is new since the last roulette
    Back,    // nothing new: straight back to the arena
};
RouletteStep RouteRoulette(bool arenaWasLast, bool roulettePending);
} // namespace NeoRules
