#pragma once
// Circle collider. Its radius is stored relative to half of one world-scale
// axis: the smaller one for fit mode 0, the larger for fit mode 1; any other
// fit mode gives a circle of radius 0. A radius of -1 takes half the fitted axis.
// The axes are measured by size, whatever the sign of a mirroring scale.

#include "Engine/Source/Physics/Collider.h"
#include "Engine/Source/Physics/CollisionGeometry.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>

struct CPhysics;
class TransformHandle;

struct CircleCollider : public Collider
{
  public:
    static constexpr int32_t kFitSmallerAxis = 0;
    static constexpr int32_t kFitLargerAxis = 1;

    CircleCollider(const TransformHandle& transform, uint64_t layer, uint64_t roles, float radius = -1.0f,
                   int32_t fitMode = kFitSmallerAxis, glm::vec2 offset = glm::vec2(0.0f, 0.0f));

    // The world-scale axis the radius is measured against: the smaller or the
    // larger by size, or 0 for any other fit mode.
    static float FittedAxis(glm::vec2 signedScale, int32_t fitMode);

    void SetRadius(const TransformHandle& transform, float radius);
    float GetWorldRadius(const TransformHandle& transform) const;
    glm::vec2 GetCentre(const TransformHandle& transform) const;
    CollisionGeometry::CircleOutline GetWorldOutline(const TransformHandle& transform) const;
    struct WorldCircle
    {
        glm::vec2 centre;
        float radius;
    };
    bool HasUsableShape(const TransformHandle& transform) const { return TryWorldCircle(transform).has_value(); }
    // Centre and world radius, or nothing when they are not finite.
    std::optional<WorldCircle> TryWorldCircle(const TransformHandle& transform) const;
    // The outline at the start and the end of the body's step displacement.
    void BuildSweptHull(const TransformHandle& transform, CPhysics& body) const;

    int32_t fitMode;
    float relativeRadius;
};
