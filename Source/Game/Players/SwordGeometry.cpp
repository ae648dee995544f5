/*
 * Turns directions into sword angles and computes rebounds, without any state. Both angle
 * functions go through UprightAngle, one with the normalised velocity and the other with the
 * surface normal.
 */
#include "Game/Players/SwordGeometry.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace SwordGeometry
{
float UprightAngle(glm::vec2 n)
{
    // Rounding can leave a unit vector's y just outside [-1, 1], where acos gives NaN.
    const float theta = std::acos(std::clamp(n.y, -1.0f, 1.0f));
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // Tries the positive angle: (1, 0) turns onto (0, 1) and keeps +90 degrees, while (-1, 0)
    // lands on (0, -1) and gets -90.
    const glm::vec2 turned(n.x * c - n.y * s, n.x * s + n.y * c);
    const bool upright = std::fabs(turned.x) < 0.0001f && std::fabs(1.0f - turned.y) < 0.0001f;
    return upright ? theta : -theta;
}

bool FlightRotation(glm::vec2 velocity, float& rotation)
{
    const float speed = glm::length(velocity);
    // Written as a negation so that a NaN speed is refused too.
    if (!(speed > 0.001f))
        return false;
    rotation = UprightAngle(velocity / speed);
    return true;
}

float StickAngleDegrees(glm::vec2 normal)
{
    float g = UprightAngle(normal) * 57.29578f;
    g = std::fmod(g, 360.0f);
    if (g < 0.0f)
        g += 360.0f;
    if (g >= 360.0f) // a tiny negative angle rounds up to 360 when shifted
        g = 0.0f;
    if (g >= 0.0f && g <= 20.0f)
        return 21.0f;
    if (g >= 140.0f && g <= 180.0f)
        return 139.0f;
    if (g > 180.0f && g <= 200.0f)
        return 201.0f;
    if (g >= 340.0f)
        return 339.0f;
    return g;
}

glm::vec2 RicochetVelocity(glm::vec2 normal, glm::vec2 lastVelocity, float q)
{
    const float length = glm::length(normal);
    const float speed = glm::length(lastVelocity);
    const float s = std::min(speed, kMaxRicochetSpeed);
    // A zero normal (a contact that had none) or a degenerate reflection would
    // make the direction 0 / 0: the sword keeps the velocity it had.
    if (!(length > 0.0f) || !(s > 0.0f))
        return lastVelocity;
    const glm::vec2 n = normal / length;
    const glm::vec2 u = lastVelocity / speed;
    glm::vec2 r = u - 2.0f * glm::dot(u, n) * n;
    // The climb replaces the reflected vertical part: a head-on hit at 650 with q = 0 gives (-1,
    // 0.5), rescaled to about (-581, 291).
    r.y = std::fabs(r.x) * (0.5f + 0.5f * q);
    const float reflected = glm::length(r);
    if (!(reflected > 0.0f))
        return lastVelocity;
    return r / reflected * s;
}
} // namespace SwordGeometry
