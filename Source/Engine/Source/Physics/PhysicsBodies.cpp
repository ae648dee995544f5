// The per-body passes of a step: friction, integration, gravity and the
// interpolation between steps. They walk the body columns of cached queries and
// never call a listener, so plain query walks serve.

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CFriction.h"
#include "Engine/Source/Physics/CGravity.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/CircleCollider.h"
#include "Engine/Source/Physics/OBBCollider.h"
#include "Engine/Source/Physics/PhysicsWorld.h"

#include <algorithm>

using X::Internal::Query;

namespace
{
// Gives 1, 0 or -1; zero has no sign, so a resting axis stays at rest in ApplyFriction.
float Sign(float v)
{
    return static_cast<float>((v > 0.0f) - (v < 0.0f));
}
} // namespace

void PhysicsWorld::ApplyFriction(X::Space& space)
{
    const float step = fixedStep;
    Query<CPhysics, CFriction>::ForEach(space,
                                        [step](X::Entity, CPhysics& body, CFriction& friction)
                                        {
                                            glm::vec2& v = body.velocity;
                                            // Sign times magnitude is the velocity itself, so the
                                            // loss is proportional to speed: -10 with coefficient
                                            // 0.5 and a step of 0.02 becomes -10 + 0.1 = -9.9. The
                                            // axis slows without reversing while coefficient times
                                            // step stays between 0 and 1.
                                            v.x -= Sign(v.x) * std::abs(v.x) * friction.coefficient * step;
                                            v.y -= Sign(v.y) * std::abs(v.y) * friction.coefficient * step;
                                        });
}

void PhysicsWorld::IntegrateBodies(X::Space& space, float from)
{
    const float step = fixedStep;
    Query<CTransform, CPhysics>::ForEach(space,
                                         [&space, step, from](X::Entity entity, CTransform& transform, CPhysics& body)
                                         {
                                             // Cleared ahead of collision detection, so a flag
                                             // left from an earlier step cannot hold back gravity
                                             // at the end of this one.
                                             body.grounded = false;
                                             // Clamped per axis before the displacement is
                                             // derived, which bounds how far a body travels in one
                                             // step.
                                             body.velocity = glm::clamp(body.velocity, -kMaxSpeed, kMaxSpeed);
                                             body.stepDisplacement = body.velocity * step;
                                             body.stepRotation = body.angularVelocity * step;
                                             // `from` is the fraction of a step already shown by
                                             // interpolation; the body is carried on to the full
                                             // step. Step then restarts its fraction at 0 from
                                             // here.
                                             AdvanceBody(space, entity, transform, body, from, 1.0f);
                                         });
}

void PhysicsWorld::ApplyGravity(X::Space& space)
{
    // Applied after IntegrateBodies, so this change in velocity first moves the body in the next
    // step.
    const float pull = fixedStep * kGravity;
    Query<CPhysics, CGravity>::ForEach(space,
                                       [pull](X::Entity, CPhysics& body, CGravity& gravity)
                                       {
                                           if (!body.grounded && gravity.enabled != 0)
                                               body.velocity.y -= pull;
                                       });
}

void PhysicsWorld::AdvanceBodies(X::Space& space, float from, float to)
{
    Query<CTransform, CPhysics>::ForEach(space,
                                         [&space, from, to](X::Entity entity, CTransform& transform, CPhysics& body)
                                         { AdvanceBody(space, entity, transform, body, from, to); });
}

void PhysicsWorld::AdvanceBody(X::Space& space, X::Entity entity, CTransform& transform, CPhysics& body, float from,
                               float to)
{
    TransformHandle handle = TransformHandle::Make(space, entity);
    const glm::vec2 position = handle.GetWorldPosition();
    // The net move is the displacement times (to - from): with displacement (4, 0), going from
    // 0.25 to 1 adds (3, 0). Working from the current position keeps moves made by other code
    // between calls.
    handle.SetWorldPosition(position - body.stepDisplacement * from + body.stepDisplacement * to);
    const float rotation = transform.GetRotation();
    transform.SetRotation(rotation - body.stepRotation * from + body.stepRotation * to);
}

// Must run after IntegrateBodies, whose positions and step motion the hulls cover, and before
// DetectCollisions.
void PhysicsWorld::UpdateSweptHulls(X::Space& space)
{
    const auto rebuild = [&space](X::Entity entity, CTransform&, CPhysics& body, const auto& collider)
    {
        // Colliders that do not track contacts are skipped, leaving the body's hull untouched.
        if (collider.GetTrackContacts())
            collider.BuildSweptHull(TransformHandle::Make(space, entity), body);
    };
    Query<CTransform, CPhysics, AABBCollider>::ForEach(space, rebuild);
    Query<CTransform, CPhysics, OBBCollider>::ForEach(space, rebuild);
    Query<CTransform, CPhysics, CircleCollider>::ForEach(space, rebuild);
}
