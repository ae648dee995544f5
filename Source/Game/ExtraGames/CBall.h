#pragma once
// The Pong ball's motion: its direction and its speed in units per second.
// The direction is a unit vector after the first paddle hit; the first serve
// keeps its raw random direction, so its speed varies. Plain data: the store
// copies it freely.

struct CBall
{
    float directionX = 0.0f;
    float directionY = 0.0f;
    float speed = 0.0f;
};
