#pragma once
// The decisions of a match, as functions of the score records alone, so the
// modes and the round screens share one rule each and the rules are tested
// without scenes. Where a rule walks "the players in order", the order is the
// join order: the score map itself has no order worth keeping.

#include "Game/Match/PlayerScore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace MatchRules
{
// The audio state group of a match and its three states.
inline constexpr uint32_t kMatchStateGroup = 0x87E2208Bu;
inline constexpr uint32_t kArenaState = 0xAF1BC5FFu;
inline constexpr uint32_t kWinnerState = 0xE28437BDu;
inline constexpr uint32_t kMatchPointState = 0x3BBDB7ACu;

// The score that puts a player on match point: 5 per opponent.
uint32_t TargetScore(size_t playerCount);

// The records, by join order.
std::vector<PlayerScore*> ByJoinOrder(ScoreMap& scores);
std::vector<const PlayerScore*> ByJoinOrder(const ScoreMap& scores);

// A new round: everyone alive, round counters cleared.
void StartRound(ScoreMap& scores);

struct KillResult
{
    bool scored = false;    // false: the killer is no player of the match
    bool roundOver = false; // at most one left standing, in a match of several
};

// Classic scoring of one kill, `living` being the players still alive after
// it: a kill scores 1 for the killer, a death of one's own doing 1 for the
// pot; the victim is out; when at most one is left in a match of several, the
// survivor (if any) takes the pot and the pot is emptied.
KillResult ScoreClassicKill(ScoreMap& scores, int32_t& pot, int32_t killerId, int32_t victimId, int living);

// The tally's set-up: every score and previous score is clamped to the
// target in the mode's records too, the copies are returned by join order, and
// each record's previous score becomes its clamped score.
std::vector<PlayerScore> PrepareTally(ScoreMap& scores, uint32_t target);

struct TallyVerdict
{
    bool matchPoint = false; // some score has reached the target
    int32_t winnerId = -1;   // a survivor who was already on match point; the last by join order
};

// Classic's reading of a tally, before the tally set-up has run.
TallyVerdict JudgeClassicTally(const ScoreMap& scores, uint32_t target);

// Leaving a tally that found a winner: the winner's previous score gains 1, so
// the winner ranks first even when tied.
void CreditMatchWinner(ScoreMap& scores, int32_t winnerId);

struct WinnerRow
{
    int32_t id = 0;
    uint32_t previousScore = 0;
    std::array<int32_t, 3> colour{255, 255, 255};
    int32_t joinOrder = 0;
    int32_t portraitTexture = -1;
};

// The winner scene's rows: highest previous score first, ties by join order.
std::vector<WinnerRow> WinnerRows(const ScoreMap& scores);

// The arena's audio state for a round.
uint32_t ArenaAudioState(bool matchPointReached);
} // namespace MatchRules
