#pragma once
// Oriented box collider: a box turned by the entity's world rotation plus its
// own `rotation`, its offset turning with the entity. The size follows the
// entity's world scale as for AABBCollider (-1 takes the scale).

#include "Engine/Source/Physics/Collider.h"
#include "Engine/Source/Physics/CollisionGeometry.h"

#include <glm/vec2.hpp>
#include <optional>

struct CPhysics;
class TransformHandle;

struct OBBCollider : public Collider
{
  public:
    OBBCollider(const TransformHandle& transform, uint64_t layer, uint64_t roles,
                glm::vec2 size = glm::vec2(-1.0f, -1.0f), float rotationDegrees = 0.0f,
                glm::vec2 offset = glm::vec2(0.0f, 0.0f));

    void SetSize(const TransformHandle& transform, glm::vec2 size);
    void SetRelativeSize(glm::vec2 size) { relativeSize = size; }
    glm::vec2 GetRelativeSize() const { return relativeSize; }
    glm::vec2 GetWorldSize(const TransformHandle& transform) const;
    float GetWorldRotation(const TransformHandle& transform) const;
    CollisionGeometry::Quad GetWorldCorners(const TransformHandle& transform) const;
    static CollisionGeometry::Quad GetEdgeNormals(const CollisionGeometry::Quad& corners)
    {
        return CollisionGeometry::EdgeNormals(corners);
    }
    // Whether TryWorldCorners would give corners, without making them.
    bool HasUsableShape(const TransformHandle& transform) const;
    // The world corners, or nothing when the box has no usable shape.
    std::optional<CollisionGeometry::Quad> TryWorldCorners(const TransformHandle& transform) const;
    // The eight corners at the start and the end of the body's step motion.
    void BuildSweptHull(const TransformHandle& transform, CPhysics& body) const;

    float rotation;
    glm::vec2 relativeSize;

  private:
    bool IsUsable(glm::vec2 worldSize, glm::vec2 centre) const;
};
