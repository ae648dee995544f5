#pragma once
// The hit box the virtual cursor tests against: a box of half extents
// `halfSize` around the entity's world position, in UI units (the entity's
// scale does not enter it). Touching edges count as overlapping.

#include "Engine/Source/ECS/Entity.h"

#include <glm/vec2.hpp>

namespace X
{
class Space;
}

struct CUICollider
{
    CUICollider(X::Space& space, X::Entity entity, glm::vec2 halfSize);

    void SetEnabled(bool value) { enabled = value; }
    bool IsEnabled() const { return enabled; }
    // The box from min to max against the collider's box.
    bool Overlaps(glm::vec2 min, glm::vec2 max) const;

    X::Space* space;
    X::Entity entity;
    glm::vec2 halfSize;
    bool enabled = true;
};
