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
// player), create entities or queue destruction without breaking the walk or
// the collider that raised its event. Adding a component takes effect at once
// and the walk survives it too; but an add to an entity of the raising
// collider's archetype can move that collider while its event is still running
// (debug builds assert), so such adds belong on a countdown queue. Entities
// created during a step join the next one.
//
// Pair order is part of the behaviour (events are raised in it, and each
// admission test draws from the shared rand sequence): every box against every
// box, oriented box and circle, every oriented box against every oriented box
// and circle, circles against circles, then the box entries of collider
// collections. Same-shape pairs are visited in both orders. The broad phase only
// skips pairs whose bounds are apart, which could neither touch nor be admitted.

#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/Physics/BroadPhase.h"
#include "Engine/Source/Physics/ColliderVariant.h"
#include "Engine/Source/Physics/ContactInfo.h"

#include <array>
#include <cstdint>
#include <vector>

namespace X
{
class Space;
}
class IScene;
class SceneManager;
struct CPhysics;
struct CTransform;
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
        // Copies the two shapes straight into the variants.
        template <typename A, typename B>
        TrackedPair(X::Entity entityA, X::Entity entityB, const A& colliderA, const B& colliderB, bool hasBodyA,
                    bool hasBodyB)
            : entityA(entityA), entityB(entityB), colliderA(std::in_place_type<A>, colliderA),
              colliderB(std::in_place_type<B>, colliderB), hasBodyA(hasBodyA), hasBodyB(hasBodyB)
        {
        }

        X::Entity entityA;
        X::Entity entityB;
        ColliderVariant colliderA;
        ColliderVariant colliderB;
        bool hasBodyA;
        bool hasBodyB;
        // Where each collider stood in the detection that recorded the pair,
        // whose kept box corners its re-tests may use.
        BroadPhase::ListId listA = BroadPhase::kListCount;
        BroadPhase::ListId listB = BroadPhase::kListCount;
        uint32_t itemA = 0;
        uint32_t itemB = 0;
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

    // A dt that is NaN, infinite or negative counts as 0 (debug builds say so once).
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

    // Off, every pair whose layers accept is visited in full, as plain nested
    // loops would (tests compare the two).
    void SetBroadPhaseEnabled(bool enabled) { m_broadPhase.SetExhaustive(!enabled); }

    void DestroyTrackedPairs();
    const std::vector<TrackedPair>& GetTrackedPairs() const { return trackedPairs; }

    std::vector<TrackedPair> trackedPairs;
    float accumulator = 0.0f;
    float alpha = 0.0f;
    float previousAlpha = 0.0f;
    float fixedStep;
    float maxAccumulator;

  private:
    // Where a collider stands in the broad phase's lists.
    struct Slot
    {
        BroadPhase::ListId list;
        uint32_t item;
    };
    // What the world corners of a box on an entity without a parent chain
    // are made of: its transform's own values and the collider's.
    struct ShapeInputs
    {
        glm::vec2 position{0.0f};
        glm::vec2 scale{0.0f};
        glm::vec2 offset{0.0f};
        glm::vec2 size{0.0f};
        float rotation = 0.0f;
        float ownRotation = 0.0f; // an oriented box's turn of its own
    };
    static_assert(sizeof(ShapeInputs) == 10 * sizeof(float), "compared byte for byte: no padding");
    template <typename S> static ShapeInputs InputsOf(const CTransform& own, const S& collider);
    static bool SameInputs(const ShapeInputs& a, const ShapeInputs& b);
    // A box's world corners and edge normals, kept while nothing that could
    // change them has happened: no listener has run and the entity has not
    // been moved since. Across steps (a level's tiles) they are kept for an
    // entity without a parent chain while the inputs they were made from are
    // the same, bit for bit.
    struct BoxShape
    {
        uint32_t detection = 0;
        uint32_t listenerRuns = 0;
        uint32_t moves = 0;
        bool usable = false;
        bool keyed = false; // `entity` and `inputs` say what the corners were made from
        X::Entity entity;
        ShapeInputs inputs;
        CollisionGeometry::Quad corners;
        CollisionGeometry::Quad axes;
    };

    template <typename A, typename B>
    void TestPair(X::Space& space, ColliderRef a, Slot slotA, ColliderRef b, Slot slotB);
    // The handles are made on first use (see CollisionDetection.cpp).
    template <typename A, typename B, typename Handle>
    void Admit(const A& colliderA, ColliderRef a, Slot slotA, Handle& ta, CPhysics* bodyA, const B& colliderB,
               ColliderRef b, Slot slotB, Handle& tb, CPhysics* bodyB);
    template <typename S, typename Handle> const BoxShape& ShapeOf(const S& collider, Handle& transform, Slot slot);
    // A re-test's corners and edge normals of a box: those kept at `slot` when
    // they were made from the inputs the box has now, else made anew into
    // `scratch`; null when the box has no usable shape.
    template <typename S>
    const BoxShape* RetestShape(X::Space& space, X::Entity entity, const S& collider, const TransformHandle& transform,
                                bool onBody, Slot slot, BoxShape& scratch) const;
    bool IsTracked(X::Entity a, X::Entity b) const;
    void IndexTrackedPairs(const X::Space& space);
    void IndexPair(size_t index);
    // Every pair of the collider `index` of one list with the colliders of
    // another that the broad phase lets through, in list order.
    template <typename A, typename B>
    void Visit(X::Space& space, BroadPhase::ListId from, uint32_t index, BroadPhase::ListId to);
    template <typename A, typename B>
    void VisitCandidates(X::Space& space, BroadPhase::ListId from, uint32_t index, BroadPhase::ListId to);
    void TakeSnapshot(X::Space& space);
    void RaiseHitEndedEvents(X::Space& space);

    // The space whose step filled `trackedPairs`.
    const X::Space* m_trackedSpace = nullptr;
    // The visiting lists, taken at the start of a detection.
    BroadPhase m_broadPhase;
    std::vector<uint32_t> m_candidates;
    std::vector<X::Entity> m_hitEndedCandidates;
    std::vector<uint8_t> m_removalMarks;
    static constexpr uint32_t kNoPair = 0xFFFFFFFFu;
    std::vector<uint32_t> m_pairHead;      // per entity index: its newest pair
    std::vector<uint32_t> m_pairHeadStamp; // per entity index: the detection m_pairHead belongs to
    std::vector<uint32_t> m_pairNext;      // per pair: the next pair of the same chain
    uint32_t m_pairStamp = 0;
    std::array<std::vector<BoxShape>, BroadPhase::kListCount> m_boxShapes;
    uint32_t m_detection = 0;
};
