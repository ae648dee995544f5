/*
 * Checks the arena's rules as plain functions and a small struct, without a scene. Positions are
 * tested against the level's size, and spawn points are dealt to a given number of players.
 * RoundEnd does nothing until SetTimeLimit declares the end; Tick then counts down and reports
 * when time is up.
 */
#include "Game/Match/ArenaRules.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace
{
TEST(ArenaRules, TheLevelsEdgesCountAsInside)
{
    const glm::vec2 level{640.0f, 368.0f};
    const struct
    {
        glm::vec2 position;
        bool outside;
    } cases[] = {
        {{0.0f, 0.0f}, false},        {{640.0f, 368.0f}, false}, {{320.0f, 100.0f}, false},
        {{-0.01f, 100.0f}, true},     {{640.01f, 100.0f}, true}, {{320.0f, -0.01f}, true},
        {{320.0f, 368.01f}, true},    {{-50.0f, -50.0f}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArenaRules::IsOutside(c.position, level), c.outside) << c.position.x << ", " << c.position.y;
}

TEST(ArenaRules, SpawnsAreDistinctWhileThereAreEnoughAndDealtInTurnOtherwise)
{
    const glm::vec2 centre{320.0f, 184.0f};
    const std::vector<glm::vec2> four = {{16, 32}, {64, 32}, {128, 32}, {256, 32}};
    const std::vector<glm::vec2> three = {{16, 32}, {64, 32}, {128, 32}};

    const std::vector<glm::vec2> onFour = ArenaRules::DealSpawns(four, 4, centre);
    ASSERT_EQ(onFour.size(), 4u);
    // Pairs stand in for the points because glm::vec2 has no ordering for std::set.
    std::set<std::pair<float, float>> distinct;
    for (const glm::vec2 p : onFour)
        distinct.insert({p.x, p.y});
    EXPECT_EQ(distinct.size(), 4u);

    const std::vector<glm::vec2> onThree = ArenaRules::DealSpawns(three, 4, centre);
    ASSERT_EQ(onThree.size(), 4u);
    EXPECT_EQ(onThree[0], three[0]);
    EXPECT_EQ(onThree[2], three[2]);
    EXPECT_EQ(onThree[3], three[0]) << "the fourth player is dealt the first point again";

    // With no spawn points every player gets the fallback position, so the result still has one
    // entry per player.
    const std::vector<glm::vec2> onNone = ArenaRules::DealSpawns({}, 4, centre);
    ASSERT_EQ(onNone.size(), 4u);
    for (const glm::vec2 p : onNone)
        EXPECT_EQ(p, centre);
}

// A negative delay means 1.5 s on the first call and changes nothing later: 3 then -1 stays 3,
// while -1 then 0.25 becomes 0.25.
TEST(ArenaRules, TheEndCountdownIsReplacedOnlyByADelayOfZeroOrMore)
{
    const struct
    {
        std::vector<float> calls;
        float countdown;
    } cases[] = {
        {{-1.0f}, 1.5f},
        {{0.0f}, 0.0f},
        {{-1.0f, -1.0f}, 1.5f},
        {{3.0f, -1.0f}, 3.0f},
        {{-1.0f, 0.25f}, 0.25f},
    };
    for (const auto& c : cases)
    {
        ArenaRules::RoundEnd end;
        EXPECT_FALSE(end.Tick(10.0f)) << "no end before it is declared";
        for (const float delay : c.calls)
            end.SetTimeLimit(delay);
        EXPECT_TRUE(end.ending);
        EXPECT_EQ(end.countdown, c.countdown);
    }
}

TEST(ArenaRules, ASecondDeclarationDuringTheEndingDoesNotRestartIt)
{
    ArenaRules::RoundEnd end;
    end.SetTimeLimit(-1.0f);
    EXPECT_FALSE(end.Tick(1.0f));
    end.SetTimeLimit(-1.0f);
    // 1.5 - 1.0 leaves 0.5, which this tick uses up exactly; a restarted countdown would still
    // have 1.0 left. These values are exact in binary, so no rounding blurs the result.
    EXPECT_TRUE(end.Tick(0.5f));

    ArenaRules::RoundEnd atOnce;
    atOnce.SetTimeLimit(0.0f);
    EXPECT_TRUE(atOnce.Tick(1.0f / 60.0f)) << "a delay of 0 ends on the next frame";
}
} // namespace
