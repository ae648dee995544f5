// One step's collision detection, its events and resolution, and the re-test
// of tracked pairs after every call.
//
// Listeners may add components during a step, which moves rows; so nothing here
// holds a collider or body pointer across a listener call. A collider is named
// by its entity (and collection entry) and looked up again after each event.
// Removals and destruction wait for the step's end, so every snapshot entity
// keeps its components throughout.

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/ContactTests.h"
#include "Engine/Source/Physics/PhysicsWorld.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <span>

using X::Internal::Query;
using ColliderRef = PhysicsWorld::ColliderRef;

namespace
{
template <typename S> S& Fetch(X::Space& space, ColliderRef ref)
{
    if (ref.entry == ColliderRef::kComponent)
        return space.GetComponent<S>(ref.entity);
    return std::get<S>(space.GetComponent<CColliderCollection>(ref.entity).colliders[ref.entry].collider);
}

CPhysics* FindBody(X::Space& space, X::Entity entity)
{
    return space.HasComponent<CPhysics>(entity) ? &space.GetComponent<CPhysics>(entity) : nullptr;
}

// The shape's current world polygon, or nothing when it has no usable shape.
struct Polygon
{
    std::array<glm::vec2, CollisionGeometry::kCircleOutlinePoints> points;
    size_t count = 0;

    std::span<const glm::vec2> View() const { return {points.data(), count}; }
};

template <typename S> Polygon WorldPolygon(const S& collider, const TransformHandle& transform)
{
    Polygon polygon;
    if (!collider.HasUsableShape(transform))
        return polygon;
    if constexpr (std::is_same_v<S, CircleCollider>)
    {
        polygon.points = collider.GetWorldOutline(transform);
        polygon.count = CollisionGeometry::kCircleOutlinePoints;
    }
    else
    {
        const CollisionGeometry::Quad corners = collider.GetWorldCorners(transform);
        std::copy(corners.begin(), corners.end(), polygon.points.begin());
        polygon.count = 4;
    }
    return polygon;
}

// Fires the receiver's hit events; `receiver` is looked up again after the
// first event, whose listeners may have moved it.
template <typename GetReceiver> void RaiseHitEvents(GetReceiver receiver, const Physics::CollisionInfo& record)
{
    Collider& r = receiver();
    if (r.IsTrigger())
        r.triggerHitEvent.Invoke(record);
    else
        r.solidHitEvent.Invoke(record);
    Collider& after = receiver();
    after.hitThisStep = true;
    after.wasHit = true;
    after.hitEvent.Invoke(record);
}

// Events fire on the hitter, name the hittable side as the other, and carry the
// receiver's own separation direction as the contact's normal.
template <typename GetA, typename GetB>
void RaiseCollisionEvents(X::Space& space, X::Entity entityA, GetA a, X::Entity entityB, GetB b,
                          const ContactInfo& contact)
{
    if ((a().roles & Collider::kHittable) != 0 && (b().roles & Collider::kHitter) != 0)
        RaiseHitEvents(b, Physics::CollisionInfo(&space, entityA, &a(), contact.Reversed()));
    if ((b().roles & Collider::kHittable) != 0 && (a().roles & Collider::kHitter) != 0)
        RaiseHitEvents(a, Physics::CollisionInfo(&space, entityB, &b(), contact));
}

// The precise test, its events and, for two solid colliders, the resolution.
// Bodies are looked up after the events, which may have moved them.
template <typename A, typename B, typename GetA, typename GetB>
bool Collide(X::Space& space, X::Entity entityA, TransformHandle& ta, bool bodyA, GetA a, X::Entity entityB,
             TransformHandle& tb, bool bodyB, GetB b)
{
    const ContactInfo contact = CollisionGeometry::Test(a(), ta, b(), tb);
    if (!contact.IsColliding())
        return false;
    RaiseCollisionEvents(space, entityA, a, entityB, b, contact);
    if (!a().IsTrigger() && !b().IsTrigger())
    {
        PhysicsWorld::ResolveContact(ta, bodyA ? FindBody(space, entityA) : nullptr, tb,
                                     bodyB ? FindBody(space, entityB) : nullptr, contact);
    }
    return true;
}

template <typename S> constexpr size_t ShapeIndex()
{
    if constexpr (std::is_same_v<S, AABBCollider>)
        return 0;
    else if constexpr (std::is_same_v<S, OBBCollider>)
        return 1;
    else
        return 2;
}
} // namespace

void PhysicsWorld::ResolveContact(TransformHandle& a, CPhysics* bodyA, TransformHandle& b, CPhysics* bodyB,
                                  const ContactInfo& contact)
{
    if (bodyA != nullptr && bodyB == nullptr)
    {
        ResolveAgainstStatic(a, *bodyA, contact.normal, contact.depth);
        return;
    }
    if (bodyB != nullptr && bodyA == nullptr)
    {
        ResolveAgainstStatic(b, *bodyB, contact.oppositeNormal, contact.depth);
        return;
    }
    const float half = contact.depth * 0.5f;
    a.SetWorldPosition(a.GetWorldPosition() + contact.normal * half);
    b.SetWorldPosition(b.GetWorldPosition() + contact.oppositeNormal * half);
}

void PhysicsWorld::ResolveAgainstStatic(TransformHandle& mover, CPhysics& body, glm::vec2 n, float depth)
{
    using CollisionGeometry::kEpsilon;
    mover.SetWorldPosition(mover.GetWorldPosition() + n * depth);
    const glm::vec2 tangent = glm::vec2(n.y, -n.x) / glm::length(n);
    const float speed = glm::length(body.velocity);
    const glm::vec2 direction = (std::fabs(body.velocity.x) > kEpsilon || std::fabs(body.velocity.y) > kEpsilon)
                                    ? body.velocity / speed
                                    : glm::vec2(0.0f);
    const glm::vec2 along = tangent * glm::dot(tangent, direction);
    body.velocity = along * speed;
    body.stepDisplacement = along * glm::length(body.stepDisplacement);
    const float up = body.gravityFlipped ? -1.0f : 1.0f;
    if (std::fabs(body.velocity.y) < kEpsilon && n.y * up > 0.0f)
        body.grounded = true;
}

bool PhysicsWorld::IsTracked(X::Entity a, X::Entity b) const
{
    for (const TrackedPair& pair : trackedPairs)
    {
        if ((pair.entityA == a && pair.entityB == b) || (pair.entityA == b && pair.entityB == a))
            return true;
    }
    return false;
}

template <typename A, typename B>
void PhysicsWorld::Admit(X::Space& space, ColliderRef a, const TransformHandle& ta, CPhysics* bodyA, ColliderRef b,
                         const TransformHandle& tb, CPhysics* bodyB)
{
    const A& colliderA = Fetch<A>(space, a);
    const B& colliderB = Fetch<B>(space, b);
    // A side that tracks contacts offers its body's swept hull, any other side
    // the shape where it stands now.
    const bool sweptA = bodyA != nullptr && colliderA.GetTrackContacts();
    const bool sweptB = bodyB != nullptr && colliderB.GetTrackContacts();
    const Polygon polygonA = sweptA ? Polygon() : WorldPolygon(colliderA, ta);
    const Polygon polygonB = sweptB ? Polygon() : WorldPolygon(colliderB, tb);
    const std::span<const glm::vec2> pointsA = sweptA ? std::span<const glm::vec2>(bodyA->sweptHull) : polygonA.View();
    const std::span<const glm::vec2> pointsB = sweptB ? std::span<const glm::vec2>(bodyB->sweptHull) : polygonB.View();
    if (!CollisionGeometry::Intersect(pointsA, pointsB) || IsTracked(a.entity, b.entity))
        return;
    trackedPairs.emplace_back(a.entity, b.entity, ColliderVariant(std::in_place_type<A>, colliderA),
                              ColliderVariant(std::in_place_type<B>, colliderB), bodyA != nullptr, bodyB != nullptr);
}

template <typename A, typename B> void PhysicsWorld::TestPair(X::Space& space, ColliderRef a, ColliderRef b)
{
    if (a.entity == b.entity)
        return;
    {
        const A& colliderA = Fetch<A>(space, a);
        const B& colliderB = Fetch<B>(space, b);
        if (!colliderA.Accepts(colliderB))
            return;
        TransformHandle ta = TransformHandle::Make(space, a.entity);
        TransformHandle tb = TransformHandle::Make(space, b.entity);
        CPhysics* bodyA = FindBody(space, a.entity);
        CPhysics* bodyB = FindBody(space, b.entity);
        if (colliderA.GetTrackContacts() || colliderB.GetTrackContacts())
            Admit<A, B>(space, a, ta, bodyA, b, tb, bodyB);
        Collide<A, B>(
            space, a.entity, ta, bodyA != nullptr, [&]() -> A& { return Fetch<A>(space, a); }, b.entity, tb,
            bodyB != nullptr, [&]() -> B& { return Fetch<B>(space, b); });
    }
}

template <typename A> void PhysicsWorld::TestAgainstAll(X::Space& space, ColliderRef a)
{
    if constexpr (std::is_same_v<A, AABBCollider>)
    {
        for (X::Entity other : m_boxes)
            TestPair<A, AABBCollider>(space, a, {other});
    }
    if constexpr (!std::is_same_v<A, CircleCollider>)
    {
        for (X::Entity other : m_orientedBoxes)
            TestPair<A, OBBCollider>(space, a, {other});
    }
    for (X::Entity other : m_circles)
        TestPair<A, CircleCollider>(space, a, {other});
}

void PhysicsWorld::TestCollection(X::Space& space, X::Entity entity)
{
    // Entry counts are read at every turn: a listener may add entries.
    const auto entryCount = [&space](X::Entity e)
    { return static_cast<uint32_t>(space.GetComponent<CColliderCollection>(e).colliders.size()); };
    const auto isBox = [&space](X::Entity e, uint32_t i)
    { return space.GetComponent<CColliderCollection>(e).colliders[i].collider.index() == 0; };

    for (uint32_t entry = 0; entry < entryCount(entity); ++entry)
    {
        if (!isBox(entity, entry))
            continue;
        const ColliderRef a{entity, entry};
        for (X::Entity other : m_collections)
        {
            for (uint32_t otherEntry = 0; otherEntry < entryCount(other); ++otherEntry)
            {
                if (isBox(other, otherEntry))
                    TestPair<AABBCollider, AABBCollider>(space, a, {other, otherEntry});
            }
        }
        for (X::Entity other : m_boxes)
            TestPair<AABBCollider, AABBCollider>(space, a, {other});
        for (X::Entity other : m_circles)
            TestPair<AABBCollider, CircleCollider>(space, a, {other});
        for (X::Entity other : m_orientedBoxes)
            TestPair<AABBCollider, OBBCollider>(space, a, {other});
    }
}

void PhysicsWorld::TakeSnapshot(X::Space& space)
{
    m_boxes.clear();
    m_orientedBoxes.clear();
    m_circles.clear();
    m_collections.clear();
    m_hitEndedCandidates.clear();

    const auto clear = [](X::Entity, Collider& collider) { collider.hitThisStep = false; };
    Query<AABBCollider>::ForEach(space,
                                 [this](X::Entity entity, AABBCollider& collider)
                                 {
                                     collider.hitThisStep = false;
                                     m_hitEndedCandidates.push_back(entity);
                                 });
    Query<OBBCollider>::ForEach(space, clear);
    Query<CircleCollider>::ForEach(space, clear);

    Query<CTransform, AABBCollider>::ForEach(space,
                                             [this](X::Entity e, CTransform&, AABBCollider&) { m_boxes.push_back(e); });
    Query<CTransform, OBBCollider>::ForEach(space, [this](X::Entity e, CTransform&, OBBCollider&)
                                            { m_orientedBoxes.push_back(e); });
    Query<CTransform, CircleCollider>::ForEach(space, [this](X::Entity e, CTransform&, CircleCollider&)
                                               { m_circles.push_back(e); });
    Query<CTransform, CColliderCollection>::ForEach(space, [this](X::Entity e, CTransform&, CColliderCollection&)
                                                    { m_collections.push_back(e); });
}

void PhysicsWorld::RaiseHitEndedEvents(X::Space& space)
{
    for (X::Entity entity : m_hitEndedCandidates)
    {
        AABBCollider& collider = space.GetComponent<AABBCollider>(entity);
        if (collider.hitThisStep || !collider.wasHit)
            continue;
        collider.wasHit = false;
        if (collider.IsTrigger())
            collider.triggerHitEndedEvent.Invoke();
        else
            collider.hitEndedEvent.Invoke();
    }
}

void PhysicsWorld::DetectCollisions(X::Space& space)
{
    TakeSnapshot(space);
    for (X::Entity entity : m_boxes)
        TestAgainstAll<AABBCollider>(space, {entity});
    for (X::Entity entity : m_orientedBoxes)
        TestAgainstAll<OBBCollider>(space, {entity});
    for (X::Entity entity : m_circles)
        TestAgainstAll<CircleCollider>(space, {entity});
    for (X::Entity entity : m_collections)
        TestCollection(space, entity);
    RaiseHitEndedEvents(space);
}

void PhysicsWorld::ProcessTrackedPairs(X::Space& space)
{
    m_removalMarks.assign(trackedPairs.size(), 0);
    for (size_t i = 0; i < trackedPairs.size(); ++i)
    {
        TrackedPair& pair = trackedPairs[i];
        if (!space.IsValid(pair.entityA) || !space.IsValid(pair.entityB) ||
            (pair.hasBodyA && !space.HasComponent<CPhysics>(pair.entityA)) ||
            (pair.hasBodyB && !space.HasComponent<CPhysics>(pair.entityB)))
        {
            m_removalMarks[i] = 1;
            continue;
        }
        TransformHandle ta = TransformHandle::Make(space, pair.entityA);
        TransformHandle tb = TransformHandle::Make(space, pair.entityB);
        const bool collided = std::visit(
            [&](auto& a, auto& b) -> bool
            {
                using A = std::decay_t<decltype(a)>;
                using B = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<A, std::monostate> || std::is_same_v<B, std::monostate>)
                {
                    return false;
                }
                else if constexpr (ShapeIndex<A>() <= ShapeIndex<B>())
                {
                    return Collide<A, B>(
                        space, pair.entityA, ta, pair.hasBodyA, [&]() -> A& { return a; }, pair.entityB, tb,
                        pair.hasBodyB, [&]() -> B& { return b; });
                }
                else
                {
                    return Collide<B, A>(
                        space, pair.entityB, tb, pair.hasBodyB, [&]() -> B& { return b; }, pair.entityA, ta,
                        pair.hasBodyA, [&]() -> A& { return a; });
                }
            },
            pair.colliderA, pair.colliderB);
        if (collided)
            m_removalMarks[i] = 1;
    }

    // One stable pass: the kept pairs move down over the marked ones in order.
    size_t kept = 0;
    for (size_t i = 0; i < trackedPairs.size(); ++i)
    {
        if (m_removalMarks[i] != 0)
            continue;
        if (kept != i)
            trackedPairs[kept] = std::move(trackedPairs[i]);
        ++kept;
    }
    trackedPairs.erase(trackedPairs.begin() + static_cast<std::ptrdiff_t>(kept), trackedPairs.end());
}
