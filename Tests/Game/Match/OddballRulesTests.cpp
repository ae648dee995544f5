// Oddball's rules as plain functions, and the mode's target and tally
// verdict on a scene manager of its own.

#include "Game/Match/OddballGameMode.h"
#include "Game/Match/OddballRules.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// A fraction of a second still counts as a whole one: 24.01 gives :25 and 0.2 gives :01, so :00
// appears once nothing is left. Times below zero are held at :00, and 125 stays in seconds instead
// of becoming minutes.
TEST(OddballRulesTest, TheCounterShowsTheSecondsLeftRoundedUp)
{
    const struct
    {
        float seconds;
        const char* text;
    } cases[] = {
        {25.0f, ":25"}, {24.01f, ":25"}, {9.5f, ":10"}, {1.0f, ":01"}, {0.2f, ":01"},
        {0.0f, ":00"},  {-0.3f, ":00"},  {125.0f, ":125"},
    };
    for (const auto& c : cases)
    {
        OddballRules::CounterText buffer;
        EXPECT_EQ(OddballRules::FormatCounter(c.seconds, buffer), c.text) << c.seconds;
    }
}

// The second tick takes 0.03 down to about -0.01 and reports the crossing. The third starts at or
// below zero, so it reports nothing and leaves the value untouched, which is why the last check
// can compare floats exactly.
TEST(OddballRulesTest, AHoldTimerRunsOutOnceAndStaysOut)
{
    float left = 0.05f;
    EXPECT_FALSE(OddballRules::TickHold(left, 0.02f));
    EXPECT_TRUE(OddballRules::TickHold(left, 0.04f));
    EXPECT_LE(left, 0.0f);
    const float out = left;
    EXPECT_FALSE(OddballRules::TickHold(left, 0.04f)) << "an empty timer is not won twice";
    EXPECT_EQ(left, out);
}

// The speed is 1000 whatever the distance: killers 80 and 200 units away give the same length. A
// killer standing on the victim has no direction to normalise, so that case falls back to straight
// up, like a missing killer.
TEST(OddballRulesTest, ALooseBallFliesAwayFromTheKillerOrStraightUp)
{
    const glm::vec2 victim{100.0f, 50.0f};
    const struct
    {
        const char* what;
        std::optional<glm::vec2> killer;
        glm::vec2 velocity;
    } cases[] = {
        {"killer to the left", glm::vec2{20.0f, 50.0f}, {1000.0f, 0.0f}},
        {"killer to the right", glm::vec2{300.0f, 50.0f}, {-1000.0f, 0.0f}},
        {"killer below", glm::vec2{100.0f, 0.0f}, {0.0f, 1000.0f}},
        {"own death", victim, {0.0f, 1000.0f}},
        {"no killer", std::nullopt, {0.0f, 1000.0f}},
    };
    for (const auto& c : cases)
    {
        const glm::vec2 v = OddballRules::KnockLooseVelocity(c.killer, victim);
        EXPECT_NEAR(v.x, c.velocity.x, 1e-3f) << c.what;
        EXPECT_NEAR(v.y, c.velocity.y, 1e-3f) << c.what;
    }
}

TEST(OddballRulesTest, ANewBallGoesOnAnOddballTileElseASpawnPointElseTheCentre)
{
    // The seed is random because each check asks for membership in a list, which must hold for
    // whatever order the shuffle gives.
    std::mt19937 shuffle{std::random_device{}()};
    const std::vector<glm::vec2> tiles = {{10.0f, 10.0f}, {20.0f, 10.0f}, {30.0f, 10.0f}};
    const std::vector<glm::vec2> spawns = {{5.0f, 5.0f}, {6.0f, 5.0f}};
    const glm::vec2 centre{320.0f, 180.0f};
    for (int i = 0; i < 20; ++i)
    {
        // Fresh copies go into each round, so the results are looked up in lists that no call has
        // been handed.
        std::vector<glm::vec2> t = tiles;
        std::vector<glm::vec2> s = spawns;
        const glm::vec2 p = OddballRules::PickBallSpawn(t, s, centre, shuffle);
        EXPECT_NE(std::find(tiles.begin(), tiles.end(), p), tiles.end());
        std::vector<glm::vec2> none;
        const glm::vec2 q = OddballRules::PickBallSpawn(none, s, centre, shuffle);
        EXPECT_NE(std::find(spawns.begin(), spawns.end(), q), spawns.end());
    }
    std::vector<glm::vec2> none;
    std::vector<glm::vec2> noSpawns;
    EXPECT_EQ(OddballRules::PickBallSpawn(none, noSpawns, centre, shuffle), centre);
}

// A winner needs a score strictly above the target: with target 2, a score of 2 gives -1 and a
// score of 3 gives that record's id. No records also give -1.
TEST(OddballRulesTest, TheWinnerIsTheLastRecordAboveTheTarget)
{
    ScoreMap scores;
    scores[0].id = 0;
    scores[1].id = 1;
    scores[0].score = 2;
    scores[1].score = 2;
    EXPECT_EQ(OddballRules::TallyWinner(scores, 2), -1) << "two wins are not enough";
    scores[1].score = 3;
    EXPECT_EQ(OddballRules::TallyWinner(scores, 2), 1) << "the third win";
    EXPECT_EQ(OddballRules::TallyWinner({}, 2), -1);
}
} // namespace
