/*
 * Works out ball and paddle motion from plain values. StepBall tests the position left by the last
 * frame in a fixed order, walls, goals, then paddles, and moves the ball only afterwards; Deflect
 * changes the direction and speed on a hit.
 */
#include "Game/ExtraGames/PongRules.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Pong
{
bool Overlaps(const Box& a, const Box& b)
{
    return a.centre.x - a.half.x < b.centre.x + b.half.x && b.centre.x - b.half.x < a.centre.x + a.half.x &&
           a.centre.y - a.half.y < b.centre.y + b.half.y && b.centre.y - b.half.y < a.centre.y + a.half.y;
}

float RandomUnit()
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = (bits << 8) | static_cast<uint32_t>(std::rand() % 255);
    // Maps 0 to -1 and 0x80000000 to 0; the sum is done in double because a float cannot hold all
    // 32 bits.
    return static_cast<float>(2.0 * static_cast<double>(bits) / 4294967296.0 - 1.0);
}

namespace
{
void Deflect(CBall& ball)
{
    // A point does not take the gain back, so the speed grows across rallies: 100, 105, 110.
    ball.speed += kHitSpeedGain;
    ball.directionX = -ball.directionX;
    ball.directionY += RandomUnit();
    // Scaling to length 1 leaves the pace to speed alone: (-1, 0.75) has length 1.25 and becomes
    // (-0.8, 0.6).
    const float length = std::hypot(ball.directionX, ball.directionY);
    if (length > 0.0f)
    {
        ball.directionX /= length;
        ball.directionY /= length;
    }
}
} // namespace

StepResult StepBall(CBall& ball, glm::vec2& position, glm::vec2 leftPaddle, glm::vec2 rightPaddle, const Bounds& bounds,
                    float dt)
{
    if ((position.y + kBallHalfSize > bounds.top && ball.directionY > 0.0f) ||
        (bounds.bottom > position.y - kBallHalfSize && ball.directionY < 0.0f))
        ball.directionY = -ball.directionY;

    if (position.x + kBallHalfSize > bounds.right)
    {
        position = kCentre;
        return StepResult::LeftScored;
    }
    if (bounds.left > position.x - kBallHalfSize)
    {
        position = kCentre;
        return StepResult::RightScored;
    }

    StepResult result = StepResult::Moved;
    const Box ballBox{position, {kBallHalfSize, kBallHalfSize}};
    // A paddle is approached from the field's inner side, so it turns only
    // a ball moving toward its centre line.
    if (Overlaps(ballBox, {leftPaddle, kPaddleHalfSize}) && ball.directionX * (leftPaddle.x - position.x) > 0.0f)
    {
        // With the paddle at x 160 and the ball at 172, direction -1 gives -1 * -12 = 12, a hit;
        // after the flip the product is negative.
        Deflect(ball);
        result = StepResult::LeftHit;
    }
    else if (Overlaps(ballBox, {rightPaddle, kPaddleHalfSize}) && ball.directionX * (rightPaddle.x - position.x) > 0.0f)
    {
        Deflect(ball);
        result = StepResult::RightHit;
    }

    position += glm::vec2(ball.directionX, ball.directionY) * ball.speed * dt;
    return result;
}

float MovePaddle(float y, float value, float dt, const Bounds& bounds)
{
    const float moved = y - dt * value;
    // A refused step is dropped, not clamped: with top 360, a paddle at 329 asked to go to 331
    // stays at 329.
    return moved + kPaddleHalfSize.y < bounds.top && moved - kPaddleHalfSize.y > bounds.bottom ? moved : y;
}
} // namespace Pong
