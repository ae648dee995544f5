/*
 * Stateless helpers that turn a round's numbers and positions into results; what they change, the
 * timer, the text buffer, the lists and the generator, belongs to the caller.
 */
#include "Game/Match/OddballRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>

namespace OddballRules
{
std::string_view FormatCounter(float secondsLeft, CounterText& buffer)
{
    const float rounded = std::ceil(std::max(0.0f, secondsLeft));
    // Capped before the cast, because a float beyond unsigned's range has no defined conversion;
    // 24.2 s left gives 25.
    const unsigned seconds = rounded < 1.0e9f ? static_cast<unsigned>(rounded) : 999999999u;
    const int length = std::snprintf(buffer.data(), buffer.size(), ":%02u", seconds);
    return {buffer.data(), static_cast<size_t>(std::clamp(length, 0, static_cast<int>(buffer.size()) - 1))};
}

bool TickHold(float& secondsLeft, float dt)
{
    if (secondsLeft <= 0.0f)
        return false;
    secondsLeft -= dt;
    return secondsLeft <= 0.0f;
}

glm::vec2 KnockLooseVelocity(std::optional<glm::vec2> killer, glm::vec2 victim)
{
    // Equal points would make normalize divide by zero; killer (0, 0) and victim (3, 4) give (600,
    // 800).
    if (!killer || *killer == victim)
        return {0.0f, kKnockLooseSpeed};
    return kKnockLooseSpeed * glm::normalize(victim - *killer);
}

glm::vec2 PickBallSpawn(std::vector<glm::vec2>& ballTiles, std::vector<glm::vec2>& spawnPoints, glm::vec2 centre,
                        std::mt19937& shuffle)
{
    // The first list that isn't empty decides, and the other then keeps its order.
    for (std::vector<glm::vec2>* points : {&ballTiles, &spawnPoints})
    {
        if (points->empty())
            continue;
        std::shuffle(points->begin(), points->end(), shuffle);
        return points->front();
    }
    return centre;
}

int32_t TallyWinner(const ScoreMap& scores, uint32_t target)
{
    int32_t winner = -1;
    for (const auto& [id, record] : scores)
        if (static_cast<int32_t>(record.score) > static_cast<int32_t>(target))
            winner = id;
    return winner;
}
} // namespace OddballRules
