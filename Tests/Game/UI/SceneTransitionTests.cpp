#include "Game/UI/SceneTransition.h"

#include <gtest/gtest.h>

namespace
{
struct SlideCase
{
    float timer; // seconds left of a 0.2 s slide
    float enterX;
    float exitX;
};

TEST(SceneTransitionMotion, QuadXAlongTheSlide)
{
    const SlideCase cases[] = {
        {0.2f, 320.0f, -320.0f},  // restored: covering / just off the left edge
        {0.1f, 400.0f, 240.0f},   // half way: t = 0.5
        {0.0f, 960.0f, 320.0f},   // done: gone to the right / covering
        {-0.1f, 2480.0f, 400.0f}, // a long last frame carries t to 1.5
    };
    for (const SlideCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "timer " << c.timer);
        const float t = SceneTransition::Progress(c.timer, SceneTransition::kLength);
        EXPECT_NEAR(SceneTransition::EnterX(t), c.enterX, 1e-3f);
        EXPECT_NEAR(SceneTransition::ExitX(t), c.exitX, 1e-3f);
    }
}

TEST(SceneTransitionMotion, ASlideOfNoLengthStaysAtItsStart)
{
    EXPECT_EQ(SceneTransition::Progress(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(SceneTransition::Progress(-1.0f, 0.0f), 0.0f);
}
} // namespace
