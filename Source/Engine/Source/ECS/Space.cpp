#include "Engine/Source/ECS/Space.h"

#include "Engine/Source/ECS/Query.h"

#include <algorithm>

namespace X
{
namespace Internal
{
// The global tables outlive every static object that could own a space.
std::vector<Space*>& GetSpaces()
{
    static auto* spaces = new std::vector<Space*>();
    return *spaces;
}

std::vector<uint64_t>& GetFreeSpaceIds()
{
    static auto* ids = new std::vector<uint64_t>();
    return *ids;
}

uint64_t& GetNextSpaceId()
{
    static uint64_t next = 0;
    return next;
}
} // namespace Internal

namespace
{
uint64_t AcquireSpaceId()
{
    std::vector<uint64_t>& freeIds = Internal::GetFreeSpaceIds();
    if (!freeIds.empty())
    {
        const uint64_t id = freeIds.back();
        freeIds.pop_back();
        return id;
    }
    return Internal::GetNextSpaceId()++;
}
} // namespace

Space::Space() : m_id(AcquireSpaceId()), m_graph(m_id, this), m_store(&m_graph)
{
    Internal::GetSpaces().push_back(this);
}

Space::~Space()
{
    DestroyAllEntities();
    for (Internal::QueryInterface* query : Internal::GetQueries())
        query->ClearArchetypes(m_id);
    Internal::GetFreeSpaceIds().push_back(m_id);
    std::vector<Space*>& spaces = Internal::GetSpaces();
    auto it = std::find(spaces.begin(), spaces.end(), this);
    *it = spaces.back();
    spaces.pop_back();
}

bool Space::IsQueued(Entity entity) const
{
    if (entity.index >= m_queuedGeneration.size() || m_queuedGeneration[entity.index] == 0)
        return false;
    if (m_queuedGeneration[entity.index] == uint64_t{entity.generation} + 1)
        return true;
    // Another generation of this index is queued; only a full search can tell.
    return std::find(m_pending.begin(), m_pending.end(), entity) != m_pending.end();
}

void Space::DestroyEntity(Entity entity)
{
    if (IsQueued(entity))
        return;
    if (!entity.IsNull())
    {
        if (entity.index >= m_queuedGeneration.size())
            m_queuedGeneration.resize(std::max(Internal::GrownTableLength(entity.index), m_store.generations.size()));
        if (m_queuedGeneration[entity.index] == 0)
            m_queuedGeneration[entity.index] = uint64_t{entity.generation} + 1;
    }
    m_pending.push_back(entity);
}

void Space::DestroyPendingEntities()
{
    // The length is read at every step: destroy hooks append (a CHierarchy
    // queues its children), and those go in this same flush.
    for (size_t i = 0; i < m_pending.size(); ++i)
    {
        const Entity entity = m_pending[i];
        // A handle that went stale after it was queued (destroyed with the
        // whole space's entities, or queued twice under two generations) must
        // not destroy the slot's new occupant.
        if (!m_store.IsValid(entity))
            continue;
        m_store.DestroyNow(entity.index);
    }
    for (const Entity entity : m_pending)
    {
        if (entity.index < m_queuedGeneration.size())
            m_queuedGeneration[entity.index] = 0;
    }
    m_pending.clear();
}

void Space::EndDeferredRemovals()
{
    if (--m_deferRemovals != 0)
        return;
    // By index: a destroy hook run by a removal may request another, which
    // goes at once now that nothing is deferred.
    for (size_t i = 0; i < m_deferredRemovals.size(); ++i)
    {
        const DeferredRemoval removal = m_deferredRemovals[i];
        if (m_store.IsValid(removal.entity))
            m_store.RemoveComponent(removal.entity, removal.id);
    }
    m_deferredRemovals.clear();
}

void Space::DestroyAllEntities()
{
    const std::vector<Internal::Archetype*>& archetypes = Internal::Query<>::Instance().GetArchetypes(m_id);
    for (size_t i = 0; i < archetypes.size(); ++i)
    {
        Internal::Archetype* archetype = archetypes[i];
        while (archetype->table.count != 0)
            m_store.DestroyNow(archetype->table.Entities()[0].index);
    }
}
} // namespace X
