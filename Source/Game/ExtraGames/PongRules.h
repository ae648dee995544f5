#pragma once
// One step of the Pong ball, free of the scene so that it can be tested with
// plain numbers. Boxes use the entity's scale as half-extents.
//
// The ball is only turned by what it moves into: a wall flips direction y
// only while the ball heads out through it, and a paddle counts a hit only
// while the ball heads toward it. The step never pushes the ball out of a
// paddle, so without that rule a ball still overlapping after its flip would
// flip back, speed up and post a hit every frame, stuck in the paddle.

#include "Game/ExtraGames/CBall.h"

#include <glm/vec2.hpp>

namespace Pong
{
inline constexpr float kBallHalfSize = 10.0f;
inline constexpr glm::vec2 kPaddleHalfSize{5.0f, 30.0f};
inline constexpr glm::vec2 kCentre{320.0f, 180.0f};
inline constexpr float kServeSpeed = 100.0f;
inline constexpr float kHitSpeedGain = 5.0f;
inline constexpr int kWinningScore = 10;

struct Box
{
    glm::vec2 centre{0.0f, 0.0f};
    glm::vec2 half{0.0f, 0.0f};
};

struct Bounds
{
    float left = 0.0f;
    float right = 640.0f;
    float bottom = 0.0f;
    float top = 360.0f;
};

enum class StepResult
{
    Moved,
    LeftHit,
    RightHit,
    LeftScored,  // the ball left through the right edge
    RightScored, // the ball left through the left edge
};

// Overlap on both axes; boxes whose edges only touch do not overlap.
bool Overlaps(const Box& a, const Box& b);

// A value in [-1, 1) from four std::rand() bytes.
float RandomUnit();

// Moves the ball one frame. A point recentres the ball, keeping its direction
// and speed, and it does not move in that frame.
StepResult StepBall(CBall& ball, glm::vec2& position, glm::vec2 leftPaddle, glm::vec2 rightPaddle, const Bounds& bounds,
                    float dt);

// The paddle's y after a "Range_MoveY" value, or its current y when the move
// would put an edge at or past the top or bottom.
float MovePaddle(float y, float value, float dt, const Bounds& bounds);
} // namespace Pong
