/*
 * Decides whether two collider shapes overlap and, if they do, in which direction and by how much.
 * The collider-level tests first require both sides to be enabled and to yield world geometry,
 * then hand plain corners, centres and radii to geometric tests that know nothing of colliders.
 * Two boxes, or a turned box and a circle, are searched for a separating axis, keeping the axis of
 * smallest overlap when none separates. An upright box against a circle uses the closest point
 * instead, and two circles the distance between their centres. Nothing is stored between calls.
 */
#include "Engine/Source/Physics/ContactTests.h"

#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CircleCollider.h"
#include "Engine/Source/Physics/OBBCollider.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>
#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace CollisionGeometry
{
namespace
{
template <typename A, typename B>
ContactInfo BoxBox(const A& a, const TransformHandle& ta, const B& b, const TransformHandle& tb)
{
    if (!a.IsEnabled() || !b.IsEnabled())
        return ContactInfo::None();
    const std::optional<Quad> cornersA = a.TryWorldCorners(ta);
    // B is asked for corners only when A has them, so an empty `cornersB` stands for either box
    // lacking a usable shape.
    const std::optional<Quad> cornersB = cornersA ? b.TryWorldCorners(tb) : std::nullopt;
    if (!cornersB)
        return ContactInfo::None();
    return SeparatingAxisTest(EdgeNormals(*cornersA), *cornersA, EdgeNormals(*cornersB), *cornersB);
}

struct Interval
{
    // The interval starts inverted so that the first projected point replaces both ends. A set
    // without points stays inverted, which Overlap reads as apart.
    float min = kMaxFloat;
    float max = -kMaxFloat;
};

template <size_t N> Interval Project(glm::vec2 axis, std::span<const glm::vec2, N> points)
{
    Interval interval;
    for (const glm::vec2& p : points)
    {
        const float d = glm::dot(p, axis);
        interval.min = std::min(interval.min, d);
        interval.max = std::max(interval.max, d);
    }
    return interval;
}

// The overlap of two projections along one axis, or a negative value when they
// are apart.
float Overlap(Interval a, Interval b)
{
    // Both comparisons are strict, so intervals that only touch give 0 rather than -1: [0, 2] and
    // [2, 5] meet with depth 0. [0, 3] and [2, 5] overlap by 3 - 2 = 1.
    if (a.max < b.min || a.min > b.max)
        return -1.0f;
    return a.min < b.min ? a.max - b.min : b.max - a.min;
}

template <size_t N> glm::vec2 Mean(std::span<const glm::vec2, N> points)
{
    glm::vec2 sum(0.0f);
    for (const glm::vec2& p : points)
        sum += p;
    // Divides by the number of points, so the set must not be empty.
    return sum / static_cast<float>(points.size());
}

#if defined(__SSE__) || defined(_M_X64)
// The overlaps of two quads along four axes, one axis to a lane, with the
// scalar arithmetic of Project and Overlap lane by lane: each product, sum and
// difference is the same single operation, and min and max keep their
// operand order (a lane takes the new value only when it is strictly beyond).
std::array<float, 4> QuadOverlaps(std::span<const glm::vec2, 4> axes, std::span<const glm::vec2, 4> pointsA,
                                  std::span<const glm::vec2, 4> pointsB)
{
    // Lane i of `ax` and `ay` holds axis i, so one pass over the points projects them on all four
    // axes at once.
    const __m128 ax = _mm_setr_ps(axes[0].x, axes[1].x, axes[2].x, axes[3].x);
    const __m128 ay = _mm_setr_ps(axes[0].y, axes[1].y, axes[2].y, axes[3].y);
    const auto project = [&](std::span<const glm::vec2, 4> points, __m128& min, __m128& max)
    {
        min = _mm_set1_ps(kMaxFloat);
        max = _mm_set1_ps(-kMaxFloat);
        for (const glm::vec2& p : points)
        {
            const __m128 d = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.x), ax), _mm_mul_ps(_mm_set1_ps(p.y), ay));
            min = _mm_min_ps(d, min);
            max = _mm_max_ps(d, max);
        }
    };
    __m128 minA, maxA, minB, maxB;
    project(pointsA, minA, maxA);
    project(pointsB, minB, maxB);
    // The comparisons fill a lane with ones or zeros and serve as masks: both outcomes are
    // computed for every lane, then and/andnot picks one.
    const __m128 apart = _mm_or_ps(_mm_cmplt_ps(maxA, minB), _mm_cmpgt_ps(minA, maxB));
    const __m128 aFirst = _mm_cmplt_ps(minA, minB);
    const __m128 overlap =
        _mm_or_ps(_mm_and_ps(aFirst, _mm_sub_ps(maxA, minB)), _mm_andnot_ps(aFirst, _mm_sub_ps(maxB, minA)));
    // The -1 replaces whatever the overlap formula gave in lanes whose intervals are apart.
    const __m128 result = _mm_or_ps(_mm_and_ps(apart, _mm_set1_ps(-1.0f)), _mm_andnot_ps(apart, overlap));
    std::array<float, 4> overlaps;
    // An unaligned store, because a std::array of floats is not guaranteed the 16-byte alignment
    // that the aligned store demands.
    _mm_storeu_ps(overlaps.data(), result);
    return overlaps;
}
#endif

// One body for every extent: quads get their loops unrolled, the arithmetic
// and its order stay the same.
template <size_t AxesA, size_t PointsA, size_t AxesB, size_t PointsB>
ContactInfo SeparatingAxes(std::span<const glm::vec2, AxesA> axesA, std::span<const glm::vec2, PointsA> pointsA,
                           std::span<const glm::vec2, AxesB> axesB, std::span<const glm::vec2, PointsB> pointsB)
{
    // Shared by the passes over both axis sets, so the second polygon's axes must beat the best
    // overlap found on the first's.
    float best = kMaxFloat;
    glm::vec2 bestAxis(0.0f);
#if defined(__SSE__) || defined(_M_X64)
    if constexpr (AxesA == 4 && PointsA == 4 && AxesB == 4 && PointsB == 4)
    {
        // All eight axes are measured; the scan below takes them in the order
        // the scalar loop would, so the first separating axis and the first
        // smallest overlap are the same.
        const std::array<float, 4> alongA = QuadOverlaps(axesA, pointsA, pointsB);
        const std::array<float, 4> alongB = QuadOverlaps(axesB, pointsA, pointsB);
        const auto scan = [&](const std::array<float, 4>& overlaps, std::span<const glm::vec2, 4> axes)
        {
            for (size_t i = 0; i < 4; ++i)
            {
                // Tested before the minimum is updated; otherwise the -1 marker would win as the
                // smallest overlap.
                if (overlaps[i] < 0.0f)
                    return true;
                if (overlaps[i] < best)
                {
                    best = overlaps[i];
                    bestAxis = axes[i];
                }
            }
            return false;
        };
        if (scan(alongA, axesA) || scan(alongB, axesB))
            return ContactInfo::None();
        // An axis has no preferred sign, so the centres decide it. With A's mean at (0, 0), B's at
        // (3, 0) and axis (1, 0), the dot product is 3 and the axis flips to (-1, 0): A leaves to
        // the left, away from B.
        if (glm::dot(Mean(pointsB) - Mean(pointsA), bestAxis) > 0.0f)
            bestAxis = -bestAxis;
        return ContactInfo(true, bestAxis, -bestAxis, best);
    }
#endif
    const auto separates = [&](const auto& axes)
    {
        for (const glm::vec2& axis : axes)
        {
            const float overlap = Overlap(Project(axis, pointsA), Project(axis, pointsB));
            if (overlap < 0.0f)
                return true;
            if (overlap < best)
            {
                best = overlap;
                bestAxis = axis;
            }
        }
        return false;
    };
    // The second polygon's axes are not projected at all once one of the first's separates.
    if (separates(axesA) || separates(axesB))
        return ContactInfo::None();
    if (glm::dot(Mean(pointsB) - Mean(pointsA), bestAxis) > 0.0f)
        bestAxis = -bestAxis;
    return ContactInfo(true, bestAxis, -bestAxis, best);
}
} // namespace

ContactInfo SeparatingAxisTest(std::span<const glm::vec2> axesA, std::span<const glm::vec2> pointsA,
                               std::span<const glm::vec2> axesB, std::span<const glm::vec2> pointsB)
{
    return SeparatingAxes(axesA, pointsA, axesB, pointsB);
}

ContactInfo SeparatingAxisTest(const Quad& axesA, const Quad& pointsA, const Quad& axesB, const Quad& pointsB)
{
    using Corners = std::span<const glm::vec2, 4>;
    // The extent of four in the span type is what selects the four-lane path where SSE is
    // available.
    return SeparatingAxes(Corners(axesA), Corners(pointsA), Corners(axesB), Corners(pointsB));
}

ContactInfo BoxCircleContact(const Quad& corners, glm::vec2 centre, float radius)
{
    // Corners 3 and 1 are bottom-left and top-right. Two opposite corners describe the whole box
    // only while its sides are parallel to the axes.
    const glm::vec2 min = corners[3];
    const glm::vec2 max = corners[1];
    // The bounds are ordered first because std::clamp is undefined when its low bound exceeds the
    // high one, as it would for a mirrored box.
    const glm::vec2 closest(std::clamp(centre.x, std::min(min.x, max.x), std::max(min.x, max.x)),
                            std::clamp(centre.y, std::min(min.y, max.y), std::max(min.y, max.y)));
    const glm::vec2 v = closest - centre;
    const float d = glm::length(v);
    // Written as a negation so that a NaN distance also gives no contact. A circle that only
    // touches the box does not collide here, unlike two touching boxes.
    if (!(radius > d))
        return ContactInfo::None();
    // The vector from centre to closest point is the way the box leaves. For a box from (0, 0) to
    // (2, 2) and a circle at (3, 1) with radius 1.5, the closest point is (2, 1), the normal (-1,
    // 0) and the depth 0.5.
    if (d > 0.0f)
        return ContactInfo(true, v / d, -v / d, radius - d);

    // The centre is inside the box or on its border: the box leaves through
    // the face nearest the centre, by that distance plus the radius.
    const float toLeft = centre.x - std::min(min.x, max.x);
    const float toRight = std::max(min.x, max.x) - centre.x;
    const float toBottom = centre.y - std::min(min.y, max.y);
    const float toTop = std::max(min.y, max.y) - centre.y;
    // Near the left face the box moves right, hence +x. The later faces must be strictly nearer to
    // replace it, so ties resolve in the order left, right, bottom, top.
    glm::vec2 normal(1.0f, 0.0f);
    float nearest = toLeft;
    if (toRight < nearest)
    {
        nearest = toRight;
        normal = {-1.0f, 0.0f};
    }
    if (toBottom < nearest)
    {
        nearest = toBottom;
        normal = {0.0f, 1.0f};
    }
    if (toTop < nearest)
    {
        nearest = toTop;
        normal = {0.0f, -1.0f};
    }
    // For a box from (0, 0) to (2, 2) and a circle at (0.5, 1) with radius 1, the depth is 0.5 + 1
    // = 1.5; moved right by that much, the left face sits at x = 1.5, the circle's edge.
    return ContactInfo(true, normal, -normal, nearest + radius);
}

ContactInfo QuadCircleContact(const Quad& corners, glm::vec2 centre, float radius)
{
    const Quad edgeNormals = EdgeNormals(corners);
    std::array<glm::vec2, 5> axes;
    std::copy(edgeNormals.begin(), edgeNormals.end(), axes.begin());
    size_t axisCount = 4;
    glm::vec2 nearest = corners[0];
    for (const glm::vec2& corner : corners)
    {
        if (glm::distance(corner, centre) < glm::distance(nearest, centre))
            nearest = corner;
    }
    const glm::vec2 toCentre = centre - nearest;
    // The corner axis catches circles that the edge normals miss. With corners at ±1, centre (1.8,
    // 1.8) and radius 1, each edge normal shows an overlap of 0.2, but along the diagonal the box
    // ends at 1.414 and the circle starts at 1.546. A centre exactly on a corner gives no
    // direction to normalize, so the axis is left out.
    if (glm::length(toCentre) > 0.0f)
        axes[axisCount++] = glm::normalize(toCentre);

    float best = kMaxFloat;
    glm::vec2 bestAxis(0.0f);
    for (size_t i = 0; i < axisCount; ++i)
    {
        // A circle reaches exactly `radius` either side of its projected centre only because every
        // axis has unit length.
        const float c = glm::dot(centre, axes[i]);
        const float overlap =
            Overlap(Project(axes[i], std::span<const glm::vec2, 4>(corners)), Interval{c - radius, c + radius});
        if (overlap < 0.0f)
            return ContactInfo::None();
        if (overlap < best)
        {
            best = overlap;
            bestAxis = axes[i];
        }
    }
    if (glm::dot(centre - Mean(std::span<const glm::vec2, 4>(corners)), bestAxis) > 0.0f)
        bestAxis = -bestAxis;
    return ContactInfo(true, bestAxis, -bestAxis, best);
}

ContactInfo CircleCircleContact(glm::vec2 centreA, float radiusA, glm::vec2 centreB, float radiusB)
{
    const float d = glm::distance(centreA, centreB);
    // Touching circles do not collide, and the negated form turns a NaN distance into no contact
    // as well.
    if (!(d < radiusA + radiusB))
        return ContactInfo::None();
    // Coincident centres give no direction; +y is as good as any and finite.
    const glm::vec2 normal = d > 0.0f ? (centreA - centreB) / d : glm::vec2(0.0f, 1.0f);
    // Centres (0, 0) and (3, 0) with radii of 2 each give normal (-1, 0) and depth 2 + 2 - 3 = 1.
    return ContactInfo(true, normal, -normal, radiusA + radiusB - d);
}

ContactInfo TestAABBAABB(const AABBCollider& a, const TransformHandle& ta, const AABBCollider& b,
                         const TransformHandle& tb)
{
    return BoxBox(a, ta, b, tb);
}

ContactInfo TestAABBOBB(const AABBCollider& a, const TransformHandle& ta, const OBBCollider& b,
                        const TransformHandle& tb)
{
    return BoxBox(a, ta, b, tb);
}

ContactInfo TestOBBOBB(const OBBCollider& a, const TransformHandle& ta, const OBBCollider& b, const TransformHandle& tb)
{
    return BoxBox(a, ta, b, tb);
}

namespace
{
// A box of either kind against a circle, once both are enabled and usable.
template <typename Box, typename Contact>
ContactInfo BoxAgainstCircle(const Box& a, const TransformHandle& ta, const CircleCollider& b,
                             const TransformHandle& tb, Contact contact)
{
    if (!a.IsEnabled() || !b.IsEnabled())
        return ContactInfo::None();
    const std::optional<Quad> corners = a.TryWorldCorners(ta);
    // As with two boxes, an empty second result covers a missing shape on either side.
    const std::optional<CircleCollider::WorldCircle> circle = corners ? b.TryWorldCircle(tb) : std::nullopt;
    if (!circle)
        return ContactInfo::None();
    return contact(*corners, circle->centre, circle->radius);
}
} // namespace

ContactInfo TestAABBCircle(const AABBCollider& a, const TransformHandle& ta, const CircleCollider& b,
                           const TransformHandle& tb)
{
    // Reading only two corners is enough here because this box never turns.
    return BoxAgainstCircle(a, ta, b, tb, &BoxCircleContact);
}

ContactInfo TestOBBCircle(const OBBCollider& a, const TransformHandle& ta, const CircleCollider& b,
                          const TransformHandle& tb)
{
    // A turned box needs its real edge directions, so it takes the separating-axis route.
    return BoxAgainstCircle(a, ta, b, tb, &QuadCircleContact);
}

ContactInfo TestCircleCircle(const CircleCollider& a, const TransformHandle& ta, const CircleCollider& b,
                             const TransformHandle& tb)
{
    if (!a.IsEnabled() || !b.IsEnabled())
        return ContactInfo::None();
    const std::optional<CircleCollider::WorldCircle> circleA = a.TryWorldCircle(ta);
    const std::optional<CircleCollider::WorldCircle> circleB = circleA ? b.TryWorldCircle(tb) : std::nullopt;
    if (!circleB)
        return ContactInfo::None();
    return CircleCircleContact(circleA->centre, circleA->radius, circleB->centre, circleB->radius);
}
} // namespace CollisionGeometry
