/*
 * Converts a circle's radius between world units and a share of the transform's scale, and derives
 * its world shape from that. The constructor and SetRadius store the ratio once; the getters
 * multiply it by the current scale, so the circle grows and shrinks with its entity. Outlines and
 * swept hulls are built from the resulting centre and radius.
 */
#include "Engine/Source/Physics/CircleCollider.h"

#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/CPhysics.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

namespace
{
float RelativeRadius(float radius, glm::vec2 scale, int32_t fitMode)
{
    if (radius == -1.0f)
        return 1.0f;
    // FittedAxis gives 0 for such a mode; returning here avoids dividing by it, and the world
    // radius comes out as 0, not NaN.
    if (fitMode != CircleCollider::kFitSmallerAxis && fitMode != CircleCollider::kFitLargerAxis)
        return 0.0f;
    // With scale (4, -2), the smaller axis and radius 3, this is 3 / (2 x 0.5) = 3; at scale (8,
    // -4) GetWorldRadius then gives 4 x 3 x 0.5 = 6.
    return radius / (CircleCollider::FittedAxis(scale, fitMode) * 0.5f);
}

CollisionGeometry::CircleOutline PlacedOutline(glm::vec2 centre, float radius)
{
    CollisionGeometry::CircleOutline points = CollisionGeometry::UnitCircleOutline();
    for (glm::vec2& p : points)
        p = centre + p * (2.0f * radius);
    return points;
}
} // namespace

float CircleCollider::FittedAxis(glm::vec2 signedScale, int32_t fitMode)
{
    const glm::vec2 scale = glm::abs(signedScale);
    if (fitMode == kFitSmallerAxis)
        return std::min(scale.x, scale.y);
    if (fitMode == kFitLargerAxis)
        return std::max(scale.x, scale.y);
    return 0.0f;
}

CircleCollider::CircleCollider(const TransformHandle& transform, uint64_t layer, uint64_t roles, float radius,
                               int32_t fitMode, glm::vec2 offset)
    : Collider(layer, roles, offset), fitMode(fitMode),
      relativeRadius(RelativeRadius(radius, transform.GetWorldScale(), fitMode))
{
}

void CircleCollider::SetRadius(const TransformHandle& transform, float radius)
{
    relativeRadius = RelativeRadius(radius, transform.GetWorldScale(), fitMode);
}

float CircleCollider::GetWorldRadius(const TransformHandle& transform) const
{
    return FittedAxis(transform.GetWorldScale(), fitMode) * relativeRadius * 0.5f;
}

glm::vec2 CircleCollider::GetCentre(const TransformHandle& transform) const
{
    // The offset is in world units: neither the entity's scale nor its rotation is applied to it.
    return transform.GetWorldPosition() + offset;
}

CollisionGeometry::CircleOutline CircleCollider::GetWorldOutline(const TransformHandle& transform) const
{
    return PlacedOutline(GetCentre(transform), GetWorldRadius(transform));
}

std::optional<CircleCollider::WorldCircle> CircleCollider::TryWorldCircle(const TransformHandle& transform) const
{
    const glm::vec2 centre = GetCentre(transform);
    const float radius = GetWorldRadius(transform);
    // A nonzero radius set while the fitted axis is 0 is stored as infinity, and 0 times infinity
    // is NaN here.
    if (!std::isfinite(radius) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return std::nullopt;
    return WorldCircle{centre, radius};
}

void CircleCollider::BuildSweptHull(const TransformHandle& transform, CPhysics& body) const
{
    std::vector<glm::vec2>& hull = body.GetSweptHull();
    const float radius = GetWorldRadius(transform);
    const glm::vec2 c0 = GetCentre(transform);
    if (!std::isfinite(radius) || !std::isfinite(c0.x) || !std::isfinite(c0.y))
    {
        // The hull lives on the body, so without clearing it the points of an earlier step would
        // remain.
        hull.clear();
        return;
    }
    const CollisionGeometry::CircleOutline start = PlacedOutline(c0, radius);
    const CollisionGeometry::CircleOutline end = PlacedOutline(c0 + body.stepDisplacement, radius);
    CollisionGeometry::SweptHull(start, end, hull);
}
