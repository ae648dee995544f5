/*
 * Builds contacts whose normals are unit or zero vectors, and swaps the two sides on request.
 */
#include "Engine/Source/Physics/ContactInfo.h"

#include <glm/geometric.hpp>

namespace
{
glm::vec2 Unit(glm::vec2 v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec2(0.0f);
}
} // namespace

ContactInfo::ContactInfo(bool colliding, glm::vec2 normal, glm::vec2 oppositeNormal, float depth)
    : colliding(colliding), normal(Unit(normal)), oppositeNormal(Unit(oppositeNormal)), depth(depth)
{
}

ContactInfo ContactInfo::Reversed() const
{
    ContactInfo reversed = *this;
    // Both normals are read from this object, not the copy, so no temporary is needed.
    reversed.normal = oppositeNormal;
    reversed.oppositeNormal = normal;
    return reversed;
}
