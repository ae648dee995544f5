#pragma once
// The precise overlap tests of every shape pair, first shape against second:
// separating axes for two boxes, closest point for a box and a circle, centre
// distance for two circles. Each result's `normal` is the direction in which
// the first shape separates. A disabled collider, or one without a usable
// shape (a zero world scale), never collides.
//
// Where the closest-point and centre-distance rules give no direction (a circle
// centre inside a box, two coincident circle centres) the tests still return a
// finite unit normal and a positive depth: the axis of least penetration for
// the box, +y for the circles.

#include "Engine/Source/Physics/CollisionGeometry.h"
#include "Engine/Source/Physics/ContactInfo.h"

#include <glm/vec2.hpp>
#include <span>
#include <type_traits>

struct AABBCollider;
struct OBBCollider;
struct CircleCollider;
class TransformHandle;

namespace CollisionGeometry
{
ContactInfo TestAABBAABB(const AABBCollider& a, const TransformHandle& ta, const AABBCollider& b,
                         const TransformHandle& tb);
ContactInfo TestAABBOBB(const AABBCollider& a, const TransformHandle& ta, const OBBCollider& b,
                        const TransformHandle& tb);
ContactInfo TestAABBCircle(const AABBCollider& a, const TransformHandle& ta, const CircleCollider& b,
                           const TransformHandle& tb);
ContactInfo TestOBBOBB(const OBBCollider& a, const TransformHandle& ta, const OBBCollider& b,
                       const TransformHandle& tb);
ContactInfo TestOBBCircle(const OBBCollider& a, const TransformHandle& ta, const CircleCollider& b,
                          const TransformHandle& tb);
ContactInfo TestCircleCircle(const CircleCollider& a, const TransformHandle& ta, const CircleCollider& b,
                             const TransformHandle& tb);

// The test of a shape pair given in pair order (a box before an oriented box
// before a circle), for the generic pair routines.
template <typename A, typename B>
ContactInfo Test(const A& a, const TransformHandle& ta, const B& b, const TransformHandle& tb)
{
    if constexpr (std::is_same_v<A, AABBCollider> && std::is_same_v<B, AABBCollider>)
        return TestAABBAABB(a, ta, b, tb);
    else if constexpr (std::is_same_v<A, AABBCollider> && std::is_same_v<B, OBBCollider>)
        return TestAABBOBB(a, ta, b, tb);
    else if constexpr (std::is_same_v<A, AABBCollider> && std::is_same_v<B, CircleCollider>)
        return TestAABBCircle(a, ta, b, tb);
    else if constexpr (std::is_same_v<A, OBBCollider> && std::is_same_v<B, OBBCollider>)
        return TestOBBOBB(a, ta, b, tb);
    else if constexpr (std::is_same_v<A, OBBCollider> && std::is_same_v<B, CircleCollider>)
        return TestOBBCircle(a, ta, b, tb);
    else
    {
        static_assert(std::is_same_v<A, CircleCollider> && std::is_same_v<B, CircleCollider>,
                      "shape pairs are formed in the order box, oriented box, circle");
        return TestCircleCircle(a, ta, b, tb);
    }
}

// Separating axes: the first polygon's axes, then the second's; the smallest
// overlap wins (the earlier axis on a tie), turned to point from the second
// polygon towards the first. Touching polygons collide with depth 0.
ContactInfo SeparatingAxisTest(std::span<const glm::vec2> axesA, std::span<const glm::vec2> pointsA,
                               std::span<const glm::vec2> axesB, std::span<const glm::vec2> pointsB);
// The same on two quads.
ContactInfo SeparatingAxisTest(const Quad& axesA, const Quad& pointsA, const Quad& axesB, const Quad& pointsB);

// An axis-aligned box given by its four corners (unit-square order) against a
// circle; the normal is the box's direction of separation.
ContactInfo BoxCircleContact(const Quad& corners, glm::vec2 centre, float radius);

// A convex quadrilateral (any orientation, corners in unit-square order)
// against a circle, by separating axes: the four edge normals and the axis from
// the nearest corner to the centre.
ContactInfo QuadCircleContact(const Quad& corners, glm::vec2 centre, float radius);

ContactInfo CircleCircleContact(glm::vec2 centreA, float radiusA, glm::vec2 centreB, float radiusB);
} // namespace CollisionGeometry
