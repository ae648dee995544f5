/*
 * Finds or builds the archetype an entity moves to when one component type is added or removed.
 * Transition answers from the source's edge if it is known; otherwise it derives the new signature
 * and column list and goes through FindOrCreate to the lookup. A set seen for the first time
 * passes through AddArchetype, which also hands it to the queries whose mask it contains.
 */
#include "Engine/Source/ECS/ArchetypeGraph.h"

#include "Engine/Source/ECS/Query.h"

#include <algorithm>
#include <cassert>

namespace X::Internal
{
ArchetypeGraph::ArchetypeGraph(uint64_t id, Space* owner) : spaceId(id), space(owner)
{
    root = Archetype::Create().release();
    AddArchetype(root);
}

ArchetypeGraph::~ArchetypeGraph()
{
    // The lookup is the owning list; archetypes and root point to the same objects and must not be
    // deleted as well.
    for (LookupEntry& entry : lookup)
        delete entry.archetype;
}

std::vector<ArchetypeGraph::LookupEntry>::iterator ArchetypeGraph::FindArchetype(const ComponentSignature& signature)
{
    for (auto it = lookup.begin(); it != lookup.end(); ++it)
    {
        if (it->hash != signature.hash || it->words != signature.words)
            continue;
        if (it == lookup.begin())
            return it;
        // Sets that are asked for often drift to the front of this linear search. The entry now
        // sits one place earlier, hence the returned iterator.
        std::iter_swap(it, it - 1);
        return it - 1;
    }
    return lookup.end();
}

void ArchetypeGraph::AddArchetype(Archetype* archetype)
{
    if constexpr (kWalkChecks)
    {
        for (const QueryInterface* query : walkingQueries)
        {
            if (archetype->signature.Contains(query->GetMask()))
                ReportStructuralChangeDuringWalk("an archetype the walking query matches was created");
        }
    }
    lookup.push_back({archetype->signature.words, archetype->signature.hash, archetype});
    archetypes.push_back(archetype);
    for (QueryInterface* query : GetQueries())
    {
        query->ReserveSpace(spaceId);
        if (archetype->signature.Contains(query->GetMask()))
            query->AddArchetype(space, spaceId, archetype);
    }
}

Archetype* ArchetypeGraph::FindOrCreate(ComponentSignature signature, std::vector<uint64_t> ids)
{
    // Transition edits the words directly, so the copied hash is stale until this call.
    signature.UpdateHash();
    auto found = FindArchetype(signature);
    if (found != lookup.end())
        return found->archetype;
    Archetype* created = new Archetype(std::move(signature), std::move(ids));
    AddArchetype(created);
    return created;
}

Archetype* ArchetypeGraph::Transition(Archetype* source, uint64_t id, bool adding)
{
    std::vector<Archetype*>& edges = adding ? source->addEdges : source->removeEdges;
    if (Archetype* known = edges[id])
        return known;
    ComponentSignature signature = source->signature;
    signature.words[id] = adding ? 1 : 0;
    // Columns keep the order of the path that created the archetype.
    std::vector<uint64_t> ids = source->table.componentIds;
    if (!adding)
        std::erase(ids, id);
    else if (!source->signature.Has(id))
        ids.push_back(id);
    // Adding a type the source already has leaves the signature unchanged, so this returns the
    // source itself and the edge loops back. MoveInAndEmplace relies on that to replace a
    // component in place.
    Archetype* result = FindOrCreate(std::move(signature), std::move(ids));
    // Only the source's edge is stored; the result's way back is found when taken.
    edges[id] = result;
    return result;
}

void ArchetypeGraph::BeginWalk(const QueryInterface* query)
{
    if constexpr (kWalkChecks)
        walkingQueries.push_back(query);
}

void ArchetypeGraph::EndWalk(const QueryInterface* query)
{
    if constexpr (kWalkChecks)
    {
        auto it = std::find(walkingQueries.rbegin(), walkingQueries.rend(), query);
        assert(it != walkingQueries.rend());
        // Converts the reverse iterator to the element it denotes. The latest matching entry goes,
        // so an outer walk by the same query stays listed.
        walkingQueries.erase(std::next(it).base());
    }
}
} // namespace X::Internal
