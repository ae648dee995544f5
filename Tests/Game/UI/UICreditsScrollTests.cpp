#include "Game/UI/UICredits.h"

#include <gtest/gtest.h>

namespace
{
struct MeasureCase
{
    int width;
    int height;
    float imageHeight;
    float startY;
    float endY;
};

TEST(UICreditsScroll, TheImageKeepsItsAspectAtTheScreensWidth)
{
    // Anchor (320, 0), extra (0, 360): the top edge starts on y = 0 and the
    // bottom edge ends 360 above it.
    const MeasureCase cases[] = {
        {640, 1920, 1920.0f, -960.0f, 1320.0f}, {640, 360, 360.0f, -180.0f, 540.0f},
        {1280, 360, 180.0f, -90.0f, 450.0f},    {100, 3000, 19200.0f, -9600.0f, 9960.0f}, // taller than wide by far
        {0, 0, 360.0f, -180.0f, 540.0f}, // no pixels: the screen's height
    };
    for (const MeasureCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const UICredits::Travel travel = UICredits::Measure(c.width, c.height, {320.0f, 0.0f}, {0.0f, 360.0f});
        EXPECT_FLOAT_EQ(travel.height, c.imageHeight);
        EXPECT_FLOAT_EQ(travel.startY, c.startY);
        EXPECT_FLOAT_EQ(travel.endY, c.endY);
    }
}

TEST(UICreditsScroll, FinishesOnTheUpdateThatUsesTheTimeUp)
{
    UICredits::Clock clock;
    EXPECT_FALSE(clock.IsFinished()); // not running, but 30 s are left
    EXPECT_FALSE(clock.Step(1.0f).has_value());

    clock.SetDuration(2.0f);
    clock.Start();
    EXPECT_EQ(clock.Step(1.0f), 0.0f);
    EXPECT_FALSE(clock.IsFinished());
    // Placed before the time is taken off: the last frame is short of the end.
    EXPECT_EQ(clock.Step(1.0f), 0.5f);
    EXPECT_TRUE(clock.IsFinished());
    EXPECT_FALSE(clock.Step(1.0f).has_value());
}

TEST(UICreditsScroll, SetDurationMidScrollStartsTheScrollOverAtTheNewLength)
{
    UICredits::Clock clock;
    clock.Start();
    for (int frame = 0; frame < 15; ++frame)
        clock.Step(1.0f);
    EXPECT_EQ(clock.Step(1.0f), 0.5f);

    clock.SetDuration(10.0f);
    EXPECT_EQ(clock.timer, 10.0f);
    EXPECT_EQ(clock.Step(2.5f), 0.0f); // back at the start
    EXPECT_EQ(clock.Step(2.5f), 0.25f);
    EXPECT_TRUE(clock.running);
}

TEST(UICreditsScroll, AStartedScrollOfNoLengthEndsInsteadOfWaitingForever)
{
    UICredits::Clock clock;
    clock.SetDuration(0.0f);
    clock.Start();
    EXPECT_FALSE(clock.Step(1.0f).has_value());
    EXPECT_TRUE(clock.IsFinished());
}
} // namespace
