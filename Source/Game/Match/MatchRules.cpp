#include "Game/Match/MatchRules.h"

#include <algorithm>
#include <cassert>

namespace MatchRules
{
uint32_t TargetScore(size_t playerCount)
{
    return playerCount <= 1 ? 0u : static_cast<uint32_t>(5 * (playerCount - 1));
}

namespace
{
template <typename Pointer, typename Map> std::vector<Pointer> SortedByJoinOrder(Map& scores)
{
    std::vector<Pointer> records;
    records.reserve(scores.size());
    for (auto& [id, record] : scores)
        records.push_back(&record);
    std::sort(records.begin(), records.end(),
              [](Pointer a, Pointer b) { return a->joinOrder != b->joinOrder ? a->joinOrder < b->joinOrder : a->id < b->id; });
    return records;
}
} // namespace

std::vector<PlayerScore*> ByJoinOrder(ScoreMap& scores)
{
    return SortedByJoinOrder<PlayerScore*>(scores);
}

std::vector<const PlayerScore*> ByJoinOrder(const ScoreMap& scores)
{
    return SortedByJoinOrder<const PlayerScore*>(scores);
}

void StartRound(ScoreMap& scores)
{
    for (auto& [id, record] : scores)
    {
        record.alive = true;
        record.roundValue = 0;
    }
}

KillResult ScoreClassicKill(ScoreMap& scores, int32_t& pot, int32_t killerId, int32_t victimId, int living)
{
    KillResult result;
    if (killerId != victimId)
    {
        const auto killer = scores.find(killerId);
        // Every credited killer has joined the match; a stray id must not
        // throw out of the physics step that reports the kill.
        assert(killer != scores.end() && "a kill was credited to a player who has no score record");
        if (killer != scores.end())
        {
            killer->second.score += 1;
            result.scored = true;
        }
    }
    else
    {
        pot += 1;
        result.scored = true;
    }
    if (const auto victim = scores.find(victimId); victim != scores.end())
        victim->second.alive = false;

    if (living <= 1 && scores.size() > 1)
    {
        for (auto& [id, record] : scores)
        {
            if (record.alive)
                record.score += static_cast<uint32_t>(pot);
        }
        pot = 0;
        result.roundOver = true;
    }
    return result;
}

std::vector<PlayerScore> PrepareTally(ScoreMap& scores, uint32_t target)
{
    std::vector<PlayerScore> copies;
    copies.reserve(scores.size());
    for (PlayerScore* record : ByJoinOrder(scores))
    {
        record->score = std::min(record->score, target);
        record->previousScore = std::min(record->previousScore, target);
        copies.push_back(*record);
        record->previousScore = record->score;
    }
    return copies;
}

TallyVerdict JudgeClassicTally(const ScoreMap& scores, uint32_t target)
{
    TallyVerdict verdict;
    for (const PlayerScore* record : ByJoinOrder(scores))
    {
        if (record->score >= target)
            verdict.matchPoint = true;
        if (record->previousScore >= target && record->alive)
            verdict.winnerId = record->id;
    }
    return verdict;
}

void CreditMatchWinner(ScoreMap& scores, int32_t winnerId)
{
    if (winnerId == -1)
        return;
    if (const auto winner = scores.find(winnerId); winner != scores.end())
        winner->second.previousScore += 1;
}

std::vector<WinnerRow> WinnerRows(const ScoreMap& scores)
{
    std::vector<WinnerRow> rows;
    for (const PlayerScore* record : ByJoinOrder(scores))
        rows.push_back({record->id, record->previousScore, record->colour, record->joinOrder, record->portraitTexture});
    // Stable over the join order, so equal scores keep it.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const WinnerRow& a, const WinnerRow& b) { return a.previousScore > b.previousScore; });
    return rows;
}

uint32_t ArenaAudioState(bool matchPointReached)
{
    return matchPointReached ? kMatchPointState : kArenaState;
}
} // namespace MatchRules
