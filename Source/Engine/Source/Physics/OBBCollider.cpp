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

CollisionGeometry::Quad OBBCollider::GetWorldCorners(const TransformHandle& transform) const
{
    using namespace CollisionGeometry;
    const Affine local = MakeTransform(offset, true, rotation, true, GetWorldSize(transform), true);
    const Affine world =
        MakeTransform(transform.GetWorldPosition(), true, transform.GetWorldRotation(), true, glm::vec2(1.0f), false);
    return TransformedSquare(world * local);
}

bool OBBCollider::HasUsableShape(const TransformHandle& transform) const
{
    const glm::vec2 position = transform.GetWorldPosition() + offset;
    return IsUsableSize(GetWorldSize(transform)) && std::isfinite(position.x) && std::isfinite(position.y) &&
           std::isfinite(rotation);
}

void OBBCollider::BuildSweptHull(const TransformHandle& transform, CPhysics& body) const
{
    using namespace CollisionGeometry;
    std::vector<glm::vec2>& hull = body.GetSweptHull();
    if (!HasUsableShape(transform))
    {
        hull.clear();
        return;
    }
    const glm::vec2 size = GetWorldSize(transform);
    const glm::vec2 c0 = offset + transform.GetWorldPosition();
    const glm::vec2 c1 = c0 + body.stepDisplacement;
    const float a0 = GetWorldRotation(transform);
    const float a1 = a0 + body.stepRotation;
    const Quad start = TransformedSquare(MakeTransform(c0, true, a0, true, size, true));
    const Quad end = TransformedSquare(MakeTransform(c1, true, a1, true, size, true));
    CollisionGeometry::SweptHull(start, end, hull);
}
