#pragma once
// The arena's rules that need no scene: the level rectangle, the dealing of
// spawn points and the end-of-round countdown. Levels are outside input, so
// the dealing takes any number of points, none included.

#include <glm/vec2.hpp>

#include <vector>

namespace ArenaRules
{
inline constexpr float kReadySeconds = 2.0f;
inline constexpr float kGoSeconds = 0.5f;
inline constexpr float kEndSeconds = 1.5f;

// The level's size in world units: columns x tile width, rows x tile height.
// The edges count as inside.
bool IsOutside(glm::vec2 position, glm::vec2 levelSize);

// One position per player, in player order, from the (already shuffled)
// points: each player its own while there are enough, then dealt again from
// the first; with no points every player stands at the level's centre.
std::vector<glm::vec2> DealSpawns(const std::vector<glm::vec2>& shuffled, size_t players, glm::vec2 centre);

// The round's end: declared once, with a countdown a later call may only
// replace by a delay of 0 or more.
struct RoundEnd
{
    void SetTimeLimit(float delay);
    // Counts down while ending; true once the exit must start.
    bool Tick(float dt);

    bool ending = false;
    float countdown = kEndSeconds;
};
} // namespace ArenaRules
