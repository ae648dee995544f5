/*
 * Turns score records into a display plan. Make walks the records once, captioning each portrait
 * and gathering changed scores and streaks, then picks the leaders and the pacing from what that
 * pass left in the plan. The helpers keep no state.
 */
#include "Game/Match/TallyPlan.h"

#include <algorithm>

namespace TallyPlan
{
std::string ScoreText(uint32_t score, uint32_t target)
{
    return std::to_string(score) + " / " + std::to_string(target);
}

float XOffset(size_t k, size_t n)
{
    const float kf = static_cast<float>(k);
    switch (n)
    {
    case 0:
    case 1:
        return 0.0f;
    case 2:
        return 240.0f * kf - 120.0f;
    case 3:
        return 180.0f * kf - 180.0f;
    default:
        // The span stays 440 wide whatever n is: four portraits stand at -220, -73.3, 73.3 and
        // 220.
        return kf * 440.0f / static_cast<float>(n - 1) - 220.0f;
    }
}

float Ease(float h)
{
    return h < 0.5f ? 2.0f * h * h : 4.0f * h - 2.0f * h * h - 1.0f;
}

Plan Make(const std::vector<PlayerScore>& records, uint32_t target, int32_t winnerId)
{
    Plan plan;
    uint32_t best = 0;
    for (size_t k = 0; k < records.size(); ++k)
    {
        const PlayerScore& record = records[k];
        const int index = static_cast<int>(k);
        if (record.previousScore == target)
        {
            plan.topTexts.push_back("MATCH POINT");
            plan.matchPointIds.push_back(record.id);
        }
        else
        {
            plan.topTexts.push_back(ScoreText(record.previousScore, target));
        }
        if (record.id == winnerId)
        {
            // The winner voids changes noted for earlier records, and the continue below skips
            // later ones. Captions are pushed before that, so topTexts keeps one per record.
            plan.changed.clear();
            plan.matchWon = true;
            plan.winnerIndex = index;
        }
        if (plan.matchWon)
            continue;
        if (record.previousScore != target && record.score != record.previousScore)
            plan.changed.push_back(index);
        // Capping makes overshoot a tie: with target 10, scores of 12 and 10 both lead.
        best = std::max(best, std::min(target, record.score));
        if (record.streak >= record.crownStreak || record.previousStreak >= record.crownStreak)
            plan.streakers.push_back(index);
    }

    if (plan.matchWon)
    {
        plan.leaders.push_back(plan.winnerIndex);
    }
    else
    {
        for (size_t k = 0; k < records.size(); ++k)
            if (std::min(target, records[k].score) == best)
                plan.leaders.push_back(static_cast<int>(k));
        static constexpr uint32_t kByPosition[] = {66, 17, 36, 87};
        if (!plan.leaders.empty() && plan.leaders.front() < 4)
            plan.leaderParameter = kByPosition[plan.leaders.front()];
    }

    const float d = static_cast<float>(plan.changed.size());
    // No change gives 1 / 0.75 = 1.33, one change gives 1.5 / 1.75 = 0.86.
    plan.pacing = std::max(1.0f, d + 0.5f) / (0.75f + d);
    return plan;
}
} // namespace TallyPlan
