/*
 * Checks the pop-up's layout and animation formulas by calling them directly, with no entities
 * built. Button positions and the bounce curve are compared with tables. The pop-in scale is the
 * bounce curve mapped onto 0.5 to 1, so a change to the curve shows in both of the animation
 * tests.
 */
#include "Game/UI/UIModal.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct LayoutCase
{
    int count;
    std::vector<float> xs;
};

TEST(UIModalLayout, ButtonsSpreadEvenlyOverTheWindow)
{
    // The buttons sit on the inner marks of count + 1 equal parts: four on a width of 400 are 80
    // apart, the first at -200 + 80 = -120.
    const LayoutCase cases[] = {
        {1, {0.0f}},
        {2, {-200.0f / 3.0f, 200.0f / 3.0f}},
        {3, {-100.0f, 0.0f, 100.0f}},
        {4, {-120.0f, -40.0f, 40.0f, 120.0f}},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " buttons");
        for (int i = 0; i < c.count; ++i)
            EXPECT_NEAR(UIModal::ButtonX(i, c.count, 400.0f), c.xs[i], 1e-4f);
    }
}

struct BounceCase
{
    double c;
    double eased;
};

TEST(UIModalLayout, BounceEaseOutPiecesMeetAndEndAtOne)
{
    const BounceCase cases[] = {
        {0.0, 0.0},
        {0.5, 0.71875},
        {4.0 / 11.0, 1.0},         // first landing
        {8.0 / 11.0, 1.0},         // second landing
        {0.6, 0.727},              // second arc
        {0.8, 0.9122437673130204}, // third arc
        {0.9, 1.0},                // third landing
        {0.95, 0.973},             // last arc
        {1.0, 1.0},
    };
    for (const BounceCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "c = " << c.c);
        EXPECT_NEAR(UIModal::BounceEaseOut(c.c), c.eased, 1e-9);
    }
    // Each piece meets the next where it takes over.
    for (double edge : {4.0 / 11.0, 8.0 / 11.0, 0.9})
        EXPECT_NEAR(UIModal::BounceEaseOut(edge - 1e-9), UIModal::BounceEaseOut(edge), 1e-6);
}

TEST(UIModalLayout, PopInScaleGrowsFromHalfToFullAndClamps)
{
    EXPECT_FLOAT_EQ(UIModal::PopInScale(0.0f), 0.5f);
    // The bounce at 0.5 is 0.71875, and 0.5 + 0.5 * 0.71875 = 0.859375.
    EXPECT_FLOAT_EQ(UIModal::PopInScale(0.5f), 0.859375f);
    EXPECT_FLOAT_EQ(UIModal::PopInScale(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(UIModal::PopInScale(1.7f), 1.0f);
    EXPECT_FLOAT_EQ(UIModal::PopInScale(-0.3f), 0.5f);
}
} // namespace
