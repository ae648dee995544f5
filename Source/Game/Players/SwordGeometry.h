#pragma once
// The angles and the rebound of a thrown sword, as values: which way a sword
// points along its flight, how it lies once stuck in a surface, and the
// velocity it leaves a clash or a slash with.
//
// A sword's sprite points up; both angles turn the up axis onto a direction,
// the flight toward its velocity and the stuck one toward the surface normal.
// A stuck sword never stands upright in a floor or hangs straight from a
// ceiling: angles within 20 degrees of the vertical lean to 21 degrees.

#include <glm/vec2.hpp>

namespace SwordGeometry
{
inline constexpr float kMaxRicochetSpeed = 650.0f;

// The signed angle (radians) that turns (0, 1) onto the direction of `n`, a
// unit vector: +acos(n.y) when that rotation maps n back onto (0, 1) within
// 0.0001, else its negative.
float UprightAngle(glm::vec2 n);
// The rotation (radians) of a sword in flight along `velocity`, or none (false)
// for a speed of 0.001 or less.
bool FlightRotation(glm::vec2 velocity, float& rotation);
// The rotation (degrees, in [0, 360)) of a sword stuck in a surface of normal
// `normal`, kept out of the bands around the vertical.
float StickAngleDegrees(glm::vec2 normal);
// The velocity a sword leaves a clash or slash with: `lastVelocity` reflected
// about the contact normal, raised to climb by 0.5 to 1 times its horizontal
// part (`q` in [0, 1)), at its speed clamped to 650. A contact without a
// normal, or a reflection without a direction, leaves the velocity as it was.
glm::vec2 RicochetVelocity(glm::vec2 normal, glm::vec2 lastVelocity, float q);
} // namespace SwordGeometry
