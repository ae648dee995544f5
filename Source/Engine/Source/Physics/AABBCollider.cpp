/*
 * Derives an axis-aligned box's world size, centre and corners from the entity's transform at each
 * call. The size is divided by the world scale when set and multiplied by the current one when
 * read. TryWorldCorners and BuildSweptHull check size and centre before making corners;
 * GetWorldCorners does not, so its callers must know the shape is usable.
 */
#include "Engine/Source/Physics/AABBCollider.h"

#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/CPhysics.h"

#include <cmath>
#include <glm/common.hpp>

// A size of 32 set at scale 2 is stored as 16 and reads back as 48 once the scale is 3; -1 is
// stored as 1 and reads back as 3.
glm::vec2 RelativeBoxSize(glm::vec2 size, glm::vec2 worldScale)
{
    return {size.x == -1.0f ? 1.0f : size.x / worldScale.x, size.y == -1.0f ? 1.0f : size.y / worldScale.y};
}

// A size of 32 set at scale 0 is stored as infinity, and infinity times 0 is NaN, which isfinite
// refuses. It stays unusable at later scales until the size is set again.
bool IsUsableSize(glm::vec2 worldSize)
{
    return std::isfinite(worldSize.x) && std::isfinite(worldSize.y) && worldSize.x != 0.0f && worldSize.y != 0.0f;
}

AABBCollider::AABBCollider(const TransformHandle& transform, uint64_t layer, uint64_t roles, glm::vec2 size,
                           glm::vec2 offset)
    : Collider(layer, roles, offset), relativeSize(RelativeBoxSize(size, glm::abs(transform.GetWorldScale())))
{
}

void AABBCollider::SetSize(const TransformHandle& transform, glm::vec2 size)
{
    relativeSize = RelativeBoxSize(size, glm::abs(transform.GetWorldScale()));
}

glm::vec2 AABBCollider::GetWorldSize(const TransformHandle& transform) const
{
    return relativeSize * glm::abs(transform.GetWorldScale());
}

glm::vec2 AABBCollider::GetCentre(const TransformHandle& transform) const
{
    // The offset is in world units: neither scale nor rotation touches it.
    return transform.GetWorldPosition() + offset;
}

CollisionGeometry::Quad AABBCollider::GetWorldCorners(const TransformHandle& transform) const
{
    return CollisionGeometry::TransformedSquare(
        CollisionGeometry::MakeTransform(GetCentre(transform), true, 0.0f, false, GetWorldSize(transform), true));
}

namespace
{
bool IsUsableBox(glm::vec2 worldSize, glm::vec2 centre)
{
    return IsUsableSize(worldSize) && std::isfinite(centre.x) && std::isfinite(centre.y);
}
} // namespace

bool AABBCollider::HasUsableShape(const TransformHandle& transform) const
{
    return IsUsableBox(GetWorldSize(transform), GetCentre(transform));
}

std::optional<CollisionGeometry::Quad> AABBCollider::TryWorldCorners(const TransformHandle& transform) const
{
    const glm::vec2 centre = GetCentre(transform);
    const glm::vec2 size = GetWorldSize(transform);
    if (!IsUsableBox(size, centre))
        return std::nullopt;
    return CollisionGeometry::TransformedSquare(
        CollisionGeometry::MakeTransform(centre, true, 0.0f, false, size, true));
}

void AABBCollider::BuildSweptHull(const TransformHandle& transform, CPhysics& body) const
{
    std::vector<glm::vec2>& hull = body.GetSweptHull();
    const glm::vec2 size = GetWorldSize(transform);
    const glm::vec2 c0 = GetCentre(transform);
    if (!IsUsableBox(size, c0))
    {
        // Points left from an earlier step would still widen this collider's bounds in the broad
        // phase.
        hull.clear();
        return;
    }
    const glm::vec2 c1 = c0 + body.stepDisplacement;
    const CollisionGeometry::Quad start =
        CollisionGeometry::TransformedSquare(CollisionGeometry::MakeTransform(c0, true, 0.0f, false, size, true));
    const CollisionGeometry::Quad end =
        CollisionGeometry::TransformedSquare(CollisionGeometry::MakeTransform(c1, true, 0.0f, false, size, true));
    CollisionGeometry::SweptHull(start, end, hull);
}
