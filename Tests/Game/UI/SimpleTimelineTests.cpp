/*
 * Plays SimpleTimeline through fixed time steps and checks the segment each update returns, the
 * callbacks it makes and the progress within the segment. An update first leaves the current
 * segment if its time was already exceeded, carrying the surplus over, then reports a newly
 * entered segment and adds the step. Progress can therefore pass 1, and the segment changes on the
 * following update. Once the last segment is left, updates return -1 until a reset.
 */
#include "Game/UI/SimpleTimeline.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// One update and its expected outcome. A returned value of -1 means finished, and progress is then
// not compared.
struct Step
{
    float dt;
    int returned;
    std::vector<int> reported; // callback arguments during this update
    float progress;
};

// The vector must be the one the timeline's callback appends to. It is cleared before each update,
// so a segment reported twice or late shows up in the step where it happened.
void Play(SimpleTimeline& timeline, std::vector<int>& reported, const std::vector<Step>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "update " << i + 1);
        reported.clear();
        EXPECT_EQ(timeline.Update(steps[i].dt), steps[i].returned);
        EXPECT_EQ(reported, steps[i].reported);
        if (steps[i].returned >= 0)
            EXPECT_FLOAT_EQ(timeline.GetProgress(), steps[i].progress);
    }
}
} // namespace

TEST(SimpleTimelineTest, SegmentsAreReportedOnceAndPassedOnePerUpdate)
{
    struct Case
    {
        const char* what;
        std::vector<float> durations;
        std::vector<Step> steps;
    };
    // In the first case 1.2 s is over the 1 s length, so the third update carries 0.2 s, adds 0.6
    // and reads 0.8. In the second, 2.0 s leaves 1.5 s after one segment, and (1.5 + 0.1) / 0.5 =
    // 3.2. In the third, a segment of no length reads 1, and being exactly at 1.0 s does not yet
    // end the next one.
    const Case cases[] = {
        {"two segments",
         {1.0f, 1.0f},
         {{0.6f, 0, {0}, 0.6f},
          {0.6f, 0, {}, 1.2f},
          {0.6f, 1, {1}, 0.8f},
          {0.6f, 1, {}, 1.4f},
          {0.6f, -1, {}, 0},
          {0.6f, -1, {}, 0}}},
        {"a long step still passes one segment",
         {0.5f, 0.5f, 0.5f},
         {{2.0f, 0, {0}, 4.0f}, {0.1f, 1, {1}, 3.2f}, {0.1f, 2, {2}, 2.4f}, {0.1f, -1, {}, 0}}},
        {"a segment of no length is seen once",
         {0.0f, 1.0f},
         {{0.5f, 0, {0}, 1.0f}, {0.5f, 1, {1}, 1.0f}, {0.5f, 1, {}, 1.5f}, {0.5f, -1, {}, 0}}},
        {"no segments", {}, {{0.5f, -1, {}, 0}, {0.5f, -1, {}, 0}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        std::vector<int> reported;
        SimpleTimeline timeline(test.durations, [&](int segment) { reported.push_back(segment); });
        Play(timeline, reported, test.steps);
    }
}

TEST(SimpleTimelineTest, ResetRestartsASegment)
{
    std::vector<int> reported;
    SimpleTimeline timeline({1.0f, 1.0f}, [&](int segment) { reported.push_back(segment); });
    Play(timeline, reported, {{0.6f, 0, {0}, 0.6f}, {0.6f, 0, {}, 1.2f}, {0.6f, 1, {1}, 0.8f}});
    timeline.Reset(1);
    Play(timeline, reported, {{0.5f, 1, {}, 0.5f}}); // the segment reported last is not reported again
    timeline.Reset(0);
    Play(timeline, reported, {{0.5f, 0, {0}, 0.5f}});

    // From 0.5 s in segment 0 the updates reach 1.1 s, then 0.7 s and 1.3 s in segment 1, and the
    // fourth finishes.
    for (int i = 0; i < 4; ++i)
        timeline.Update(0.6f);
    ASSERT_TRUE(timeline.IsFinished());
    timeline.Reset(0);
    EXPECT_FALSE(timeline.IsFinished());
    EXPECT_EQ(timeline.Update(0.1f), 0) << "a finished timeline runs again after a reset";

    timeline.Reset(2);
    EXPECT_EQ(timeline.Update(0.1f), -1) << "an index the timeline does not have finishes it";
    timeline.Reset(-1);
    EXPECT_EQ(timeline.Update(0.1f), -1);
}

TEST(SimpleTimelineTest, TheCallbackMayResetTheTimeline)
{
    // Loops its second segment: each time segment 1 begins, it goes back to 0.
    std::vector<int> reported;
    // Declared before the timeline is built because the callback captures this pointer by
    // reference and goes through it to reset.
    std::unique_ptr<SimpleTimeline> timeline;
    timeline = std::make_unique<SimpleTimeline>(std::vector<float>{0.5f, 0.5f},
                                                [&](int segment)
                                                {
                                                    reported.push_back(segment);
                                                    if (segment == 1)
                                                        timeline->Reset(0);
                                                });
    EXPECT_EQ(timeline->Update(0.6f), 0);
    EXPECT_EQ(timeline->Update(0.1f), 0) << "reset by the callback: read again after it";
    // The step is added after the callback, so the reset clears the carried time and 0.1 / 0.5
    // gives 0.2.
    EXPECT_FLOAT_EQ(timeline->GetProgress(), 0.2f);
    EXPECT_EQ(reported, (std::vector<int>{0, 1}));
}

TEST(SimpleTimelineTest, ScaleDurations)
{
    SimpleTimeline timeline({1.0f, 2.0f}, nullptr);
    // The lengths become 0.5 and 1 s. At 0.55 s the first is exceeded, so 0.05 s carries over and
    // the last update ends at 0.55 of the second.
    timeline.ScaleDurations(0.5f);
    EXPECT_EQ(timeline.Update(0.25f), 0);
    EXPECT_FLOAT_EQ(timeline.GetProgress(), 0.5f);
    EXPECT_EQ(timeline.Update(0.3f), 0);
    EXPECT_EQ(timeline.Update(0.5f), 1) << "no callback is needed";
    EXPECT_FLOAT_EQ(timeline.GetProgress(), 0.55f);
}
