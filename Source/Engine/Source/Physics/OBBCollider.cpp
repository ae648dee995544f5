/*
 * Describes a box that turns with its entity and turns it into world-space corners or a swept hull
 * on demand. The size is held as a factor of the entity's world scale and multiplied back on each
 * query, so the box follows later scale changes. Corners for contact tests and the hull of a
 * step's motion both start from the unit square, after the same usability check.
 */
#include "Engine/Source/Physics/OBBCollider.h"

#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CPhysics.h"

#include <cmath>

OBBCollider::OBBCollider(const TransformHandle& transform, uint64_t layer, uint64_t roles, glm::vec2 size,
                         float rotationDegrees, glm::vec2 offset)
    : Collider(layer, roles, offset), rotation(rotationDegrees * CPhysics::kDegreesToRadians),
      relativeSize(RelativeBoxSize(size, transform.GetWorldScale()))
{
}

void OBBCollider::SetSize(const TransformHandle& transform, glm::vec2 size)
{
    relativeSize = RelativeBoxSize(size, transform.GetWorldScale());
}

glm::vec2 OBBCollider::GetWorldSize(const TransformHandle& transform) const
{
    return relativeSize * transform.GetWorldScale();
}

float OBBCollider::GetWorldRotation(const TransformHandle& transform) const
{
    return transform.GetWorldRotation() + rotation;
}

namespace
{
CollisionGeometry::Quad Corners(glm::vec2 offset, float rotation, glm::vec2 size, glm::vec2 position,
                                float worldRotation)
{
    using namespace CollisionGeometry;
    const Affine local = MakeTransform(offset, true, rotation, true, size, true);
    // The scale is switched off here because `size` already contains the world scale: a relative
    // size of 2 at scale 3 arrives as 6, and scaling again would make it 18.
    const Affine world = MakeTransform(position, true, worldRotation, true, glm::vec2(1.0f), false);
    // The local map applies first, so the entity's rotation swings the offset too: offset (1, 0)
    // on an entity turned by 180 degrees ends up at position + (-1, 0).
    return TransformedSquare(world * local);
}
} // namespace

CollisionGeometry::Quad OBBCollider::GetWorldCorners(const TransformHandle& transform) const
{
    return Corners(offset, rotation, GetWorldSize(transform), transform.GetWorldPosition(),
                   transform.GetWorldRotation());
}

bool OBBCollider::IsUsable(glm::vec2 worldSize, glm::vec2 centre) const
{
    return IsUsableSize(worldSize) && std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(rotation);
}

bool OBBCollider::HasUsableShape(const TransformHandle& transform) const
{
    return IsUsable(GetWorldSize(transform), transform.GetWorldPosition() + offset);
}

std::optional<CollisionGeometry::Quad> OBBCollider::TryWorldCorners(const TransformHandle& transform) const
{
    const glm::vec2 size = GetWorldSize(transform);
    const glm::vec2 position = transform.GetWorldPosition();
    if (!IsUsable(size, position + offset))
        return std::nullopt;
    return Corners(offset, rotation, size, position, transform.GetWorldRotation());
}

void OBBCollider::BuildSweptHull(const TransformHandle& transform, CPhysics& body) const
{
    using namespace CollisionGeometry;
    std::vector<glm::vec2>& hull = body.GetSweptHull();
    const glm::vec2 size = GetWorldSize(transform);
    const glm::vec2 c0 = offset + transform.GetWorldPosition();
    if (!IsUsable(size, c0))
    {
        // Emptied rather than left alone, so the body does not keep the hull of an earlier step;
        // Intersect never reports an overlap for an empty set.
        hull.clear();
        return;
    }
    // The step's displacement and rotation must already be set, which IntegrateBodies does before
    // the hulls are rebuilt.
    const glm::vec2 c1 = c0 + body.stepDisplacement;
    const float a0 = GetWorldRotation(transform);
    const float a1 = a0 + body.stepRotation;
    const Quad start = TransformedSquare(MakeTransform(c0, true, a0, true, size, true));
    const Quad end = TransformedSquare(MakeTransform(c1, true, a1, true, size, true));
    CollisionGeometry::SweptHull(start, end, hull);
}
