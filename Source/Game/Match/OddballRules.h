#pragma once
// The decisions of an Oddball round as plain functions, so the mode and its
// tests share one rule each: the hold counter's text, one tick of a holder's
// timer, where a knocked-loose ball flies, where a new ball appears, and who
// has won the match when the tally comes.

#include "Game/Match/PlayerScore.h"

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace OddballRules
{
inline constexpr float kRoundHoldSeconds = 25.0f;
inline constexpr float kKnockLooseSpeed = 1000.0f;
inline constexpr float kRespawnDelay = 2.0f;
// Three round wins win the match: a score above the target.
inline constexpr uint32_t kTargetScore = 2;

// Room for ":" and any number of seconds a float can hold, and the end.
using CounterText = std::array<char, 16>;

// ":" and the seconds left rounded up, at least two digits (":25", ":01",
// ":00"); no time left, or less than none, reads ":00". Written into the
// buffer, so a frame's counter costs no allocation.
std::string_view FormatCounter(float secondsLeft, CounterText& buffer);

// One frame of the holder's timer; true in the frame it runs out. A timer
// already out stays as it is.
bool TickHold(float& secondsLeft, float dt);

// The loose ball's velocity: away from a live killer at the knock-loose
// speed, or straight up when there is none or it stands where the victim
// fell (the victim's own death).
glm::vec2 KnockLooseVelocity(std::optional<glm::vec2> killer, glm::vec2 victim);

// A shuffled oddball tile; a level without one (never offered for the mode)
// gets a shuffled spawn point, and one without either the level's centre.
// Shuffles the lists it is given.
glm::vec2 PickBallSpawn(std::vector<glm::vec2>& ballTiles, std::vector<glm::vec2>& spawnPoints, glm::vec2 centre,
                        std::mt19937& shuffle);

// The last record in map order whose score is above the target, or -1.
int32_t TallyWinner(const ScoreMap& scores, uint32_t target);
} // namespace OddballRules
