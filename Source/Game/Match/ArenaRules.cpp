/*
 * Implements the bounds test, spawn dealing and end countdown as plain calculations on their
 * arguments and RoundEnd's two fields.
 */
#include "Game/Match/ArenaRules.h"

namespace ArenaRules
{
bool IsOutside(glm::vec2 position, glm::vec2 levelSize)
{
    return position.x < 0.0f || position.y < 0.0f || position.x > levelSize.x || position.y > levelSize.y;
}

std::vector<glm::vec2> DealSpawns(const std::vector<glm::vec2>& shuffled, size_t players, glm::vec2 centre)
{
    std::vector<glm::vec2> dealt;
    dealt.reserve(players);
    // The modulo wraps round: with 3 points, the fourth player (i = 3) gets point 0 again.
    for (size_t i = 0; i < players; ++i)
        dealt.push_back(shuffled.empty() ? centre : shuffled[i % shuffled.size()]);
    return dealt;
}

void RoundEnd::SetTimeLimit(float delay)
{
    ending = true;
    // A negative delay still declares the end but leaves the current countdown, 1.5 s by default.
    if (delay >= 0.0f)
        countdown = delay;
}

bool RoundEnd::Tick(float dt)
{
    if (!ending)
        return false;
    countdown -= dt;
    return countdown <= 0.0f;
}
} // namespace ArenaRules
