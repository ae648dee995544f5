#pragma once
// Axis-aligned box collider. Its size is stored relative to the entity's world
// scale, so the box follows the entity's scale with no update; the entity's
// rotation is ignored (the box and its offset stay axis-aligned). A size of -1
// on an axis takes the transform's scale on that axis. Only the scale's size
// counts, not its sign: an entity mirrored by a negative scale keeps a box of
// positive size whose corners run in the usual order, so it collides, grounds
// and resolves exactly as its upright twin.
//
// A world scale of 0 makes the relative size infinite; such a box has no usable
// shape (HasUsableShape) and takes no part in any test.

#include "Engine/Source/Physics/Collider.h"
#include "Engine/Source/Physics/CollisionGeometry.h"

#include <glm/vec2.hpp>
#include <optional>

struct CPhysics;
class TransformHandle;

struct AABBCollider : public Collider
{
  public:
    AABBCollider(const TransformHandle& transform, uint64_t layer, uint64_t roles,
                 glm::vec2 size = glm::vec2(-1.0f, -1.0f), glm::vec2 offset = glm::vec2(0.0f, 0.0f));

    void SetSize(const TransformHandle& transform, glm::vec2 size);
    void SetRelativeSize(glm::vec2 size) { relativeSize = size; }
    glm::vec2 GetRelativeSize() const { return relativeSize; }
    glm::vec2 GetWorldSize(const TransformHandle& transform) const;
    glm::vec2 GetCentre(const TransformHandle& transform) const;
    CollisionGeometry::Quad GetWorldCorners(const TransformHandle& transform) const;
    static CollisionGeometry::Quad GetEdgeNormals(const CollisionGeometry::Quad& corners)
    {
        return CollisionGeometry::EdgeNormals(corners);
    }
    // Whether TryWorldCorners would give corners, without making them.
    bool HasUsableShape(const TransformHandle& transform) const;
    // The world corners, or nothing when the box has no usable shape; reads
    // the transform once.
    std::optional<CollisionGeometry::Quad> TryWorldCorners(const TransformHandle& transform) const;
    // The eight corners at the start and the end of the body's step displacement.
    void BuildSweptHull(const TransformHandle& transform, CPhysics& body) const;

    glm::vec2 relativeSize;
};

// Size over scale, per axis; -1 means "the scale itself".
glm::vec2 RelativeBoxSize(glm::vec2 size, glm::vec2 worldScale);
// Finite and non-zero on both axes: a box with such a size has four distinct
// edges and well-defined normals.
bool IsUsableSize(glm::vec2 worldSize);
