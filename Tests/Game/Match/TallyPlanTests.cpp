// The score tally's plan, worked out from the records alone: what counts up,
// who is lifted, who gets a streak label, the first captions and the pacing.

#include "Game/Match/TallyPlan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The score before the count comes ahead of the new one, but the current streak comes ahead of the
// old one. `Record(1, 2, 3, 3, 0)` goes from 2 to 3 points and from no streak to 3.
PlayerScore Record(int32_t id, uint32_t previous, uint32_t score, int32_t streak = 0, int32_t previousStreak = 0)
{
    PlayerScore record;
    record.id = id;
    record.previousScore = previous;
    record.score = score;
    record.streak = streak;
    record.previousStreak = previousStreak;
    return record;
}

// The factor that scales a run of 0.75 fixed units plus one per changed record to max(1, d + 0.5).
// With nothing changed it stretches, 1 / 0.75 = 1.33; with one changed it shortens, 1.5 / 1.75 =
// 0.86.
float Pacing(size_t changed)
{
    const float d = static_cast<float>(changed);
    return std::max(1.0f, d + 0.5f) / (0.75f + d);
}

// The three int lists hold positions in `records`, while `winnerId` is a player id, with -1 for no
// winner.
struct Case
{
    const char* name;
    std::vector<PlayerScore> records;
    uint32_t target;
    int32_t winnerId;
    std::vector<int> changed;
    std::vector<int> leaders;
    std::vector<int> streakers;
    std::vector<std::string> topTexts;
    bool matchWon;
    std::optional<uint32_t> leaderParameter;
};

TEST(TallyPlanTest, ReadsTheRecordsAsTheScreenWillShowThem)
{
    // Captions show the score before the count, so a record going from 4 to 5 of 5 still reads "4
    // / 5". A streak label needs 3 on either side: 3 after 2 and 0 after 3 get one, 2 after 1 does
    // not.
    const std::vector<Case> cases = {
        {"no change: nothing counts, every tied record leads",
         {Record(4, 2, 2), Record(7, 2, 2)}, 5, -1, {}, {0, 1}, {}, {"2 / 5", "2 / 5"}, false, 66u},
        {"one scored: it counts up and leads, the parameter names its place",
         {Record(4, 1, 1), Record(7, 1, 3), Record(9, 0, 0)}, 10, -1, {1}, {1}, {},
         {"1 / 10", "1 / 10", "0 / 10"}, false, 17u},
        {"tied leaders after the count are both lifted",
         {Record(1, 0, 2), Record(2, 1, 1), Record(3, 0, 2)}, 10, -1, {0, 2}, {0, 2}, {},
         {"0 / 10", "1 / 10", "0 / 10"}, false, 66u},
        {"on match point from the start: shown so, not counted",
         {Record(1, 5, 5), Record(2, 3, 4)}, 5, -1, {1}, {0}, {}, {"MATCH POINT", "3 / 5"}, false, 66u},
        {"reaching the target during the count: counted, leads",
         {Record(1, 4, 5), Record(2, 3, 3)}, 5, -1, {0}, {0}, {}, {"4 / 5", "3 / 5"}, false, 66u},
        {"a winner: nothing counts, only the winner is lifted, later records add no streak",
         {Record(1, 2, 3, 3, 0), Record(2, 5, 5), Record(3, 1, 2, 4, 0)}, 5, 2, {}, {1}, {0},
         {"2 / 5", "MATCH POINT", "1 / 5"}, true, std::nullopt},
        {"streaks: a running or a broken crown streak gets a label",
         {Record(1, 0, 1, 3, 2), Record(2, 0, 0, 0, 3), Record(3, 0, 0, 2, 1)}, 10, -1, {0}, {0}, {0, 1},
         {"0 / 10", "0 / 10", "0 / 10"}, false, 66u},
        {"the parameter follows the first leader's place, the fourth included",
         {Record(1, 0, 0), Record(2, 0, 0), Record(3, 0, 0), Record(4, 0, 1)}, 15, -1, {3}, {3}, {},
         {"0 / 15", "0 / 15", "0 / 15", "0 / 15"}, false, 87u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TallyPlan::Plan plan = TallyPlan::Make(c.records, c.target, c.winnerId);
        EXPECT_EQ(plan.changed, c.changed);
        EXPECT_EQ(plan.leaders, c.leaders);
        EXPECT_EQ(plan.streakers, c.streakers);
        EXPECT_EQ(plan.topTexts, c.topTexts);
        EXPECT_EQ(plan.matchWon, c.matchWon);
        EXPECT_EQ(plan.leaderParameter, c.leaderParameter);
        // A won match has an empty `changed` list, so it is paced as zero changes even though
        // scores differ.
        EXPECT_FLOAT_EQ(plan.pacing, Pacing(c.changed.size()));
    }
}

TEST(TallyPlanTest, MatchPointFromTheStartIsMarkedForTheStatistics)
{
    const TallyPlan::Plan plan = TallyPlan::Make({Record(3, 10, 10), Record(8, 2, 4), Record(5, 10, 10)}, 10, -1);
    // Player ids, unlike the positions in the other lists. Records 3 and 5 already stood at the
    // target of 10 before the count.
    EXPECT_EQ(plan.matchPointIds, (std::vector<int32_t>{3, 5}));
}

TEST(TallyPlanTest, PacingMakesTheWholeRunLastMaxOfOneAndDPlusAHalf)
{
    // Start delay, three count segments per changed record, lift, continue delay.
    for (size_t d : {0u, 1u, 2u, 3u})
    {
        const float f = Pacing(d);
        // For two changes: 2.75 units times 2.5 / 2.75 gives 2.5. This checks the helper's own
        // arithmetic; the table test ties the helper to the plan.
        const float total = (0.25f + 0.25f + 0.25f) * f + static_cast<float>(d) * 1.0f * f;
        EXPECT_NEAR(total, std::max(1.0f, static_cast<float>(d) + 0.5f), 1e-5f) << d << " changed";
    }
}

TEST(TallyPlanTest, PortraitsStandCentredForOneToFourPlayers)
{
    struct Row
    {
        size_t n;
        std::vector<float> xs;
    };
    // Four portraits keep the outer pair at 220 either side and split the 440 between them into
    // three steps of about 146.7, which puts the second at -73.3.
    for (const Row& row : {Row{1, {0.0f}}, Row{2, {-120.0f, 120.0f}}, Row{3, {-180.0f, 0.0f, 180.0f}},
                           Row{4, {-220.0f, -220.0f + 440.0f / 3.0f, 220.0f - 440.0f / 3.0f, 220.0f}}})
        for (size_t k = 0; k < row.n; ++k)
            EXPECT_FLOAT_EQ(TallyPlan::XOffset(k, row.n), row.xs[k]) << k << " of " << row.n;
}

TEST(TallyPlanTest, TheEaseRunsFromZeroThroughAHalfToOne)
{
    EXPECT_FLOAT_EQ(TallyPlan::Ease(0.0f), 0.0f);
    // Fits 2t² in the first half, 2 × 0.0625 = 0.125, mirrored in the second half as 1 - 2(1 -
    // t)². A cubic smoothstep would give 0.156 here.
    EXPECT_FLOAT_EQ(TallyPlan::Ease(0.25f), 0.125f);
    EXPECT_FLOAT_EQ(TallyPlan::Ease(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(TallyPlan::Ease(0.75f), 0.875f);
    EXPECT_FLOAT_EQ(TallyPlan::Ease(1.0f), 1.0f);
}
} // namespace
