/*
 * Checks a timer that runs up or down between zero and its duration: how one step is clamped, what
 * the step returns, and what progress and finishing mean when the duration is zero.
 */
#include "Engine/Source/Core/ReversibleTimer.h"

#include <gtest/gtest.h>

namespace
{
TEST(ReversibleTimerTest, AdvanceClampsAndReturnsTheUnclampedValue)
{
    struct Case
    {
        float value;
        bool reversed;
        float dt;
        float returned;
        float valueAfter;
        bool finished;
    };
    const Case cases[] = {
        {0.15f, false, 0.1f, 0.25f, 0.2f, true},
        {0.05f, true, 0.1f, -0.05f, 0.0f, true},
        {0.05f, false, 0.1f, 0.15f, 0.15f, false},
        {0.15f, true, 0.1f, 0.05f, 0.05f, false},
    };
    for (const Case& c : cases)
    {
        ReversibleTimer timer{c.value, 0.2f, c.reversed};
        // The return value is taken before clamping, so the overshoot stays readable: 0.15 + 0.1
        // returns 0.25 while value stops at the duration, 0.2.
        EXPECT_FLOAT_EQ(timer.Advance(c.dt), c.returned);
        EXPECT_FLOAT_EQ(timer.value, c.valueAfter);
        EXPECT_EQ(timer.IsFinished(), c.finished);
    }
}

TEST(ReversibleTimerTest, ProgressIsZeroWithoutDuration)
{
    ReversibleTimer timer{0.0f, 0.0f, false};
    // Dividing by the duration would be 0 / 0 here; progress has to come out as a plain zero
    // instead.
    EXPECT_EQ(timer.GetProgress(), 0.0f);
    EXPECT_TRUE(timer.IsFinished());
    timer.SetReversed(true);
    EXPECT_TRUE(timer.IsReversed());

    ReversibleTimer half{0.1f, 0.4f, false};
    EXPECT_FLOAT_EQ(half.GetProgress(), 0.25f);
}
} // namespace
