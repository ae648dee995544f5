#pragma once
// One world of entities. A space hands out entity handles, records which
// archetype holds each entity, and defers destruction: an entity queued with
// DestroyEntity keeps its components and is still visited by queries until the
// engine flushes every space near the end of the frame. Every live space is in
// one global list (creation order), which the queries and the flush walk.
//
// A space's id is a small integer indexing each query's per-space lists; ids of
// destroyed spaces are reused, the last freed first. A space never moves: the
// global list, its archetype graph and components such as CHierarchy point at
// it.

#include "Engine/Source/ECS/ArchetypeGraph.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/EntityStore.h"

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace X
{
class Space
{
  public:
    Space();
    ~Space();
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    uint64_t GetId() const { return m_id; }

    // A new entity with no components.
    Entity CreateEntity() { return m_store.CreateEntity(); }

    // Queues the entity for destruction at the next flush (once, however often
    // it is queued). Handles that are stale or null by the flush are skipped.
    void DestroyEntity(Entity entity);
    // Destroys every queued entity, including those queued by destroy hooks
    // during the flush (a CHierarchy queues its children).
    void DestroyPendingEntities();
    // Destroys every entity of the space at once; the queue is left as it is.
    void DestroyAllEntities();
    const std::vector<Entity>& GetPendingDestruction() const { return m_pending; }
    // True while the entity waits in the queue for the next flush.
    bool IsQueued(Entity entity) const;

    // True while the handle names a living entity of this space.
    bool IsValid(Entity entity) const { return m_store.IsValid(entity); }

    // Component calls take a live handle. The store finds the entity by index
    // alone, so a stale handle would reach whichever entity now holds the
    // index; debug builds assert liveness, release builds pay nothing for it.

    // Adds a T built from `args` (a T the entity already has is destroyed and
    // replaced).
    template <typename T, typename... Args> T& AddComponent(Entity entity, Args&&... args)
    {
        AssertLive(entity);
        return m_store.AddComponent<T>(entity, std::forward<Args>(args)...);
    }
    // The entity must have a T (debug builds assert it). The index form has no
    // generation to check.
    template <typename T> T& GetComponent(uint32_t index) const { return m_store.GetComponent<T>(index); }
    template <typename T> T& GetComponent(Entity entity) const
    {
        AssertLive(entity);
        return m_store.GetComponent<T>(entity.index);
    }
    // For reading only: unlike GetComponent it leaves the row's change stamp
    // as it was, so a reader of the stamps (the physics) does not see its own
    // reads as changes.
    template <typename T> const T& ReadComponent(Entity entity) const
    {
        AssertLive(entity);
        return m_store.ReadComponent<T>(entity.index);
    }
    // False for null and stale handles.
    template <typename T> bool HasComponent(Entity entity) const { return m_store.HasComponent<T>(entity); }
    // Does nothing when the entity has no T. Between BeginDeferredRemovals and
    // the matching EndDeferredRemovals the removal is queued instead.
    template <typename T> void RemoveComponent(Entity entity)
    {
        AssertLive(entity);
        if (m_deferRemovals != 0)
            m_deferredRemovals.push_back({entity, Internal::ComponentId<T>});
        else
            m_store.RemoveComponent<T>(entity);
    }

    // A system that runs callbacks while it holds components of this space
    // (the physics step and its collision listeners) holds removals back; the
    // outermost End applies them in request order, skipping stale handles.
    void BeginDeferredRemovals() { ++m_deferRemovals; }
    void EndDeferredRemovals();

    Internal::EntityStore& GetEntityStore() { return m_store; }
    const Internal::EntityStore& GetEntityStore() const { return m_store; }
    Internal::ArchetypeGraph& GetArchetypeGraph() { return m_graph; }
    const Internal::ArchetypeGraph& GetArchetypeGraph() const { return m_graph; }

  private:
    void AssertLive([[maybe_unused]] Entity entity) const
    {
        assert(IsValid(entity) && "component call with a stale or null entity handle");
    }

    uint64_t m_id;
    Internal::ArchetypeGraph m_graph;
    Internal::EntityStore m_store;
    std::vector<Entity> m_pending;
    // Per entity index, 1 + the generation of the first queued handle with that
    // index (0 when none), so queueing stays constant time for large batches.
    std::vector<uint64_t> m_queuedGeneration;

    struct DeferredRemoval
    {
        Entity entity;
        uint64_t id;
    };
    uint32_t m_deferRemovals = 0;
    std::vector<DeferredRemoval> m_deferredRemovals;
};

namespace Internal
{
// The live spaces, in creation order (a destroyed space's slot takes the last).
std::vector<Space*>& GetSpaces();
// Ids of destroyed spaces, reused from the back.
std::vector<uint64_t>& GetFreeSpaceIds();
// The id the next space gets when none is free; queries size their lists by it.
uint64_t& GetNextSpaceId();
} // namespace Internal
} // namespace X
