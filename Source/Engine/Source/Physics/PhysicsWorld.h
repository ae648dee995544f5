#pragma once
// The physics simulation of the top scene's world space, at a fixed step.
//
// Each call of Step adds dt to an accumulator (capped at three steps) and runs
// at most one fixed step once the accumulator exceeds a step: friction, then
// integration (velocities fix this step's displacement), swept hulls, collision
// detection with its events and resolution, then gravity. Between steps every
// body moves by the fraction of its step displacement that the elapsed time
// stands for (alpha), written straight into its transform. After every call the
// tracked pairs (pairs whose swept shapes met) are re-tested until they touch.
//
// Listeners run inside the step. Component removals they request are held back
// by the space until the step's end, and the detection walks a snapshot of the
// entities taken before the first listener runs, looking each collider up again
// after every listener call: a listener may remove components (a killed
// player), add them, create entities or queue destruction without breaking the
// walk or the collider that raised its event. Entities created during a step
// join the next one.
//
// Pair order is part of the behaviour (events are raised in it, and each
// admission test draws from the shared rand sequence): every box against every
// box, oriented box and circle, every oriented box against every oriented box
// and circle, circles against circles, then the box entries of collider
// collections. Same-shape pairs are visited in both orders. The broad phase only
// skips pairs whose bounds are apart, which could neither touch nor be admitted.

#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/Physics/ColliderVariant.h"
#include "Engine/Source/Physics/ContactInfo.h"

#include <cstdint>
#include <vector>

namespace X
{
class Space;
}
class IScene;
class SceneManager;
class CPhysics;
class CTransform;
class TransformHandle;

class PhysicsWorld
{
  public:
    // A pair whose swept shapes met in the last step's detection, with copies of
    // both colliders (and their listeners) as they were then.
    struct TrackedPair
    {
        TrackedPair(X::Entity entityA, X::Entity entityB, const ColliderVariant& colliderA,
                    const ColliderVariant& colliderB, bool hasBodyA, bool hasBodyB)
            : entityA(entityA), entityB(entityB), colliderA(colliderA), colliderB(colliderB), hasBodyA(hasBodyA),
              hasBodyB(hasBodyB)
        {
        }

        X::Entity entityA;
        X::Entity entityB;
        ColliderVariant colliderA;
        ColliderVariant colliderB;
        bool hasBodyA;
        bool hasBodyB;
    };

    // A collider as the detection names it: an entity's component, or an entry
    // of its collider collection.
    struct ColliderRef
    {
        static constexpr uint32_t kComponent = 0xFFFFFFFFu;

        X::Entity entity;
        uint32_t entry = kComponent;
    };

    static constexpr float kDefaultFixedStep = 1.0f / 30.0f;
    static constexpr float kDefaultMaxAccumulator = 3.0f * kDefaultFixedStep;
    static constexpr float kGravity = 9.81f * 100.0f;
    static constexpr float kMaxSpeed = 1000.0f;

    PhysicsWorld(float fixedStep = kDefaultFixedStep, float maxAccumulator = kDefaultMaxAccumulator);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Step(X::Space& space, float dt);
    // Resets the bodies of every pushed scene and drops the tracked pairs.
    void SubscribeToSceneChanges(SceneManager& manager);
    void OnScenePushed(IScene* scene);

    // Body passes.
    void ApplyFriction(X::Space& space);
    void IntegrateBodies(X::Space& space, float from);
    void ApplyGravity(X::Space& space);
    void AdvanceBodies(X::Space& space, float from, float to);
    static void AdvanceBody(X::Space& space, X::Entity entity, CTransform& transform, CPhysics& body, float from,
                            float to);
    void UpdateSweptHulls(X::Space& space);

    // Collision passes.
    void DetectCollisions(X::Space& space);
    void ProcessTrackedPairs(X::Space& space);
    static void ResolveContact(TransformHandle& a, CPhysics* bodyA, TransformHandle& b, CPhysics* bodyB,
                               const ContactInfo& contact);
    static void ResolveAgainstStatic(TransformHandle& mover, CPhysics& body, glm::vec2 normal, float depth);

    void DestroyTrackedPairs();
    const std::vector<TrackedPair>& GetTrackedPairs() const { return trackedPairs; }

    std::vector<TrackedPair> trackedPairs;
    float accumulator = 0.0f;
    float alpha = 0.0f;
    float previousAlpha = 0.0f;
    float fixedStep;
    float maxAccumulator;

  private:
    template <typename A, typename B> void TestPair(X::Space& space, ColliderRef a, ColliderRef b);
    template <typename A, typename B>
    void Admit(X::Space& space, ColliderRef a, const TransformHandle& ta, CPhysics* bodyA, ColliderRef b,
               const TransformHandle& tb, CPhysics* bodyB);
    bool IsTracked(X::Entity a, X::Entity b) const;
    template <typename A> void TestAgainstAll(X::Space& space, ColliderRef a);
    void TestCollection(X::Space& space, X::Entity entity);
    void TakeSnapshot(X::Space& space);
    void RaiseHitEndedEvents(X::Space& space);

    // The space whose step filled `trackedPairs`.
    const X::Space* m_trackedSpace = nullptr;
    // Entities of the visiting queries, taken at the start of a detection.
    std::vector<X::Entity> m_boxes;
    std::vector<X::Entity> m_orientedBoxes;
    std::vector<X::Entity> m_circles;
    std::vector<X::Entity> m_collections;
    std::vector<X::Entity> m_hitEndedCandidates;
    std::vector<uint8_t> m_removalMarks;
};
