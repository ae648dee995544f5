#pragma once
// One player's standing in a match, keyed by the player's id in the mode's
// score map. The tally and the winner scene receive copies.

#include <array>
#include <cstdint>
#include <unordered_map>

struct PlayerScore
{
    int32_t id = 0;
    // The score at the end of the last tally, which the next tally counts up from.
    uint32_t previousScore = 0;
    uint32_t score = 0;
    std::array<int32_t, 3> colour{255, 255, 255};
    // Position among the joined panels, from 0; every "first"/"last" among
    // the players of a match is taken in this order.
    int32_t joinOrder = 0;
    bool alive = true;
    // Per-round counter of the modes that need one (Oddball's hold time).
    int32_t roundValue = 0;
    int32_t portraitTexture = -1;
    int32_t streak = 0;
    int32_t previousStreak = 0;
    int32_t crownStreak = 3;
};

using ScoreMap = std::unordered_map<int32_t, PlayerScore>;
