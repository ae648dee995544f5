#pragma once
// A query is the cached list, per space, of the archetypes that hold every
// type of a component list. Each list of types has one query object for the
// whole program, built on first use: it then takes every matching archetype of
// every live space, and from then on each new archetype is offered to it as it
// is created (ArchetypeGraph::AddArchetype). Iterating never scans archetypes.
//
// During ForEach the visited entities may change their components' values and
// may be queued for destruction (which waits for the end of the frame). They
// must not change structure: adding or removing components of entities in the
// covered archetypes, creating entities when the query covers the root, or
// creating an archetype the query matches in the walked space. Debug builds
// abort with a message when that happens; see WalkCheck.h.
//
// A walk hands out every row of the archetypes it covers for writing, so it
// marks their tables (ChangeStamps.h): one write per archetype, none per row.
//
// Query objects are never destroyed: spaces living in static storage may be
// torn down after any query would have been, and they still clear their lists.

#include "Engine/Source/ECS/Archetype.h"
#include "Engine/Source/ECS/ArchetypeGraph.h"
#include "Engine/Source/ECS/ComponentSignature.h"
#include "Engine/Source/ECS/ComponentTypes.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/Space.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace X::Internal
{
class QueryInterface
{
  public:
    // Copies the mask and appends the query to the registered queries.
    explicit QueryInterface(ComponentSignature mask);
    virtual ~QueryInterface();
    QueryInterface(const QueryInterface&) = delete;
    QueryInterface& operator=(const QueryInterface&) = delete;

    void AddArchetype(Space* space, uint64_t spaceId, Archetype* archetype);
    void ClearArchetypes(uint64_t spaceId);
    void ReserveSpace(uint64_t spaceId);
    const std::vector<Archetype*>& GetArchetypes(uint64_t spaceId) const { return perSpace[spaceId]; }
    // Offers every archetype of every live space, in list then creation order.
    void MatchExistingArchetypes();

    const ComponentSignature& GetMask() const { return mask; }
    bool Matches(const Archetype& archetype) const { return archetype.signature.Contains(mask); }

  private:
    ComponentSignature mask;
    std::vector<std::vector<Archetype*>> perSpace;
};

// Every query ever built, in construction order.
std::vector<QueryInterface*>& GetQueries();

template <typename... C> const ComponentSignature& ComponentMask()
{
    static const ComponentSignature mask = []
    {
        ComponentSignature signature;
        ((signature.words[ComponentId<C>] = 1), ...);
        signature.UpdateHash();
        return signature;
    }();
    return mask;
}

// Marks one space's walk for the debug check: the walked archetypes and the
// query itself, so structural changes that would break the walk are caught.
class WalkScope
{
  public:
    WalkScope(ArchetypeGraph& graph, const QueryInterface& query, const std::vector<Archetype*>& list)
        : m_graph(graph), m_query(query)
    {
        if constexpr (kWalkChecks)
        {
            m_graph.BeginWalk(&m_query);
            for (Archetype* archetype : list)
                archetype->walks.Enter();
        }
    }
    ~WalkScope()
    {
        if constexpr (kWalkChecks)
        {
            // Looked up again: a space created during the walk may have grown
            // the query's per-space table, moving the list held at the start.
            // Its contents cannot have changed, as a matching archetype aborts.
            for (Archetype* archetype : m_query.GetArchetypes(m_graph.GetSpaceId()))
                archetype->walks.Leave();
            m_graph.EndWalk(&m_query);
        }
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

  private:
    ArchetypeGraph& m_graph;
    const QueryInterface& m_query;
};

template <typename... C> class Query final : public QueryInterface
{
    static_assert(((ComponentId<C> != 0) && ...), "X::Entity is passed to every walk; do not list it");

  public:
    static Query& Instance()
    {
        static Query& query = *[]
        {
            Query* created = new Query();
            created->MatchExistingArchetypes();
            return created;
        }();
        return query;
    }

    static const ComponentSignature& GetSignature() { return ComponentMask<C...>(); }

    // Calls fn(X::Entity, C&...) for every row of every matching archetype of
    // `space`, archetype by archetype in the order the query met them.
    template <typename F> static void ForEach(Space& space, F&& fn)
    {
        Query& query = Instance();
        ArchetypeGraph& graph = space.GetArchetypeGraph();
        const std::vector<Archetype*>& list = query.GetArchetypes(graph.GetSpaceId());
        WalkScope scope(graph, query, list);
        Archetype* const* const end = list.data() + list.size();
        for (Archetype* const* it = list.data(); it != end; ++it)
            Walk(**it, fn);
    }

    // The same over every live space, in the order of the global list.
    template <typename F> static void ForEach(F&& fn)
    {
        std::vector<Space*>& spaces = GetSpaces();
        for (size_t i = 0; i < spaces.size(); ++i)
            ForEach(*spaces[i], fn);
    }

  private:
    Query() : QueryInterface(ComponentMask<C...>()) {}

    template <typename F> static void Walk(Archetype& archetype, F& fn)
    {
        // Every row is handed out for writing.
        archetype.table.MarkAllRows();
        const uint64_t count = archetype.table.count;
        const Entity* entities = archetype.table.Entities();
        WalkRows(count, entities, fn, archetype.template Column<C>()...);
    }

    template <typename F> static void WalkRows(uint64_t count, const Entity* entities, F& fn, C*... columns)
    {
        for (uint64_t row = 0; row < count; ++row)
            fn(entities[row], columns[row]...);
    }
};
} // namespace X::Internal
