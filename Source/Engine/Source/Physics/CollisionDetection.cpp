// One step's collision detection, its events and resolution, and the re-test
// of tracked pairs after every call.
//
// Listeners may add components during a step, which moves rows; so nothing here
// holds a collider or body pointer across a listener call. A collider is named
// by its entity (and collection entry) and looked up again after each event.
// Removals and destruction wait for the step's end, so every snapshot entity
// keeps its components throughout.
//
// What is left out must leave no trace: a pair that could be neither heard nor
// resolved skips its precise test (which draws nothing from rand), and the
// world corners of a box are kept between its tests only while no listener has
// run and the step has not moved its entity, so they are the corners the test
// would compute again.

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/ChangeStamps.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/ContactTests.h"
#include "Engine/Source/Physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <optional>
#include <span>

using X::Internal::Query;
using ColliderRef = PhysicsWorld::ColliderRef;

namespace
{
// Through GetComponent, which marks the row as handed out for writing: the
// hit marks set through it, and whatever a listener writes through the
// collider its record names, must be seen by the next detection.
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
    if constexpr (std::is_same_v<S, CircleCollider>)
    {
        const std::optional<CircleCollider::WorldCircle> circle = collider.TryWorldCircle(transform);
        if (!circle)
            return polygon;
        polygon.points = collider.GetWorldOutline(transform);
        polygon.count = CollisionGeometry::kCircleOutlinePoints;
    }
    else
    {
        const std::optional<CollisionGeometry::Quad> corners = collider.TryWorldCorners(transform);
        if (!corners)
            return polygon;
        std::copy(corners->begin(), corners->end(), polygon.points.begin());
        polygon.count = 4;
    }
    return polygon;
}

// Counts the raised events that had listeners: a listener may change any
// transform or collider, so shapes kept from before it are no longer trusted.
// (The physics runs on the main thread only.)
uint32_t g_listenerRuns = 0;

template <typename E> void InvokeCounted(E& event, const Physics::CollisionInfo& record)
{
    if (event.IsEmpty())
        return;
    ++g_listenerRuns;
    event.Invoke(record);
}

// A collider of a pair, looked up again only after a listener has run: only a
// listener changes the store in the middle of a step, so until one runs the
// collider stays in its row.
template <typename S> class Lookup
{
  public:
    Lookup(X::Space& space, ColliderRef ref) : m_space(space), m_ref(ref) {}

    S& operator()()
    {
        if (m_collider == nullptr || m_runs != g_listenerRuns)
        {
            m_collider = &Fetch<S>(m_space, m_ref);
            m_runs = g_listenerRuns;
        }
        return *m_collider;
    }

  private:
    X::Space& m_space;
    ColliderRef m_ref;
    S* m_collider = nullptr;
    uint32_t m_runs = 0;
};

// An entity's transform handle, made on first use: most pairs of a step are
// settled on kept corners and swept hulls and never need one. Nothing the
// detection does before a listener runs changes what a handle is made from,
// so a handle made late equals one made at the start of the pair's test, and
// every handle is made before the pair's events (see Collide).
class LazyHandle
{
  public:
    LazyHandle(X::Space& space, X::Entity entity) : m_space(space), m_entity(entity) {}

    TransformHandle& operator()()
    {
        if (!m_handle)
            m_handle.emplace(TransformHandle::Make(m_space, m_entity));
        return *m_handle;
    }
    X::Space& GetSpace() const { return m_space; }
    X::Entity GetEntity() const { return m_entity; }

  private:
    X::Space& m_space;
    X::Entity m_entity;
    std::optional<TransformHandle> m_handle;
};

// Fires the receiver's hit events; `receiver` is looked up again after the
// first event, whose listeners may have moved it.
template <typename GetReceiver> void RaiseHitEvents(GetReceiver receiver, const Physics::CollisionInfo& record)
{
    Collider& r = receiver();
    if (r.IsTrigger())
        InvokeCounted(r.triggerHitEvent, record);
    else
        InvokeCounted(r.solidHitEvent, record);
    Collider& after = receiver();
    after.hitThisStep = true;
    after.wasHit = true;
    InvokeCounted(after.hitEvent, record);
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
// Bodies are looked up after the events, which may have moved them. Both
// transform handles are made before the events, whose listeners may move
// what a handle is made from.
template <typename A, typename B, typename GetA, typename GetB, typename OnMoved, typename Precise, typename HandleA,
          typename HandleB>
bool Collide(X::Space& space, X::Entity entityA, HandleA handleA, bool bodyA, GetA a, X::Entity entityB,
             HandleB handleB, bool bodyB, GetB b, OnMoved onMoved, Precise precise)
{
    const ContactInfo contact = precise();
    if (!contact.IsColliding())
        return false;
    TransformHandle& ta = handleA();
    TransformHandle& tb = handleB();
    RaiseCollisionEvents(space, entityA, a, entityB, b, contact);
    if (!a().IsTrigger() && !b().IsTrigger())
    {
        PhysicsWorld::ResolveContact(ta, bodyA ? FindBody(space, entityA) : nullptr, tb,
                                     bodyB ? FindBody(space, entityB) : nullptr, contact);
        // The rule of ResolveContact: a side with a body moves, and both move
        // when both or neither have one.
        if (bodyA || !bodyB)
            onMoved(entityA);
        if (bodyB || !bodyA)
            onMoved(entityB);
    }
    return true;
}

// Whether a contact of the two could be heard or resolved. When it could be
// neither, the precise test has nothing to show for itself (it draws nothing
// from rand) and is left out: two attack boxes that overlap, a disabled side.
bool MayAct(const Collider& a, const Collider& b)
{
    if (!a.IsEnabled() || !b.IsEnabled())
        return false;
    const bool heard = ((a.roles & Collider::kHittable) != 0 && (b.roles & Collider::kHitter) != 0) ||
                       ((b.roles & Collider::kHittable) != 0 && (a.roles & Collider::kHitter) != 0);
    return heard || (!a.IsTrigger() && !b.IsTrigger());
}

// A walk of the colliders of one shape whose rows the store has handed out
// for writing since the change clock read `seen` (ChangeStamps.h); it leaves
// the stamps as they were. It serves the hit marks: a collider is marked hit
// only through a row the detection took with GetComponent, and a mark a
// detection leaves is either cleared by the next or set again through such a
// row, so every row that holds a mark has been handed out since the last
// detection took the clock. The walk writes only the marks, which only the
// detection reads, so the broad phase need not take the level's tiles again.
template <typename S, typename F> void WalkRowsChangedSince(X::Space& space, uint32_t seen, F&& fn)
{
    const auto& query = Query<S>::Instance();
    for (const X::Internal::Archetype* archetype : query.GetArchetypes(space.GetArchetypeGraph().GetSpaceId()))
    {
        const uint64_t count = archetype->table.count;
        const X::Entity* entities = archetype->table.Entities();
        S* colliders = archetype->template Column<S>();
        const uint32_t* stamps = archetype->table.rowStamps;
        if (archetype->table.tableStamp > seen)
        {
            for (uint64_t row = 0; row < count; ++row)
                fn(entities[row], colliders[row]);
            continue;
        }
        X::Internal::ForEachRowStampedAfter(stamps, count, seen,
                                            [&](uint64_t row) { fn(entities[row], colliders[row]); });
    }
}

// Whether the entity has no parent chain, so that a box's corners are a
// function of its own transform and the collider alone.
bool IsRoot(const X::Space& space, X::Entity entity)
{
    return !space.GetEntityStore().GetArchetype(entity.index)->signature.Has(X::Internal::ComponentId<CHierarchy>);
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

template <typename S> PhysicsWorld::ShapeInputs PhysicsWorld::InputsOf(const CTransform& own, const S& collider)
{
    ShapeInputs inputs;
    inputs.position = own.GetPosition();
    inputs.scale = own.GetScale();
    inputs.rotation = own.GetRotation();
    inputs.offset = collider.offset;
    inputs.size = collider.relativeSize;
    if constexpr (std::is_same_v<S, OBBCollider>)
        inputs.ownRotation = collider.rotation;
    return inputs;
}

bool PhysicsWorld::SameInputs(const ShapeInputs& a, const ShapeInputs& b)
{
    return std::memcmp(&a, &b, sizeof(ShapeInputs)) == 0;
}

// Pairs are found through a chain per entity index (the smaller of the two),
// so admission stays cheap when many pairs are tracked. The chains hold during
// a detection, while pairs are only appended.
void PhysicsWorld::IndexTrackedPairs(const X::Space& space)
{
    const size_t entities = space.GetEntityStore().generations.size();
    if (m_pairHead.size() < entities)
    {
        m_pairHead.resize(entities, kNoPair);
        m_pairHeadStamp.resize(entities, 0);
    }
    ++m_pairStamp;
    m_pairNext.clear();
    for (size_t i = 0; i < trackedPairs.size(); ++i)
        IndexPair(i);
}

void PhysicsWorld::IndexPair(size_t i)
{
    const TrackedPair& pair = trackedPairs[i];
    const uint32_t key = std::min(pair.entityA.index, pair.entityB.index);
    if (m_pairHeadStamp[key] != m_pairStamp)
    {
        m_pairHeadStamp[key] = m_pairStamp;
        m_pairHead[key] = kNoPair;
    }
    m_pairNext.push_back(m_pairHead[key]);
    m_pairHead[key] = static_cast<uint32_t>(i);
}

bool PhysicsWorld::IsTracked(X::Entity a, X::Entity b) const
{
    const uint32_t key = std::min(a.index, b.index);
    if (key >= m_pairHead.size() || m_pairHeadStamp[key] != m_pairStamp)
        return false;
    for (uint32_t i = m_pairHead[key]; i != kNoPair; i = m_pairNext[i])
    {
        const TrackedPair& pair = trackedPairs[i];
        if ((pair.entityA == a && pair.entityB == b) || (pair.entityA == b && pair.entityB == a))
            return true;
    }
    return false;
}

template <typename S, typename Handle>
const PhysicsWorld::BoxShape& PhysicsWorld::ShapeOf(const S& collider, Handle& transform, Slot slot)
{
    BoxShape& shape = m_boxShapes[slot.list][slot.item];
    const uint32_t moves = m_broadPhase.MoveCount(transform.GetEntity());
    if (shape.detection == m_detection && shape.listenerRuns == g_listenerRuns && shape.moves == moves)
        return shape;
    shape.detection = m_detection;
    shape.listenerRuns = g_listenerRuns;
    shape.moves = moves;
    // Without a parent chain the corners are a function of the entity's own
    // transform and the collider: the same inputs give the same corners, so a
    // tile that stood still keeps its corners from the steps before.
    X::Space& space = transform.GetSpace();
    const X::Entity entity = transform.GetEntity();
    // (A handle made on use is made in the world, without a reference.)
    if (IsRoot(space, entity))
    {
        const ShapeInputs inputs = InputsOf(space.ReadComponent<CTransform>(entity), collider);
        const bool same = shape.keyed && shape.entity == entity && SameInputs(inputs, shape.inputs);
        shape.keyed = true;
        shape.entity = entity;
        shape.inputs = inputs;
        if (same)
            return shape;
    }
    else
    {
        shape.keyed = false;
    }
    const std::optional<CollisionGeometry::Quad> corners = collider.TryWorldCorners(transform());
    shape.usable = corners.has_value();
    if (shape.usable)
    {
        shape.corners = *corners;
        shape.axes = CollisionGeometry::EdgeNormals(*corners);
    }
    return shape;
}

// A re-test runs after the bodies have moved on, when the kept corners of
// a box that moved are stale; those of a box whose inputs are the same bit for
// bit (a level's tile) are the corners its own test would make again. A box
// on a body has moved, and is not looked up. Nothing is written: the
// detection's record stays as it was.
template <typename S>
const PhysicsWorld::BoxShape* PhysicsWorld::RetestShape(X::Space& space, X::Entity entity, const S& collider,
                                                        const TransformHandle& transform, bool onBody, Slot slot,
                                                        BoxShape& scratch) const
{
    if (!onBody && slot.list < BroadPhase::kListCount && slot.item < m_boxShapes[slot.list].size())
    {
        const BoxShape& kept = m_boxShapes[slot.list][slot.item];
        if (kept.keyed && kept.entity == entity && IsRoot(space, entity) &&
            SameInputs(InputsOf(space.ReadComponent<CTransform>(entity), collider), kept.inputs))
            return kept.usable ? &kept : nullptr;
    }
    const std::optional<CollisionGeometry::Quad> corners = collider.TryWorldCorners(transform);
    if (!corners)
        return nullptr;
    scratch.corners = *corners;
    scratch.axes = CollisionGeometry::EdgeNormals(*corners);
    return &scratch;
}

template <typename A, typename B, typename Handle>
void PhysicsWorld::Admit(const A& colliderA, ColliderRef a, Slot slotA, Handle& ta, CPhysics* bodyA, const B& colliderB,
                         ColliderRef b, Slot slotB, Handle& tb, CPhysics* bodyB)
{
    // A side that tracks contacts offers its body's swept hull, any other side
    // the shape where it stands now.
    const bool sweptA = bodyA != nullptr && colliderA.GetTrackContacts();
    const bool sweptB = bodyB != nullptr && colliderB.GetTrackContacts();
    const auto points = [this](bool swept, CPhysics* body, const auto& collider, Handle& transform, Slot slot,
                               Polygon& polygon) -> std::span<const glm::vec2>
    {
        if (swept)
            return body->sweptHull;
        if constexpr (std::is_same_v<std::decay_t<decltype(collider)>, CircleCollider>)
        {
            polygon = WorldPolygon(collider, transform());
            return polygon.View();
        }
        else
        {
            const BoxShape& shape = ShapeOf(collider, transform, slot);
            if (!shape.usable)
                return {};
            return shape.corners;
        }
    };
    Polygon polygonA, polygonB;
    const std::span<const glm::vec2> pointsA = points(sweptA, bodyA, colliderA, ta, slotA, polygonA);
    const std::span<const glm::vec2> pointsB = points(sweptB, bodyB, colliderB, tb, slotB, polygonB);
    // A pair tracked already stays as it is whatever the test says; only its
    // draws from rand are still owed.
    if (IsTracked(a.entity, b.entity))
    {
        CollisionGeometry::SkipIntersect(pointsA, pointsB);
        return;
    }
    if (!CollisionGeometry::Intersect(pointsA, pointsB))
        return;
    TrackedPair& pair =
        trackedPairs.emplace_back(a.entity, b.entity, colliderA, colliderB, bodyA != nullptr, bodyB != nullptr);
    pair.listA = slotA.list;
    pair.itemA = slotA.item;
    pair.listB = slotB.list;
    pair.itemB = slotB.item;
    IndexPair(trackedPairs.size() - 1);
}

template <typename A, typename B>
void PhysicsWorld::TestPair(X::Space& space, ColliderRef a, Slot slotA, ColliderRef b, Slot slotB)
{
    if (a.entity == b.entity)
        return;
    {
        Lookup<A> lookupA(space, a);
        Lookup<B> lookupB(space, b);
        const A& colliderA = lookupA();
        const B& colliderB = lookupB();
        if (!colliderA.Accepts(colliderB))
            return;
        const bool tracks = colliderA.GetTrackContacts() || colliderB.GetTrackContacts();
        if (!tracks && !MayAct(colliderA, colliderB))
            return;
        LazyHandle ta(space, a.entity);
        LazyHandle tb(space, b.entity);
        CPhysics* bodyA = FindBody(space, a.entity);
        CPhysics* bodyB = FindBody(space, b.entity);
        if (tracks)
            Admit<A, B>(colliderA, a, slotA, ta, bodyA, colliderB, b, slotB, tb, bodyB);
        if (!MayAct(lookupA(), lookupB()))
            return;
        // Two boxes are tested on their kept corners; the same corners the
        // shapes' own test would compute, so the same separating axes.
        const auto precise = [&]() -> ContactInfo
        {
            const A& first = lookupA();
            const B& second = lookupB();
            if constexpr (std::is_same_v<B, CircleCollider>)
            {
                return CollisionGeometry::Test(first, ta(), second, tb());
            }
            else
            {
                const BoxShape& shapeA = ShapeOf(first, ta, slotA);
                if (!shapeA.usable)
                    return ContactInfo::None();
                const BoxShape& shapeB = ShapeOf(second, tb, slotB);
                if (!shapeB.usable)
                    return ContactInfo::None();
                return CollisionGeometry::SeparatingAxisTest(shapeA.axes, shapeA.corners, shapeB.axes, shapeB.corners);
            }
        };
        Collide<A, B>(
            space, a.entity, [&]() -> TransformHandle& { return ta(); }, bodyA != nullptr,
            [&]() -> A& { return lookupA(); }, b.entity, [&]() -> TransformHandle& { return tb(); }, bodyB != nullptr,
            [&]() -> B& { return lookupB(); }, [&](X::Entity moved) { m_broadPhase.Moved(space, moved); }, precise);
    }
}

// Most tiles meet no one: they are turned away before the visit is called.
template <typename A, typename B>
inline void PhysicsWorld::Visit(X::Space& space, BroadPhase::ListId from, uint32_t index, BroadPhase::ListId to)
{
    if (m_broadPhase.MayMeetAny(from, index, to))
        VisitCandidates<A, B>(space, from, index, to);
}

template <typename A, typename B>
void PhysicsWorld::VisitCandidates(X::Space& space, BroadPhase::ListId from, uint32_t index, BroadPhase::ListId to)
{
    const BroadPhase::Item& a = m_broadPhase.Items(from)[index];
    const std::vector<BroadPhase::Item>& others = m_broadPhase.Items(to);
    std::vector<uint32_t>& candidates = m_candidates;
    candidates.clear();
    m_broadPhase.StartQuery();
    m_broadPhase.Candidates(a, to, candidates);
    uint32_t changesAtQuery = m_broadPhase.BoundsChangeCount();
    std::sort(candidates.begin(), candidates.end());
    const ColliderRef refA{a.entity, a.entry};
    for (size_t k = 0; k < candidates.size(); ++k)
    {
        const uint32_t current = candidates[k];
        const uint32_t movesBefore = m_broadPhase.MoveCount(a.entity);
        TestPair<A, B>(space, refA, {from, index}, {others[current].entity, others[current].entry}, {to, current});
        if (m_broadPhase.MoveCount(a.entity) == movesBefore)
            continue;
        // Pushed: colliders further on in the list may meet it where it is now.
        // A push back within its bounds, with every other collider's bounds
        // as they were at the last query, leaves the query's answer as it was:
        // all of it returned already.
        if (m_broadPhase.BoundsChangeCount() == changesAtQuery)
            continue;
        const size_t found = candidates.size();
        m_broadPhase.Candidates(a, to, candidates);
        changesAtQuery = m_broadPhase.BoundsChangeCount();
        candidates.erase(std::remove_if(candidates.begin() + static_cast<std::ptrdiff_t>(found), candidates.end(),
                                        [current](uint32_t i) { return i <= current; }),
                         candidates.end());
        std::sort(candidates.begin() + static_cast<std::ptrdiff_t>(k + 1), candidates.end());
    }
}

void PhysicsWorld::TakeSnapshot(X::Space& space)
{
    m_hitEndedCandidates.clear();
    // Written only where set: most colliders were not hit, and their rows stay clean.
    const auto clear = [](X::Entity, Collider& collider)
    {
        if (collider.hitThisStep)
            collider.hitThisStep = false;
    };
    // Only a collider hit before can hear its hits end: one that is hit in
    // this step is marked hit this step as well, and so stays quiet.
    const uint32_t seen = m_broadPhase.LastClock(space);
    WalkRowsChangedSince<AABBCollider>(space, seen,
                                       [this, &clear](X::Entity entity, AABBCollider& collider)
                                       {
                                           clear(entity, collider);
                                           if (collider.wasHit)
                                               m_hitEndedCandidates.push_back(entity);
                                       });
    WalkRowsChangedSince<OBBCollider>(space, seen, clear);
    WalkRowsChangedSince<CircleCollider>(space, seen, clear);
    m_broadPhase.Begin(space);
    IndexTrackedPairs(space);
    ++m_detection;
    for (uint32_t list = 0; list < BroadPhase::kListCount; ++list)
    {
        const size_t items = m_broadPhase.Items(static_cast<BroadPhase::ListId>(list)).size();
        if (m_boxShapes[list].size() < items)
            m_boxShapes[list].resize(items);
    }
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
    using enum BroadPhase::ListId;
    TakeSnapshot(space);
    // The lists do not change length during the detection: entities and
    // entries added by listeners join the next step.
    const auto count = [this](BroadPhase::ListId list)
    { return static_cast<uint32_t>(m_broadPhase.Items(list).size()); };
    // A collider that can meet no one is passed over before any of its
    // visits: none of them runs, so none could mark it near meanwhile.
    for (uint32_t i = m_broadPhase.NextMayMeetAnything(kBoxes, 0); i < count(kBoxes);
         i = m_broadPhase.NextMayMeetAnything(kBoxes, i + 1))
    {
        Visit<AABBCollider, AABBCollider>(space, kBoxes, i, kBoxes);
        Visit<AABBCollider, OBBCollider>(space, kBoxes, i, kOrientedBoxes);
        Visit<AABBCollider, CircleCollider>(space, kBoxes, i, kCircles);
    }
    for (uint32_t i = m_broadPhase.NextMayMeetAnything(kOrientedBoxes, 0); i < count(kOrientedBoxes);
         i = m_broadPhase.NextMayMeetAnything(kOrientedBoxes, i + 1))
    {
        Visit<OBBCollider, OBBCollider>(space, kOrientedBoxes, i, kOrientedBoxes);
        Visit<OBBCollider, CircleCollider>(space, kOrientedBoxes, i, kCircles);
    }
    for (uint32_t i = 0; i < count(kCircles); ++i)
        Visit<CircleCollider, CircleCollider>(space, kCircles, i, kCircles);
    // A collection entry meets every box entry of every collection (its own
    // entity's included, which the pair routine skips), then the components.
    for (uint32_t i = 0; i < count(kEntries); ++i)
    {
        Visit<AABBCollider, AABBCollider>(space, kEntries, i, kEntries);
        Visit<AABBCollider, AABBCollider>(space, kEntries, i, kBoxes);
        Visit<AABBCollider, CircleCollider>(space, kEntries, i, kCircles);
        Visit<AABBCollider, OBBCollider>(space, kEntries, i, kOrientedBoxes);
    }
    RaiseHitEndedEvents(space);
}

void PhysicsWorld::ProcessTrackedPairs(X::Space& space)
{
    m_removalMarks.assign(trackedPairs.size(), 0);
    for (size_t i = 0; i < trackedPairs.size(); ++i)
    {
        TrackedPair& pair = trackedPairs[i];
        // A pair's copies keep the listeners their colliders had when it was
        // recorded, and what listens is usually owned with the entity (a thrown
        // weapon's state): once the entity is queued for destruction that owner
        // may already be gone, so its pairs count as dead.
        if (!space.IsValid(pair.entityA) || !space.IsValid(pair.entityB) || space.IsQueued(pair.entityA) ||
            space.IsQueued(pair.entityB) ||
            (pair.hasBodyA && !space.HasComponent<CPhysics>(pair.entityA)) ||
            (pair.hasBodyB && !space.HasComponent<CPhysics>(pair.entityB)))
        {
            m_removalMarks[i] = 1;
            continue;
        }
        TransformHandle ta = TransformHandle::Make(space, pair.entityA);
        TransformHandle tb = TransformHandle::Make(space, pair.entityB);
        // The shape test of the two in pair order; two boxes are tested as
        // their own test does (both enabled, the first's corners, then the
        // second's), on corners kept where they still hold.
        const auto precise = [&]<typename First, typename Second>(
                                 const First& first, const TransformHandle& tFirst, X::Entity entityFirst,
                                 bool bodyFirst, Slot slotFirst, const Second& second, const TransformHandle& tSecond,
                                 X::Entity entitySecond, bool bodySecond, Slot slotSecond) -> ContactInfo
        {
            if constexpr (std::is_same_v<Second, CircleCollider>)
            {
                return CollisionGeometry::Test(first, tFirst, second, tSecond);
            }
            else
            {
                if (!first.IsEnabled() || !second.IsEnabled())
                    return ContactInfo::None();
                BoxShape scratchFirst, scratchSecond;
                const BoxShape* shapeFirst =
                    RetestShape(space, entityFirst, first, tFirst, bodyFirst, slotFirst, scratchFirst);
                if (shapeFirst == nullptr)
                    return ContactInfo::None();
                const BoxShape* shapeSecond =
                    RetestShape(space, entitySecond, second, tSecond, bodySecond, slotSecond, scratchSecond);
                if (shapeSecond == nullptr)
                    return ContactInfo::None();
                return CollisionGeometry::SeparatingAxisTest(shapeFirst->axes, shapeFirst->corners, shapeSecond->axes,
                                                             shapeSecond->corners);
            }
        };
        const Slot slotA{pair.listA, pair.itemA};
        const Slot slotB{pair.listB, pair.itemB};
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
                        space, pair.entityA, [&]() -> TransformHandle& { return ta; }, pair.hasBodyA,
                        [&]() -> A& { return a; }, pair.entityB, [&]() -> TransformHandle& { return tb; },
                        pair.hasBodyB, [&]() -> B& { return b; }, [](X::Entity) {},
                        [&] {
                            return precise(a, ta, pair.entityA, pair.hasBodyA, slotA, b, tb, pair.entityB,
                                           pair.hasBodyB, slotB);
                        });
                }
                else
                {
                    return Collide<B, A>(
                        space, pair.entityB, [&]() -> TransformHandle& { return tb; }, pair.hasBodyB,
                        [&]() -> B& { return b; }, pair.entityA, [&]() -> TransformHandle& { return ta; },
                        pair.hasBodyA, [&]() -> A& { return a; }, [](X::Entity) {},
                        [&] {
                            return precise(b, tb, pair.entityB, pair.hasBodyB, slotB, a, ta, pair.entityA,
                                           pair.hasBodyA, slotA);
                        });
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
