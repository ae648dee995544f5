/*
 * Tests boxes against an entity's current world position; callers must check enabled themselves.
 */
#include "Game/UI/CUICollider.h"

#include "Engine/Source/ECS/TransformHandle.h"

CUICollider::CUICollider(X::Space& ownSpace, X::Entity ownEntity, glm::vec2 half)
    : space(&ownSpace), entity(ownEntity), halfSize(half)
{
}

bool CUICollider::Overlaps(glm::vec2 min, glm::vec2 max) const
{
    const glm::vec2 centre = TransformHandle::MakeInWorld(*space, entity).GetWorldPosition();
    const glm::vec2 low = centre - halfSize;
    const glm::vec2 high = centre + halfSize;
    // A half height of 8 at y 100 ends at 108, and a box starting at 108 still overlaps.
    return !(low.x > max.x || min.x > high.x || low.y > max.y || min.y > high.y);
}
