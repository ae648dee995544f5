/*
 * Steps a PromptCycle through time and checks the glyph alpha together with the caption it shows.
 * One fade up and down takes 4 seconds, after which the caption alternates between SELECT and
 * BACK, so the full pattern repeats every 8 seconds. The later tests change which captions are
 * enabled, or their text, and check what happens at once and what waits for the bottom of the
 * fade.
 */
#include "Game/UI/PromptCycle.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Runs the cycle in steps of a quarter second, the timer's float sums being
// exact at that size.
void RunFor(PromptCycle& cycle, float seconds)
{
    // Zero seconds makes no update, and a length that is no multiple of 0.25 is rounded up to the
    // next step.
    for (float t = 0.0f; t < seconds; t += 0.25f)
        cycle.Update(0.25f);
}

struct AlphaCase
{
    float seconds; // since the start
    float alpha;
    const char* caption;
};

TEST(PromptCycle, GlyphsFadeInAndOutOverFourSecondsThenTheCaptionSwitches)
{
    // The alphas fit a cubic ease in and out over 2 seconds: at 0.5 s a quarter has passed and 4 *
    // 0.25^3 = 0.0625, at 1.5 s it is 1 - 0.0625 = 0.9375.
    const AlphaCase cases[] = {
        {0.0f, 0.0f, "SELECT"},    {0.5f, 0.0625f, "SELECT"}, {1.0f, 0.5f, "SELECT"},
        {1.5f, 0.9375f, "SELECT"}, {2.0f, 1.0f, "SELECT"},    {3.0f, 0.5f, "SELECT"},
        {4.0f, 0.0f, "BACK"},      {6.0f, 1.0f, "BACK"},      {8.0f, 0.0f, "SELECT"},
    };
    PromptCycle cycle;
    float elapsed = 0.0f;
    for (const AlphaCase& c : cases)
    {
        // One cycle runs through all cases, so only the difference is played and the times must
        // ascend.
        RunFor(cycle, c.seconds - elapsed);
        elapsed = c.seconds;
        SCOPED_TRACE(testing::Message() << c.seconds << " s");
        EXPECT_NEAR(cycle.GetAlpha(), c.alpha, 1e-6f);
        EXPECT_EQ(cycle.GetShownCaption(), c.caption);
    }
}

TEST(PromptCycle, TheTimerTurnsAtTheTopAndTheCaptionSwitchesOnlyAtTheBottom)
{
    PromptCycle cycle;
    RunFor(cycle, 2.0f);
    EXPECT_TRUE(cycle.GetFade().IsReversed());
    EXPECT_TRUE(cycle.IsShowingSelect());
    // Stops at 3.75 s, one step short of the bottom.
    RunFor(cycle, 1.75f);
    EXPECT_TRUE(cycle.Update(0.25f)); // the step that reaches 0 switches
    EXPECT_FALSE(cycle.GetFade().IsReversed());
    EXPECT_FALSE(cycle.IsShowingSelect());
}

TEST(PromptCycle, ADisabledCaptionDropsOutOfTheAlternation)
{
    PromptCycle backless;
    backless.SetBackEnabled(false);
    PromptCycle selectless;
    selectless.SetSelectEnabled(false);
    // Disabling the shown caption replaces it at once, without an update.
    EXPECT_EQ(selectless.GetShownCaption(), "BACK");
    for (int cycleIndex = 0; cycleIndex < 3; ++cycleIndex)
    {
        RunFor(backless, 4.0f);
        RunFor(selectless, 4.0f);
        EXPECT_EQ(backless.GetShownCaption(), "SELECT");
        EXPECT_EQ(selectless.GetShownCaption(), "BACK");
    }
    // The glyphs keep fading all the same.
    RunFor(backless, 1.0f);
    EXPECT_NEAR(backless.GetAlpha(), 0.5f, 1e-6f);
}

// Each call that disables the shown caption moves to the other one, even if that is disabled too.
// For selectLast this goes SELECT, BACK, SELECT; for backLast the first call changes nothing and
// the second shows BACK.
TEST(PromptCycle, DisablingBothLeavesTheCaptionTheLastCallChose)
{
    PromptCycle selectLast;
    selectLast.SetSelectEnabled(false);
    selectLast.SetBackEnabled(false);
    PromptCycle backLast;
    backLast.SetBackEnabled(false);
    backLast.SetSelectEnabled(false);
    RunFor(selectLast, 8.0f);
    RunFor(backLast, 8.0f);
    EXPECT_EQ(selectLast.GetShownCaption(), "SELECT");
    EXPECT_EQ(backLast.GetShownCaption(), "BACK");
}

TEST(PromptCycle, ANewCaptionShowsAtOnceOnlyWhenItIsTheShownOne)
{
    PromptCycle cycle;
    // The result tells whether the visible caption changed; CANCEL waits until the switch at 4 s.
    EXPECT_FALSE(cycle.SetBackText("CANCEL"));
    EXPECT_EQ(cycle.GetShownCaption(), "SELECT");
    EXPECT_TRUE(cycle.SetSelectText("PLAY"));
    EXPECT_EQ(cycle.GetShownCaption(), "PLAY");
    RunFor(cycle, 4.0f);
    EXPECT_EQ(cycle.GetShownCaption(), "CANCEL");
}
} // namespace
