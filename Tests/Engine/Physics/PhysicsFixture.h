#pragma once
// Small scenes for the physics tests: entities with a transform and one
// collider, optionally a body, built in one call.

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CGravity.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/CircleCollider.h"
#include "Engine/Source/Physics/OBBCollider.h"
#include "Engine/Source/Physics/PhysicsWorld.h"

#include <cmath>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

namespace PhysicsTest
{
// The world as the engine builds it.
inline constexpr float kStep = 0.033333335f;
inline constexpr float kCap = 0.10000001f;

// Runs one fixed step at once, with no time left over: the bodies move by their
// step displacement (from where the last call left them) and no further.
inline void StepOnce(PhysicsWorld& world, X::Space& space)
{
    world.accumulator = std::nextafter(world.fixedStep, 1.0f);
    world.Step(space, 0.0f);
}

inline X::Entity MakeEntity(X::Space& space, glm::vec2 position, glm::vec2 scale = {1.0f, 1.0f}, float rotation = 0.0f)
{
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, position, scale, 0.0f, rotation);
    return entity;
}

inline TransformHandle Handle(X::Space& space, X::Entity entity)
{
    return TransformHandle::Make(space, entity);
}

// A box of the given size centred at `position`; with `body`, a CPhysics too.
inline AABBCollider& AddBox(X::Space& space, X::Entity entity, uint64_t layer, uint64_t roles,
                            glm::vec2 size = {-1.0f, -1.0f})
{
    return space.AddComponent<AABBCollider>(entity, Handle(space, entity), layer, roles, size);
}

inline X::Entity MakeBox(X::Space& space, glm::vec2 position, glm::vec2 size, uint64_t layer, uint64_t roles)
{
    const X::Entity entity = MakeEntity(space, position, size);
    AddBox(space, entity, layer, roles);
    return entity;
}

inline X::Entity MakeCircle(X::Space& space, glm::vec2 position, float radius, uint64_t layer, uint64_t roles)
{
    const X::Entity entity = MakeEntity(space, position, {2.0f * radius, 2.0f * radius});
    space.AddComponent<CircleCollider>(entity, Handle(space, entity), layer, roles);
    return entity;
}

inline X::Entity MakeOrientedBox(X::Space& space, glm::vec2 position, glm::vec2 size, float degrees, uint64_t layer,
                                 uint64_t roles)
{
    const X::Entity entity = MakeEntity(space, position, size, degrees * CPhysics::kDegreesToRadians);
    space.AddComponent<OBBCollider>(entity, Handle(space, entity), layer, roles);
    return entity;
}

inline glm::vec2 PositionOf(X::Space& space, X::Entity entity)
{
    return space.GetComponent<CTransform>(entity).GetPosition();
}

inline ::testing::AssertionResult Near(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-4f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not near (" << expected.x
                                         << ", " << expected.y << ")";
}
} // namespace PhysicsTest
