// The Neo deathmatch's rules as tables: the pool, the exclusions, the draw,
// streak points and crowns, the roulette's routing and timing, the block
// names' sizes and the swap's pair.

#include "Game/Match/ModifierScene.h"
#include "Game/Match/NeoRules.h"
#include "Game/Match/PlayerRuleModifiers.h"
#include "Game/Match/RouletteWheel.h"

#include <algorithm>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace
{
using testing::ElementsAre;

TEST(NeoRules, TheBasePoolLeavesBombsAndShieldsOutOfADuel)
{
    // Of the indices 0 to 10, a duel loses 5 and 10, while three or more players get all eleven.
    // ElementsAre also pins the ascending order.
    EXPECT_THAT(NeoRules::BasePool(2), ElementsAre(0, 1, 2, 3, 4, 6, 7, 8, 9));
    EXPECT_THAT(NeoRules::BasePool(3), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    EXPECT_EQ(NeoRules::BasePool(4).size(), 11u);
}

TEST(NeoRules, OverclockAndMomentumAndTheTwoGravitiesExcludeEachOther)
{
    // Each pair is the applied index and the one it rules out. An exclusion has to hold from both
    // sides, so 0/9 and 6/7 appear in both orders; -1 means nothing is excluded.
    const std::pair<int, int> cases[] = {{0, 9}, {9, 0}, {6, 7}, {7, 6}, {1, -1}, {5, -1}, {10, -1}};
    for (const auto& [applied, excluded] : cases)
        EXPECT_EQ(NeoRules::ExcludedBy(applied), excluded) << "modifier " << applied;
}

TEST(NeoRules, RemovingFromThePoolKeepsTheOrderAndIgnoresAnAbsentIndex)
{
    // The 9 is in the pool twice to show that one call takes out only the first match.
    std::vector<int> pool = {4, 9, 2, 9};
    NeoRules::RemoveFromPool(pool, 9);
    EXPECT_THAT(pool, ElementsAre(4, 2, 9));
    NeoRules::RemoveFromPool(pool, 7);
    EXPECT_THAT(pool, ElementsAre(4, 2, 9));
}

// Three players, target 10: one record moves from `before` to `after`.
struct TallyCase
{
    const char* what;
    uint32_t before;
    uint32_t after;
    bool halfwayDone;
    bool noneApplied;
    bool draws;
};

// With a target of 10, half is 5. Moving 4 to 5 crosses it and draws; 3 to 6 crosses it too but
// halfwayDone blocks a second draw; 5 to 6 starts on the half, so it is no crossing even with
// halfwayDone false. Reaching 10 draws although halfwayDone is set, and noneApplied draws with
// nothing crossed.
TEST(NeoRules, ATallyDrawsFirstThenAtTheTargetAlwaysAndAtHalfTheTargetOnce)
{
    const TallyCase cases[] = {
        {"first tally of the match, nothing crossed", 0, 1, false, true, true},
        {"half the target reached from below", 4, 5, false, false, true},
        {"half the target crossed a second time", 3, 6, true, false, false},
        {"the target reached from below", 8, 10, true, false, true},
        {"nothing crossed", 5, 7, true, false, false},
        {"already past half", 5, 6, false, false, false},
    };
    for (const TallyCase& row : cases)
    {
        ScoreMap scores;
        for (int32_t id : {1, 2, 3})
        {
            PlayerScore& record = scores[id];
            record.id = id;
            record.joinOrder = id;
        }
        // Only player 2 gets scores here, so the row's result hangs on this one record.
        scores[2].previousScore = row.before;
        scores[2].score = row.after;
        const NeoRules::TallyReading reading = NeoRules::ReadTally(scores, 10);
        EXPECT_EQ(NeoRules::ShouldDraw(reading, row.halfwayDone, row.noneApplied), row.draws) << row.what;
    }
}

TEST(NeoRules, ATallyMovesStreaksOnAndNamesASurvivorAlreadyOnMatchPoint)
{
    ScoreMap scores;
    for (int32_t id : {1, 2, 3})
    {
        scores[id].id = id;
        scores[id].joinOrder = id;
        scores[id].streak = 2;
    }
    // Equal scores at the target mean the player was on match point before this tally, and
    // surviving it is what makes them the winner.
    scores[1].previousScore = 10;
    scores[1].score = 10;
    scores[3].alive = false;
    // ReadTally also writes to the map: a survivor's streak is copied to previousStreak before it
    // grows, 2 to 3 here, and a dead player's drops to 0.
    const NeoRules::TallyReading reading = NeoRules::ReadTally(scores, 10);
    EXPECT_TRUE(reading.matchPoint);
    EXPECT_EQ(reading.winnerId, 1);
    EXPECT_EQ(scores[1].streak, 3);
    EXPECT_EQ(scores[1].previousStreak, 2);
    EXPECT_EQ(scores[3].streak, 0);
    EXPECT_TRUE(NeoRules::WearsCrown(scores[1]));
    EXPECT_FALSE(NeoRules::WearsCrown(scores[3]));
}

TEST(NeoRules, AKillIsWorthOneBelowAStreakOfThreeThenOneMorePerRound)
{
    // From a streak of 3 the points are the streak less one, so 6 gives 5.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {6, 5}};
    for (const auto& [streak, points] : cases)
        EXPECT_EQ(NeoRules::KillPoints(streak), points) << "streak " << streak;
}

TEST(NeoRules, TheRouletteGoesOnAfterTheArenaShowsWhatIsNewAndElseGoesBack)
{
    using Step = NeoRules::RouletteStep;
    EXPECT_EQ(NeoRules::RouteRoulette(true, true), Step::Forward);
    EXPECT_EQ(NeoRules::RouteRoulette(true, false), Step::Forward);
    EXPECT_EQ(NeoRules::RouteRoulette(false, true), Step::Show);
    EXPECT_EQ(NeoRules::RouteRoulette(false, false), Step::Back);
}

struct Spin
{
    int hops = 0;
    float stoppedAt = 0.0f;
};

// Ticks a fresh wheel with a fixed step until it stops. The frame cap keeps a wheel that never
// stops from hanging the test; stoppedAt then stays 0 and the time checks fail.
Spin SpinAt(float dt, size_t candidates)
{
    RouletteWheel wheel;
    Spin spin;
    for (int frame = 1; frame < 100000; ++frame)
    {
        const RouletteWheel::Step step = wheel.Tick(dt, candidates);
        if (step == RouletteWheel::Step::Hop)
            ++spin.hops;
        if (step == RouletteWheel::Step::Stop)
        {
            // Frames count from 1, so the tick that stops the wheel is included in the time.
            spin.stoppedAt = static_cast<float>(frame) * dt;
            return spin;
        }
    }
    return spin;
}

TEST(RouletteWheel, NineteenHopsStopNearTwoSecondsAndLowFrameRatesSpinLonger)
{
    const Spin fine = SpinAt(0.0001f, 5);
    EXPECT_EQ(fine.hops, 19);
    EXPECT_NEAR(fine.stoppedAt, 2.07f, 0.02f);
    // At 30 frames a second an expiry is only noticed on a frame boundary, so the same 19 hops
    // take longer in total.
    const Spin coarse = SpinAt(1.0f / 30.0f, 5);
    EXPECT_EQ(coarse.hops, 19);
    EXPECT_GT(coarse.stoppedAt, fine.stoppedAt + 0.2f) << "one expiry per frame at most";
}

TEST(RouletteWheel, WithOnlyTheChosenNameItStopsAtTheFirstExpiry)
{
    const Spin spin = SpinAt(1.0f / 60.0f, 1);
    EXPECT_EQ(spin.hops, 0);
    EXPECT_NEAR(spin.stoppedAt, 1.0f / 60.0f, 1e-6f);
}

TEST(ModifierScene, NamesOverFourteenCharactersShrinkToKeepTheirWidth)
{
    // Past 14 characters the size is 9 * 14 / length: 126 / 16 = 7.875 and 126 / 18 = 7. A length
    // of 0 keeps the full size.
    const std::pair<size_t, float> cases[] = {{0, 9.0f}, {5, 9.0f}, {14, 9.0f}, {16, 7.875f}, {18, 7.0f}};
    for (const auto& [length, size] : cases)
        EXPECT_FLOAT_EQ(ModifierScene::TextSizeFor(length), size) << length << " characters";
}

TEST(SwapModifier, PicksTwoDistinctPlayersAndEveryPairCanComeUp)
{
    std::srand(31);
    for (size_t n = 2; n <= 4; ++n)
    {
        std::set<std::pair<size_t, size_t>> seen;
        for (int draw = 0; draw < 400; ++draw)
        {
            // Drawn into named variables because the evaluation order of function arguments is
            // unspecified, which could swap the two numbers between compilers.
            const int r1 = std::rand();
            const int r2 = std::rand();
            const auto [i, j] = SwapModifier::PickPair(n, r1, r2);
            // Ordered indices prove the players distinct, and let the set count each pair once
            // whichever way it was drawn.
            ASSERT_LT(i, j) << n << " players";
            ASSERT_LT(j, n) << n << " players";
            seen.insert({i, j});
        }
        // The unordered pairs number 1, 3 and 6 for two, three and four players, few enough for
        // 400 draws to reach them all.
        EXPECT_EQ(seen.size(), n * (n - 1) / 2) << n << " players";
    }
}
} // namespace
