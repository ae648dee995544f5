#pragma once
// The entity tables of one space: for each index, the archetype that holds the
// entity and the slot's current generation. A destroyed index waits on a stack
// (the last freed is reused first) with its generation one higher, so stale
// handles fail X::Space::IsValid. The entries of a destroyed index are left as
// they were and overwritten on reuse.
//
// Component accessors find the entity by index alone; the generation is never
// compared here.

#include "Engine/Source/ECS/Archetype.h"
#include "Engine/Source/ECS/ArchetypeGraph.h"
#include "Engine/Source/ECS/ComponentRegistry.h"
#include "Engine/Source/ECS/Entity.h"

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace X::Internal
{
class EntityStore
{
  public:
    explicit EntityStore(ArchetypeGraph* graph) : graph(graph) {}
    EntityStore(const EntityStore&) = delete;
    EntityStore& operator=(const EntityStore&) = delete;

    // A new entity with no components, in the root archetype.
    Entity CreateEntity();
    // Destroys the entity's components and row at once and retires its index.
    void DestroyNow(uint32_t index);

    bool IsValid(Entity entity) const
    {
        return entity.index != Entity::kNullIndex && entity.index < generations.size() &&
               generations[entity.index] == entity.generation;
    }

    template <typename T, typename... Args> T& AddComponent(Entity entity, Args&&... args)
    {
        Archetype* source = archetypes[entity.index];
        Archetype* destination = graph->WithComponent<T>(source);
        archetypes[entity.index] = destination;
        try
        {
            return destination->MoveInAndEmplace<T>(*source, entity, std::forward<Args>(args)...);
        }
        catch (...)
        {
            archetypes[entity.index] = source;
            throw;
        }
    }

    // Hands the component out for writing: its row is marked (ChangeStamps.h).
    template <typename T> T& GetComponent(uint32_t index) const
    {
        Archetype* archetype = archetypes[index];
        assert(archetype->signature.Has(ComponentId<T>) && "entity lacks the component");
        const uint64_t row = archetype->GetEntityRow(index);
        archetype->table.MarkRow(row);
        return archetype->Column<T>()[row];
    }
    // The same component for reading; its row is not marked.
    template <typename T> const T& ReadComponent(uint32_t index) const
    {
        const Archetype* archetype = archetypes[index];
        assert(archetype->signature.Has(ComponentId<T>) && "entity lacks the component");
        return archetype->Column<T>()[archetype->GetEntityRow(index)];
    }

    template <typename T> bool HasComponent(Entity entity) const
    {
        return IsValid(entity) && archetypes[entity.index]->signature.Has(ComponentId<T>);
    }

    // Does nothing when the entity has no T.
    template <typename T> void RemoveComponent(Entity entity) { RemoveComponent(entity, ComponentId<T>); }
    void RemoveComponent(Entity entity, uint64_t id);

    Archetype* GetArchetype(uint32_t index) const { return archetypes[index]; }

    uint32_t nextIndex = 0;
    // Used as a stack. A vector rather than a deque: a deque allocates and
    // frees a block every few hundred pushes, which a batch of creations and
    // destructions would pay for again every frame.
    std::vector<uint32_t> freeIndices;
    std::vector<Archetype*> archetypes = std::vector<Archetype*>(1, nullptr);
    ArchetypeGraph* graph;
    std::vector<uint32_t> generations = std::vector<uint32_t>(1, 0);
};
} // namespace X::Internal
