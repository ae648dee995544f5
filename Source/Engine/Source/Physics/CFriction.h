#pragma once
// Velocity damping of a body, per second, on both axes: each step multiplies
// the velocity by (1 - coefficient x step). Nothing clamps the product, so a
// coefficient above 30 reverses the velocity at the fixed step of 1/30 s.

struct CFriction
{
    float coefficient = 0.0f;
};
