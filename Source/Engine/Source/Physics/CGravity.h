#pragma once
// Gravity switch of a body: a CPhysics with a CGravity whose byte is not 0
// falls. Gravity always pulls towards negative y; the gravity flip only changes
// which contacts ground the body (CPhysics::gravityFlipped).

#include <cstdint>

struct CGravity
{
    uint8_t enabled = 1;
};
