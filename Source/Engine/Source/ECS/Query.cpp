/*
 * Keeps the program-wide list of queries and each query's archetype lists, indexed by space id.
 * Existing archetypes are gathered by a scan of the live spaces, and later ones are appended
 * singly.
 */
#include "Engine/Source/ECS/Query.h"

#include <algorithm>

namespace X::Internal
{
std::vector<QueryInterface*>& GetQueries()
{
    static auto* queries = new std::vector<QueryInterface*>();
    return *queries;
}

// With next id 3, ids 0 to 2 have been issued; four lists cover those and the next space.
QueryInterface::QueryInterface(ComponentSignature signature)
    : mask(std::move(signature)), perSpace(GetNextSpaceId() + 1)
{
    GetQueries().push_back(this);
}

QueryInterface::~QueryInterface()
{
    std::erase(GetQueries(), this);
}

void QueryInterface::AddArchetype(Space*, uint64_t spaceId, Archetype* archetype)
{
    perSpace[spaceId].push_back(archetype);
}

void QueryInterface::ClearArchetypes(uint64_t spaceId)
{
    if (spaceId < perSpace.size())
        perSpace[spaceId].clear();
}

void QueryInterface::ReserveSpace(uint64_t spaceId)
{
    // Only grows: a reused id already has its list.
    if (spaceId >= perSpace.size())
        perSpace.resize(spaceId + 1);
}

void QueryInterface::MatchExistingArchetypes()
{
    for (Space* space : GetSpaces())
    {
        ArchetypeGraph& graph = space->GetArchetypeGraph();
        for (Archetype* archetype : graph.GetArchetypes())
        {
            if (Matches(*archetype))
                AddArchetype(space, graph.GetSpaceId(), archetype);
        }
    }
}
} // namespace X::Internal
