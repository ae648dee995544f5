#pragma once
// The result of one narrow-phase test: whether the shapes overlap, the unit
// direction in which the first shape separates (`normal`), the second's
// (`oppositeNormal`) and how far they overlap along it. A contact that does not
// collide carries zero normals, which mean nothing.

#include <glm/vec2.hpp>

class ContactInfo
{
  public:
    ContactInfo() = default;
    // Both normals are stored divided by their own lengths (a zero vector stays zero).
    ContactInfo(bool colliding, glm::vec2 normal, glm::vec2 oppositeNormal, float depth);

    static ContactInfo None() { return ContactInfo(); }

    bool IsColliding() const { return colliding; }
    glm::vec2 GetNormal() const { return normal; }
    glm::vec2 GetOppositeNormal() const { return oppositeNormal; }
    float GetPenetration() const { return depth; }
    // The same contact seen from the second shape.
    ContactInfo Reversed() const;

    bool colliding = false;
    glm::vec2 normal{0.0f, 0.0f};
    glm::vec2 oppositeNormal{0.0f, 0.0f};
    float depth = 0.0f;
};
