#pragma once
// The archetypes of one space: every component set some entity of the space
// has had, the root (no components), and a lookup from set to archetype. The
// lookup is only consulted the first time a transition is taken; afterwards
// the source archetype's edge answers. A newly created archetype is offered to
// every registered query at once, so queries never scan while iterating.

#include "Engine/Source/ECS/Archetype.h"
#include "Engine/Source/ECS/ComponentRegistry.h"
#include "Engine/Source/ECS/ComponentSignature.h"

#include <cstdint>
#include <vector>

namespace X
{
class Space;
}

namespace X::Internal
{
class QueryInterface;

class ArchetypeGraph
{
  public:
    struct LookupEntry
    {
        std::vector<uint64_t> words;
        uint64_t hash;
        Archetype* archetype;
    };

    ArchetypeGraph(uint64_t spaceId, Space* space);
    ~ArchetypeGraph();
    ArchetypeGraph(const ArchetypeGraph&) = delete;
    ArchetypeGraph& operator=(const ArchetypeGraph&) = delete;

    // The entry of the archetype with exactly this set, or lookup.end(). A
    // found entry moves one place toward the front. Words are compared as
    // well as hashes, so two sets that collide stay two archetypes.
    std::vector<LookupEntry>::iterator FindArchetype(const ComponentSignature& signature);
    // Takes ownership, lists the archetype and offers it to every query.
    void AddArchetype(Archetype* archetype);

    template <typename T> Archetype* WithComponent(Archetype* source)
    {
        return WithComponent(source, EnsureComponentType<T>());
    }
    template <typename T> Archetype* WithoutComponent(Archetype* source)
    {
        return WithoutComponent(source, ComponentId<T>);
    }
    Archetype* WithComponent(Archetype* source, uint64_t id) { return Transition(source, id, true); }
    Archetype* WithoutComponent(Archetype* source, uint64_t id) { return Transition(source, id, false); }

    uint64_t GetSpaceId() const { return spaceId; }
    Space* GetSpace() const { return space; }
    Archetype* GetRoot() const { return root; }
    const std::vector<Archetype*>& GetArchetypes() const { return archetypes; }
    const std::vector<LookupEntry>& GetLookup() const { return lookup; }

    // Debug builds: the queries walking this space right now.
    void BeginWalk(const QueryInterface* query);
    void EndWalk(const QueryInterface* query);

  private:
    // The archetype of the source's set with type `id` added or taken out,
    // through the source's edge once it is known.
    Archetype* Transition(Archetype* source, uint64_t id, bool adding);
    // Finds or creates the archetype of `signature`, whose columns would be `ids`.
    Archetype* FindOrCreate(ComponentSignature signature, std::vector<uint64_t> ids);

    uint64_t spaceId;
    Space* space;
    std::vector<Archetype*> archetypes;
    Archetype* root = nullptr;
    std::vector<LookupEntry> lookup;
    std::vector<const QueryInterface*> walkingQueries;
};
} // namespace X::Internal
