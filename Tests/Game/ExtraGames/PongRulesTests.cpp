/*
 * Drives the Pong rules one step at a time with fixed paddles and chosen time steps. StepBall
 * changes the ball and its position in place and returns what happened, so each test sets up a
 * state, steps it once or over several frames, and reads both back. The main concern is that a
 * wall or paddle turns a ball only while it is heading towards it, since a ball can stay past an
 * edge or inside a paddle for several frames. Paddle movement and the random helper are checked on
 * their own.
 */
#include "Game/ExtraGames/PongRules.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Pong;

namespace
{
// Both paddles stand at mid-height. The cases below rely on a ball touching one at a distance of
// 15 across or 40 up, measured between centres.
constexpr glm::vec2 kLeftPaddle{160.0f, 180.0f};
constexpr glm::vec2 kRightPaddle{480.0f, 180.0f};
constexpr float kDt = 0.1f;

struct StepCase
{
    std::string name;
    glm::vec2 position;
    CBall ball;
    StepResult result;
    glm::vec2 expectedPosition;
    glm::vec2 expectedDirection; // ignored for hits (random); checked as unit length instead
    float expectedSpeed;
};

class PongStep : public testing::Test
{
  protected:
    // Runs before each test in the fixture, so the random direction given by a hit does not depend
    // on which tests ran earlier.
    void SetUp() override { std::srand(1234); }
};

// The expected values pin the order inside a step. At y 355 the ball is turned first and then
// moves 10 units, ending at 345. From x 175 it moves to 165, inside the left paddle, yet the
// result is Moved, because contact is judged before the move. A score puts the ball at the centre
// (320, 180) and leaves direction and speed as they were.
TEST_F(PongStep, TableOfCases)
{
    const std::vector<StepCase> cases = {
        {"free flight", {320, 180}, {1, 0, 100}, StepResult::Moved, {330, 180}, {1, 0}, 100},
        {"into the top wall bounces", {300, 355}, {0, 1, 100}, StepResult::Moved, {300, 345}, {0, -1}, 100},
        {"into the bottom wall bounces", {300, 5}, {0, -1, 100}, StepResult::Moved, {300, 15}, {0, 1}, 100},
        {"just outside the top while leaving stays",
         {300, 352},
         {0, -0.5f, 100},
         StepResult::Moved,
         {300, 347},
         {0, -0.5f},
         100},
        {"just outside the bottom while leaving stays",
         {300, 8},
         {0, 0.5f, 100},
         StepResult::Moved,
         {300, 13},
         {0, 0.5f},
         100},
        {"through the right edge scores left",
         {635, 200},
         {1, 0.3f, 120},
         StepResult::LeftScored,
         {320, 180},
         {1, 0.3f},
         120},
        {"through the left edge scores right",
         {5, 200},
         {-1, 0.3f, 120},
         StepResult::RightScored,
         {320, 180},
         {-1, 0.3f},
         120},
        {"touching the left paddle's edge is no hit",
         {175, 180},
         {-1, 0, 100},
         StepResult::Moved,
         {165, 180},
         {-1, 0},
         100},
        {"touching the right paddle's top is no hit",
         {480, 220},
         {0.5f, 0, 100},
         StepResult::Moved,
         {485, 220},
         {0.5f, 0},
         100},
        {"overlapping but leaving the left paddle is no hit",
         {170, 180},
         {1, 0, 100},
         StepResult::Moved,
         {180, 180},
         {1, 0},
         100},
    };
    for (const StepCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // StepBall writes to its arguments, so it gets copies and the table stays constant.
        CBall ball = c.ball;
        glm::vec2 position = c.position;
        EXPECT_EQ(StepBall(ball, position, kLeftPaddle, kRightPaddle, Bounds{}, kDt), c.result);
        EXPECT_NEAR(position.x, c.expectedPosition.x, 1e-3f);
        EXPECT_NEAR(position.y, c.expectedPosition.y, 1e-3f);
        EXPECT_FLOAT_EQ(ball.directionX, c.expectedDirection.x);
        EXPECT_FLOAT_EQ(ball.directionY, c.expectedDirection.y);
        EXPECT_FLOAT_EQ(ball.speed, c.expectedSpeed);
    }
}

TEST_F(PongStep, AHitTurnsTheBallWithSpeed105AndAUnitDirection)
{
    for (const glm::vec2 paddle : {kLeftPaddle, kRightPaddle})
    {
        // The horizontal sign that leads into the paddle, which lets one body test both sides.
        const float toward = paddle.x < 320.0f ? -1.0f : 1.0f;
        CBall ball{toward * 0.8f, 0.9f, 100.0f}; // an unnormalised first serve
        // Starts 12 units from the paddle's centre on the field side, inside the contact distance
        // of 15, so the hit falls in this very step. The direction (0.8, 0.9) is about 1.2 long,
        // so a unit length afterwards shows that the hit set a new one.
        glm::vec2 position{paddle.x - toward * 12.0f, paddle.y};
        const StepResult result = StepBall(ball, position, kLeftPaddle, kRightPaddle, Bounds{}, kDt);
        EXPECT_EQ(result, paddle.x < 320.0f ? StepResult::LeftHit : StepResult::RightHit);
        EXPECT_FLOAT_EQ(ball.speed, 105.0f);
        EXPECT_NEAR(std::hypot(ball.directionX, ball.directionY), 1.0f, 1e-5f);
        EXPECT_LT(ball.directionX * toward, 0.0f) << "the ball heads away from the paddle";
    }
}

// A ball deep in a paddle stays overlapping for frames after its flip; it is
// hit once, not flipped back and sped up every frame.
TEST_F(PongStep, ABallOverlappingAPaddleForSeveralFramesIsHitOnce)
{
    CBall ball{-1.0f, 0.0f, 100.0f};
    // Only 3 units from the paddle's centre. Even at speed 105 the ball covers at most 1.75 units
    // a frame, or 10.5 in six, so it cannot get beyond 173.5 and overlaps the paddle throughout.
    glm::vec2 position{163.0f, 180.0f};
    int hits = 0;
    for (int frame = 0; frame < 6; ++frame)
        hits += StepBall(ball, position, kLeftPaddle, kRightPaddle, Bounds{}, 1.0f / 60.0f) == StepResult::LeftHit;
    EXPECT_EQ(hits, 1);
    EXPECT_FLOAT_EQ(ball.speed, 105.0f);
    EXPECT_GT(ball.directionX, 0.0f);
    EXPECT_GT(position.x, 163.0f);
}

TEST_F(PongStep, AWallFlipsABallOnlyOnceWhileItStaysOutside)
{
    // A short frame leaves the ball past the top edge; it must not flip back.
    CBall ball{0.0f, 1.0f, 100.0f};
    glm::vec2 position{300.0f, 355.0f};
    // With this time step the ball moves just 1 unit, from 355 to 354, and its top edge is still
    // at 364. The second call therefore starts outside the field with the ball already heading
    // back in.
    StepBall(ball, position, kLeftPaddle, kRightPaddle, Bounds{}, 0.01f);
    EXPECT_FLOAT_EQ(ball.directionY, -1.0f);
    EXPECT_GT(position.y + kBallHalfSize, 360.0f);
    StepBall(ball, position, kLeftPaddle, kRightPaddle, Bounds{}, 0.01f);
    EXPECT_FLOAT_EQ(ball.directionY, -1.0f);
    EXPECT_LT(position.y, 355.0f);
}

TEST(PongRandom, UnitValuesLieInMinusOneToOne)
{
    std::srand(7);
    for (int i = 0; i < 1000; ++i)
    {
        const float v = RandomUnit();
        EXPECT_GE(v, -1.0f);
        // The range is half open: -1 may occur, 1 may not.
        EXPECT_LT(v, 1.0f);
    }
}

TEST(PongPaddle, MovesWithinTheFieldAndIsRefusedAtTheBound)
{
    const Bounds bounds;
    EXPECT_FLOAT_EQ(MovePaddle(180.0f, -200.0f, 0.1f, bounds), 200.0f) << "a negative value moves up";
    EXPECT_FLOAT_EQ(MovePaddle(180.0f, 200.0f, 0.1f, bounds), 160.0f);
    // 325 would put the top edge at 355; 335 would reach 365: the paddle stays.
    EXPECT_FLOAT_EQ(MovePaddle(315.0f, -100.0f, 0.1f, bounds), 325.0f);
    EXPECT_FLOAT_EQ(MovePaddle(325.0f, -100.0f, 0.1f, bounds), 325.0f);
    // The step down would reach 25 and put the bottom edge at -5. A refused step is dropped whole,
    // not shortened to fit.
    EXPECT_FLOAT_EQ(MovePaddle(35.0f, 100.0f, 0.1f, bounds), 35.0f);
    EXPECT_FLOAT_EQ(MovePaddle(320.0f, -100.0f, 0.1f, bounds), 320.0f) << "an edge exactly at the top is refused";
}
} // namespace
