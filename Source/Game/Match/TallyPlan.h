#pragma once
// What a score tally will show, worked out from the records alone before any
// portrait exists: which scores count up, who is lifted as leader, who gets a
// streak label, each portrait's first caption, where it stands and how fast
// the whole screen runs. The scene plays the plan; the table tests read it.

#include "Game/Match/PlayerScore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TallyPlan
{
// The audio game parameter set by the leading record's position.
inline constexpr uint32_t kLeaderParameter = 0xB2A28FCFu;

struct Plan
{
    // Record positions, in record order.
    std::vector<int> changed;
    std::vector<int> leaders;
    std::vector<int> streakers;
    std::vector<std::string> topTexts;
    // Records shown on match point from the start, by id.
    std::vector<int32_t> matchPointIds;
    bool matchWon = false;
    int winnerIndex = -1;
    // F: the factor on the delays, the lift and the count's three segments.
    float pacing = 1.0f;
    // The leader parameter's value, when the screen sets it.
    std::optional<uint32_t> leaderParameter;
};

// `records` in join order; `winnerId` -1 for none.
Plan Make(const std::vector<PlayerScore>& records, uint32_t target, int32_t winnerId);

// "3 / 10".
std::string ScoreText(uint32_t score, uint32_t target);

// The x of portrait k of n under the portraits' root.
float XOffset(size_t k, size_t n);

// The ease of the count's segments and the lift: 2h^2 below 1/2, else
// 4h - 2h^2 - 1.
float Ease(float h);
} // namespace TallyPlan
