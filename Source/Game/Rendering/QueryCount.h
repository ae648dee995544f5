#pragma once
// How many entities a query walks over every live space, read from the
// archetype tables without walking them. A pass asks before it records, so a
// render pass that would draw nothing is left out of the frame: on the
// software driver even an empty render pass over the 1280 x 720 scene costs
// about a millisecond.

#include "Engine/Source/ECS/Query.h"

#include <cstdint>

namespace Rendering
{
template <typename... C> uint64_t CountInLiveSpaces()
{
    const X::Internal::Query<C...>& query = X::Internal::Query<C...>::Instance();
    uint64_t count = 0;
    for (X::Space* space : X::Internal::GetSpaces())
        for (const X::Internal::Archetype* archetype : query.GetArchetypes(space->GetArchetypeGraph().GetSpaceId()))
            count += archetype->table.count;
    return count;
}
} // namespace Rendering
