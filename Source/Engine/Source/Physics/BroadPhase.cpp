#include "Engine/Source/Physics/BroadPhase.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/ChangeStamps.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CPhysics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

using X::Internal::Query;

namespace
{
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Groups this small are walked whole; a grid costs more than it saves.
constexpr size_t kGridThreshold = 24;
constexpr int32_t kMaxCellsPerAxis = 128;
constexpr int32_t kMaxCellsPerItem = 16;
// Widens every bound a little: the narrow tests work on the same corners, but
// GJK's arithmetic may find sets that touch at a hair's breadth.
constexpr float kMargin = 1e-3f;
// A gridded group learns who is near it only when it holds this many times as
// many colliders as may meet it.
constexpr size_t kNearPaysFactor = 4;

constexpr auto& kVisits = BroadPhase::kVisits;

struct Placement
{
    glm::vec2 position;
    glm::vec2 scale;
};

// World position and scale; without a parent the transform's own values.
Placement PlacementOf(X::Space& space, X::Entity entity, const CTransform& transform)
{
    if (!space.GetEntityStore().GetArchetype(entity.index)->signature.Has(X::Internal::ComponentId<CHierarchy>))
        return {transform.GetPosition(), transform.GetScale()};
    const TransformHandle handle = TransformHandle::Make(space, entity);
    return {handle.GetWorldPosition(), handle.GetWorldScale()};
}

Bounds Around(glm::vec2 centre, glm::vec2 half)
{
    const glm::vec2 extent = glm::abs(half) + kMargin;
    return {centre - extent, centre + extent};
}

Bounds ShapeBounds(const AABBCollider& box, const Placement& at)
{
    return Around(at.position + box.offset, box.relativeSize * glm::abs(at.scale) * 0.5f);
}

// Any turn of the box and of its offset stays within these bounds.
Bounds ShapeBounds(const OBBCollider& box, const Placement& at)
{
    const glm::vec2 size = glm::abs(box.relativeSize * at.scale);
    const float reach = glm::length(box.offset) + 0.70711f * std::max(size.x, size.y);
    return Around(at.position, glm::vec2(reach));
}

Bounds ShapeBounds(const CircleCollider& circle, const Placement& at)
{
    const float radius = CircleCollider::FittedAxis(at.scale, circle.fitMode) * circle.relativeRadius * 0.5f;
    return Around(at.position + circle.offset, glm::vec2(radius));
}

template <typename S>
Bounds ColliderBounds(X::Space& space, X::Entity entity, const CTransform& transform, const S& collider)
{
    Bounds bounds = ShapeBounds(collider, PlacementOf(space, entity, transform));
    if (collider.trackContacts && space.HasComponent<CPhysics>(entity))
    {
        for (const glm::vec2& p : space.ReadComponent<CPhysics>(entity).sweptHull)
        {
            bounds.min = glm::min(bounds.min, p - kMargin);
            bounds.max = glm::max(bounds.max, p + kMargin);
        }
    }
    return bounds;
}

template <typename S> Bounds ColliderBounds(X::Space& space, X::Entity entity, const S& collider)
{
    return ColliderBounds(space, entity, space.ReadComponent<CTransform>(entity), collider);
}

template <typename S>
BroadPhase::Item MakeItem(X::Space& space, X::Entity entity, const CTransform& transform, uint32_t entry,
                          const S& collider)
{
    return {entity, entry, collider.layer, collider.mask, ColliderBounds(space, entity, transform, collider)};
}

bool SameCollider(const BroadPhase::Item& a, const BroadPhase::Item& b)
{
    return a.entity == b.entity && a.entry == b.entry && a.layer == b.layer && a.mask == b.mask;
}

// Writes a list's items over those of the last detection, noting on the way
// whether each slot still holds the same collider.
class ItemWriter
{
  public:
    // `written` receives the index of every item written.
    ItemWriter(std::vector<BroadPhase::Item>& items, std::vector<uint32_t>& written)
        : m_items(items), m_written(written)
    {
        m_written.clear();
    }

    size_t Count() const { return m_count; }

    void Put(const BroadPhase::Item& item)
    {
        m_written.push_back(static_cast<uint32_t>(m_count));
        if (m_count < m_items.size())
        {
            BroadPhase::Item& slot = m_items[m_count];
            m_same = m_same && SameCollider(slot, item);
            slot = item;
        }
        else
        {
            m_same = false;
            m_items.push_back(item);
        }
        ++m_count;
    }
    // Put for the items make(0) .. make(count - 1), with the writer's state
    // held in locals: the items written could otherwise alias it, and it
    // would be read again for every one.
    template <typename Make> void PutRows(uint64_t count, Make make)
    {
        BroadPhase::Item* slots = m_items.data();
        const size_t size = m_items.size();
        size_t written = m_count;
        bool same = m_same;
        for (uint64_t row = 0; row < count; ++row)
        {
            const BroadPhase::Item item = make(row);
            if (written < size)
            {
                same = same & SameCollider(slots[written], item);
                slots[written] = item;
                m_written.push_back(static_cast<uint32_t>(written));
                ++written;
            }
            else
            {
                // Past the last detection's items; every later one is too.
                m_count = written;
                m_same = same;
                Put(item);
                written = m_count;
                same = m_same;
            }
        }
        m_count = written;
        m_same = same;
    }
    // PutRows for the rows whose change stamp is above `seen`; every other
    // row's item is the one the last detection wrote in its slot, which
    // exists: the caller knows these rows stood here then.
    template <typename Make> void PutChangedRows(uint64_t count, const uint32_t* stamps, uint32_t seen, Make make)
    {
        BroadPhase::Item* slots = m_items.data();
        size_t written = m_count;
        bool same = m_same;
        X::Internal::ForEachRowStampedAfter(stamps, count, seen,
                                            [&](uint64_t row)
                                            {
                                                const size_t slot = written + row;
                                                const BroadPhase::Item item = make(row);
                                                same = same & SameCollider(slots[slot], item);
                                                slots[slot] = item;
                                                m_written.push_back(static_cast<uint32_t>(slot));
                                            });
        m_count = written + count;
        m_same = same;
    }
    // True when the list holds the colliders it held, in the same order.
    bool Finish()
    {
        if (m_count != m_items.size())
        {
            m_same = false;
            m_items.resize(m_count);
        }
        return m_same;
    }

  private:
    std::vector<BroadPhase::Item>& m_items;
    std::vector<uint32_t>& m_written;
    size_t m_count = 0;
    bool m_same = true;
};

// The items of one shape's colliders, archetype by archetype. Whether the
// entities have a parent chain or a body is a property of the archetype, so it
// is asked once per archetype rather than once per collider: for a level's
// tiles (no parent, no body) a collider's bounds are then a few products of
// its transform and shape. The values are those ColliderBounds gives.
//
// Such a collider's item depends on its own row alone. When its archetype
// stands where it stood at the last detection (`runs`, the same rows at the
// same place in the list) and the store has handed out neither the table nor
// the row for writing since `seen`, the item written then still holds and is
// not made again. Entities with a parent chain or a body are always made anew.
template <typename S>
void AppendItems(X::Space& space, ItemWriter& items, std::vector<BroadPhase::Run>& runs, uint32_t seen, bool mayKeep)
{
    const auto& query = Query<CTransform, S>::Instance();
    size_t run = 0;
    for (const X::Internal::Archetype* archetype : query.GetArchetypes(space.GetArchetypeGraph().GetSpaceId()))
    {
        const uint64_t count = archetype->table.count;
        const X::Entity* entities = archetype->table.Entities();
        const CTransform* transforms = archetype->template Column<CTransform>();
        const S* colliders = archetype->template Column<S>();
        const BroadPhase::Run now{archetype, count, items.Count()};
        const bool stoodThere = mayKeep && run < runs.size() && runs[run] == now;
        if (run < runs.size())
            runs[run] = now;
        else
            runs.push_back(now);
        ++run;
        if (archetype->signature.Has(X::Internal::ComponentId<CHierarchy>))
        {
            for (uint64_t row = 0; row < count; ++row)
                items.Put(
                    MakeItem(space, entities[row], transforms[row], BroadPhase::Item::kComponent, colliders[row]));
            continue;
        }
        const CPhysics* bodies = archetype->signature.Has(X::Internal::ComponentId<CPhysics>)
                                     ? archetype->template Column<CPhysics>()
                                     : nullptr;
        const auto make = [&](uint64_t row) -> BroadPhase::Item
        {
            const CTransform& transform = transforms[row];
            const S& collider = colliders[row];
            Bounds bounds = ShapeBounds(collider, Placement{transform.GetPosition(), transform.GetScale()});
            if (collider.trackContacts && bodies != nullptr)
            {
                for (const glm::vec2& p : bodies[row].sweptHull)
                {
                    bounds.min = glm::min(bounds.min, p - kMargin);
                    bounds.max = glm::max(bounds.max, p + kMargin);
                }
            }
            return {entities[row], BroadPhase::Item::kComponent, collider.layer, collider.mask, bounds};
        };
        if (stoodThere && bodies == nullptr && archetype->table.tableStamp <= seen)
            items.PutChangedRows(count, archetype->table.rowStamps, seen, make);
        else
            items.PutRows(count, make);
    }
    runs.resize(run);
}
} // namespace

bool Bounds::IsFinite() const
{
    return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) && std::isfinite(max.y);
}

// Called for every lookup of the grids; kept where the calls can inline it.
inline bool BroadPhase::Grid::CellRange(const Bounds& b, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const
{
    if (!b.IsFinite())
        return false;
    const auto cell = [this](float v, float start, int32_t count)
    { return std::clamp(static_cast<int32_t>((v - start) * inverseCellSize), 0, count - 1); };
    x0 = cell(b.min.x, origin.x, columns);
    x1 = cell(b.max.x, origin.x, columns);
    y0 = cell(b.min.y, origin.y, rows);
    y1 = cell(b.max.y, origin.y, rows);
    return true;
}

void BroadPhase::Begin(X::Space& space)
{
    for (List& list : m_lists)
        list.gridsValid = true;
    // Items are kept only from a detection of the same space whose items all
    // still stand as it left them: a move of an entity with children
    // refreshed every item there, from transforms a listener may have
    // changed since.
    const uint32_t seen = m_seenClock;
    m_seenClock = X::Internal::AdvanceChangeClock();
    const bool mayKeep = m_itemsSpace == &space && !m_refreshedAll;
    m_itemsSpace = &space;
    m_refreshedAll = false;
    std::array<bool, kListCount> sameColliders;
    {
        const auto append = [&]<typename S>(ListId id)
        {
            List& list = m_lists[id];
            ItemWriter writer(list.items, list.written);
            AppendItems<S>(space, writer, list.runs, seen, mayKeep && list.built);
            sameColliders[id] = writer.Finish();
        };
        append.template operator()<AABBCollider>(kBoxes);
        append.template operator()<OBBCollider>(kOrientedBoxes);
        append.template operator()<CircleCollider>(kCircles);
        ItemWriter entries(m_lists[kEntries].items, m_lists[kEntries].written);
        Query<CTransform, CColliderCollection>::ForEach(
            space,
            [&](X::Entity e, CTransform& t, CColliderCollection& collection)
            {
                for (size_t i = 0; i < collection.colliders.size(); ++i)
                {
                    if (const AABBCollider* box = std::get_if<AABBCollider>(&collection.colliders[i].collider))
                        entries.Put(MakeItem(space, e, t, static_cast<uint32_t>(i), *box));
                }
            });
        sameColliders[kEntries] = entries.Finish();
    }

    const size_t entities = space.GetEntityStore().generations.size();
    if (m_moveCounts.size() < entities)
        m_moveCounts.resize(entities, 0);
    bool allSame = true;
    for (uint32_t id = 0; id < kListCount; ++id)
    {
        List& list = m_lists[id];
        const bool same = list.built && sameColliders[id];
        std::vector<uint32_t>& first = m_firstItem[id];
        if (same)
        {
            if (first.size() < entities)
                first.resize(entities, kNone);
        }
        else
        {
            first.assign(std::max(first.size(), entities), kNone);
            for (uint32_t i = static_cast<uint32_t>(list.items.size()); i-- > 0;)
                first[list.items[i].entity.index] = i;
        }
        list.stamps.assign(list.items.size(), 0);
        if (same)
        {
            RenewGroups(list);
        }
        else
        {
            BuildGroups(list);
            TakeMemberBounds(list);
        }
        list.built = true;
        allSame = allSame && same;
    }
    m_stamp = 0;
    m_everyoneMoved = 0;
    ResetNear(allSame);
}

void BroadPhase::ResetNear(bool sameColliders)
{
    if (!sameColliders)
    {
        m_gridGroups.clear();
        for (uint32_t from = 0; from < kListCount; ++from)
        {
            for (uint32_t g = 0; g < m_lists[from].groupCount; ++g)
            {
                if (m_lists[from].groups[g].useGrid && NearPays(static_cast<ListId>(from), m_lists[from].groups[g]))
                    m_gridGroups.push_back({static_cast<ListId>(from), g});
            }
        }
        m_markers.clear();
        for (uint32_t id = 0; id < kListCount; ++id)
        {
            for (uint32_t i = 0; i < m_lists[id].items.size(); ++i)
            {
                if (MayMark(static_cast<ListId>(id), i))
                    m_markers.push_back({static_cast<ListId>(id), i});
            }
        }
        m_nearStartValid = false;
    }
    if (!m_nearStartValid)
        TakeNearStart();
    // Copied over the last detection's marks: the buffers keep their room.
    for (uint32_t from = 0; from < kListCount; ++from)
    {
        for (uint32_t to = 0; to < kListCount; ++to)
            m_near[from][to] = m_nearStart[from][to];
        m_anyNear[from] = m_anyNearStart[from];
    }
    for (const Marker& marker : m_markers)
        MarkNear(marker.list, marker.index);
}

void BroadPhase::TakeNearStart()
{
    for (uint32_t from = 0; from < kListCount; ++from)
    {
        const List& list = m_lists[from];
        for (uint32_t to = 0; to < kListCount; ++to)
        {
            // Nothing meets an item of an empty list.
            std::vector<uint8_t>& near = m_nearStart[from][to];
            near.assign(list.items.size(), m_lists[to].items.empty() ? 0 : 1);
            if (m_lists[to].items.empty() || !kVisits[from][to])
                continue;
            for (const GridGroup& gridded : m_gridGroups)
            {
                if (gridded.list != from)
                    continue;
                const Group& group = list.groups[gridded.group];
                for (uint32_t index : group.members)
                    near[index] = 0;
                for (uint32_t index : group.grid.outside)
                    near[index] = 1;
            }
        }
    }
    // Whether an item may meet anything of the lists it visits, padded with
    // zeros to whole blocks for NextMayMeetAnything.
    for (uint32_t from = 0; from < kListCount; ++from)
    {
        const size_t count = m_lists[from].items.size();
        std::vector<uint8_t>& any = m_anyNearStart[from];
        any.assign((count + kNearBlock - 1) / kNearBlock * kNearBlock, 0);
        for (uint32_t to = 0; to < kListCount; ++to)
        {
            if (!kVisits[from][to])
                continue;
            for (size_t i = 0; i < count; ++i)
                any[i] |= m_nearStart[from][to][i];
        }
    }
    m_nearStartValid = true;
}

uint32_t BroadPhase::NextMayMeetAnything(ListId from, uint32_t index) const
{
    const uint32_t count = static_cast<uint32_t>(m_lists[from].items.size());
    if (m_exhaustive || index >= count)
        return std::min(index, count);
    const uint8_t* any = m_anyNear[from].data();
    uint32_t i = index;
    // Byte by byte to a block's start, then a block at a time.
    for (; i % kNearBlock != 0; ++i)
    {
        if (any[i] != 0)
            return std::min(i, count);
    }
    const uint32_t padded = static_cast<uint32_t>(m_anyNear[from].size());
    for (; i < padded; i += kNearBlock)
    {
        uint64_t words[kNearBlock / 8];
        std::memcpy(words, any + i, kNearBlock);
        uint64_t set = 0;
        for (uint64_t word : words)
            set |= word;
        if (set == 0)
            continue;
        for (uint32_t k = i; k < i + kNearBlock; ++k)
        {
            if (any[k] != 0)
                return std::min(k, count);
        }
    }
    return count;
}

bool BroadPhase::MayMark(ListId id, uint32_t index) const
{
    const Item& item = m_lists[id].items[index];
    for (const GridGroup& gridded : m_gridGroups)
    {
        const Group& group = m_lists[gridded.list].groups[gridded.group];
        if (kVisits[gridded.list][id] && (item.layer & group.mask) != 0 && (item.mask & group.layer) != 0)
            return true;
    }
    return false;
}

// Marking costs a grid lookup per collider that may meet the group; it pays
// when those are few beside the group (a level's tiles and a few players),
// not when the group is met by as many as it holds.
bool BroadPhase::NearPays(ListId from, const Group& group) const
{
    size_t markers = 0;
    for (uint32_t to = 0; to < kListCount; ++to)
    {
        if (!kVisits[from][to])
            continue;
        const List& list = m_lists[to];
        for (size_t g = 0; g < list.groupCount; ++g)
        {
            const Group& other = list.groups[g];
            if ((other.layer & group.mask) != 0 && (other.mask & group.layer) != 0)
                markers += other.members.size();
        }
    }
    return markers * kNearPaysFactor < group.members.size();
}

void BroadPhase::MarkNear(ListId id, uint32_t index)
{
    const Item& item = m_lists[id].items[index];
    for (const GridGroup& gridded : m_gridGroups)
    {
        const List& list = m_lists[gridded.list];
        const Group& group = list.groups[gridded.group];
        if (!kVisits[gridded.list][id] || (item.layer & group.mask) == 0 || (item.mask & group.layer) == 0)
            continue;
        std::vector<uint8_t>& near = m_near[gridded.list][id];
        const Grid& grid = group.grid;
        int32_t x0, y0, x1, y1;
        std::vector<uint8_t>& any = m_anyNear[gridded.list];
        if (!grid.CellRange(item.bounds, x0, y0, x1, y1))
        {
            for (uint32_t member : group.members)
            {
                near[member] = 1;
                any[member] = 1;
            }
            continue;
        }
        // The marks are bytes, which may alias anything: what the loop reads
        // is held in locals.
        const Bounds bounds = item.bounds;
        const X::Entity entity = item.entity;
        const Item* items = list.items.data();
        const uint32_t* cellStart = grid.cellStart.data();
        const uint32_t* cellItems = grid.cellItems.data();
        uint8_t* marks = near.data();
        uint8_t* anyMarks = any.data();
        const size_t columns = static_cast<size_t>(grid.columns);
        for (int32_t y = y0; y <= y1; ++y)
        {
            for (int32_t x = x0; x <= x1; ++x)
            {
                const size_t cell = static_cast<size_t>(y) * columns + x;
                // The pair routine never pairs an entity with itself, and a
                // visit only offers colliders whose bounds meet the visitor's.
                for (uint32_t k = cellStart[cell], end = cellStart[cell + 1]; k < end; ++k)
                {
                    const uint32_t member = cellItems[k];
                    const Item& other = items[member];
                    if (other.entity != entity && other.bounds.Overlaps(bounds))
                    {
                        marks[member] = 1;
                        anyMarks[member] = 1;
                    }
                }
            }
        }
    }
}

void BroadPhase::TakeMemberBounds(List& list)
{
    for (size_t g = 0; g < list.groupCount; ++g)
    {
        Group& group = list.groups[g];
        group.memberBounds.resize(group.members.size());
        for (size_t m = 0; m < group.members.size(); ++m)
            group.memberBounds[m] = list.items[group.members[m]].bounds;
    }
}

// The members are those the grid was last built from or found to hold for,
// so only their bounds are compared. An item not written by this detection
// is the one the last left, whose bounds its group and grid already hold: the
// last detection left every member's bounds in its group, and each grid
// equal to its members' bounds but for the colliders it moved, whose rows the
// move marked, so they are written again.
void BroadPhase::RenewGroups(List& list)
{
    for (size_t g = 0; g < list.groupCount; ++g)
        list.groups[g].gridStale = false;
    for (uint32_t index : list.written)
    {
        Group& group = list.groups[list.groupOf[index]];
        const uint32_t member = list.memberAt[index];
        const Bounds& now = list.items[index].bounds;
        group.memberBounds[member] = now;
        if (group.useGrid)
        {
            const Bounds& then = group.gridBounds[member];
            group.gridStale = group.gridStale || !(now.min == then.min && now.max == then.max);
        }
    }
    for (size_t g = 0; g < list.groupCount; ++g)
    {
        Group& group = list.groups[g];
        group.moved.clear();
        if (!group.useGrid)
            continue;
        if (group.gridStale)
        {
            BuildGrid(list, group);
            m_nearStartValid = false;
        }
        group.grid.movedHead.assign(static_cast<size_t>(group.grid.columns) * group.grid.rows, kNone);
        group.grid.movedNodes.clear();
    }
}

void BroadPhase::BuildGroups(List& list)
{
    list.groupOf.resize(list.items.size());
    list.memberAt.resize(list.items.size());
    for (size_t g = 0; g < list.groupCount; ++g)
    {
        list.groups[g].members.clear();
        list.groups[g].moved.clear();
    }
    list.groupCount = 0;
    for (uint32_t i = 0; i < list.items.size(); ++i)
    {
        const Item& item = list.items[i];
        const auto holds = [&item](const Group& group) { return group.layer == item.layer && group.mask == item.mask; };
        // Neighbours in query order mostly share an archetype, so a group.
        size_t g = i > 0 ? list.groupOf[i - 1] : 0;
        if (g >= list.groupCount || !holds(list.groups[g]))
        {
            g = 0;
            while (g < list.groupCount && !holds(list.groups[g]))
                ++g;
        }
        if (g == list.groupCount)
        {
            if (list.groups.size() == g)
                list.groups.emplace_back();
            list.groups[g].layer = item.layer;
            list.groups[g].mask = item.mask;
            ++list.groupCount;
        }
        list.memberAt[i] = static_cast<uint32_t>(list.groups[g].members.size());
        list.groups[g].members.push_back(i);
        list.groupOf[i] = static_cast<uint32_t>(g);
    }
    for (size_t g = 0; g < list.groupCount; ++g)
    {
        Group& group = list.groups[g];
        group.useGrid = group.members.size() > kGridThreshold;
        if (group.useGrid && !group.SameAsLastGrid(list.items))
            BuildGrid(list, group);
        if (group.useGrid)
        {
            group.grid.movedHead.assign(static_cast<size_t>(group.grid.columns) * group.grid.rows, kNone);
            group.grid.movedNodes.clear();
        }
    }
}

// A level's tiles stay where they are from step to step: when the members and
// their bounds are those the grid was last built from, it still holds.
bool BroadPhase::Group::SameAsLastGrid(const std::vector<Item>& items) const
{
    if (gridMembers != members)
        return false;
    for (size_t m = 0; m < members.size(); ++m)
    {
        const Bounds& now = items[members[m]].bounds;
        const Bounds& then = gridBounds[m];
        if (now.min != then.min || now.max != then.max)
            return false;
    }
    return true;
}

void BroadPhase::BuildGrid(const List& list, Group& group)
{
    group.gridMembers = group.members;
    group.gridBounds.clear();
    for (uint32_t index : group.members)
        group.gridBounds.push_back(list.items[index].bounds);
    Grid& grid = group.grid;
    grid.outside.clear();
    Bounds all{glm::vec2(CollisionGeometry::kMaxFloat), glm::vec2(-CollisionGeometry::kMaxFloat)};
    for (uint32_t index : group.members)
    {
        const Bounds& b = list.items[index].bounds;
        if (!b.IsFinite())
            continue;
        all.min = glm::min(all.min, b.min);
        all.max = glm::max(all.max, b.max);
    }
    const glm::vec2 extent = glm::max(all.max - all.min, glm::vec2(1.0f));
    grid.origin = all.min;
    grid.cellSize = std::max({32.0f, extent.x / kMaxCellsPerAxis, extent.y / kMaxCellsPerAxis});
    grid.inverseCellSize = 1.0f / grid.cellSize;
    grid.columns = std::max(1, static_cast<int32_t>(std::ceil(extent.x / grid.cellSize)));
    grid.rows = std::max(1, static_cast<int32_t>(std::ceil(extent.y / grid.cellSize)));
    const size_t cells = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
    grid.cellStart.assign(cells + 1, 0);

    // Two passes over the members: count per cell, then place.
    const auto cellRange = [&grid](const Bounds& b, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1)
    { grid.CellRange(b, x0, y0, x1, y1); };
    const auto placed = [&](const Bounds& b)
    {
        if (!b.IsFinite())
            return false;
        int32_t x0, y0, x1, y1;
        cellRange(b, x0, y0, x1, y1);
        return (x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxCellsPerItem;
    };
    for (uint32_t index : group.members)
    {
        const Bounds& b = list.items[index].bounds;
        if (!placed(b))
            continue;
        int32_t x0, y0, x1, y1;
        cellRange(b, x0, y0, x1, y1);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                ++grid.cellStart[static_cast<size_t>(y) * grid.columns + x + 1];
    }
    for (size_t c = 0; c < cells; ++c)
        grid.cellStart[c + 1] += grid.cellStart[c];
    grid.cellItems.resize(grid.cellStart[cells]);
    // Filled from each cell's end backwards, so members keep their order.
    for (size_t m = group.members.size(); m-- > 0;)
    {
        const uint32_t index = group.members[m];
        const Bounds& b = list.items[index].bounds;
        if (!placed(b))
        {
            grid.outside.push_back(index);
            continue;
        }
        int32_t x0, y0, x1, y1;
        cellRange(b, x0, y0, x1, y1);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                grid.cellItems[--grid.cellStart[static_cast<size_t>(y) * grid.columns + x + 1]] = index;
    }
    // cellStart[c + 1] now holds where cell c begins; move each down by one.
    for (size_t c = 0; c < cells; ++c)
        grid.cellStart[c] = grid.cellStart[c + 1];
    grid.cellStart[cells] = static_cast<uint32_t>(grid.cellItems.size());
}

void BroadPhase::StartQuery()
{
    ++m_stamp;
}

inline void BroadPhase::Offer(List& list, uint32_t index, const Item& item, std::vector<uint32_t>& out)
{
    // Only what is returned is stamped: a collider refused here may meet the
    // same query's collider after it has been pushed.
    if (!m_exhaustive && !list.items[index].bounds.Overlaps(item.bounds))
        return;
    if (list.stamps[index] == m_stamp)
        return;
    list.stamps[index] = m_stamp;
    out.push_back(index);
}

void BroadPhase::Candidates(const Item& item, ListId to, std::vector<uint32_t>& out)
{
    List& list = m_lists[to];
    for (size_t g = 0; g < list.groupCount; ++g)
    {
        Group& group = list.groups[g];
        if ((item.layer & group.mask) == 0 || (item.mask & group.layer) == 0)
            continue;
        if (!group.useGrid || !list.gridsValid || m_exhaustive)
        {
            // Offer's tests, on the bounds kept side by side; what the loop
            // reads of the visitor and the query is held in locals, as the
            // appends could otherwise alias it.
            const Bounds visitor = item.bounds;
            const bool exhaustive = m_exhaustive;
            const uint32_t stamp = m_stamp;
            const Bounds* bounds = group.memberBounds.data();
            const uint32_t* members = group.members.data();
            uint32_t* stamps = list.stamps.data();
            const auto take = [&](size_t m)
            {
                const uint32_t index = members[m];
                if (stamps[index] == stamp)
                    return;
                stamps[index] = stamp;
                out.push_back(index);
            };
            const size_t count = group.members.size();
            size_t m = 0;
#if defined(__SSE__) || defined(_M_X64)
            // Four members at a time, with Overlaps's comparisons lane by
            // lane; the members that meet are then taken in order.
            const __m128 visitorMinX = _mm_set1_ps(visitor.min.x);
            const __m128 visitorMinY = _mm_set1_ps(visitor.min.y);
            const __m128 visitorMaxX = _mm_set1_ps(visitor.max.x);
            const __m128 visitorMaxY = _mm_set1_ps(visitor.max.y);
            static_assert(sizeof(Bounds) == 4 * sizeof(float), "bounds are read as four floats");
            for (; m + 4 <= count; m += 4)
            {
                const float* four = &bounds[m].min.x;
                __m128 minX = _mm_loadu_ps(four);
                __m128 minY = _mm_loadu_ps(four + 4);
                __m128 maxX = _mm_loadu_ps(four + 8);
                __m128 maxY = _mm_loadu_ps(four + 12);
                _MM_TRANSPOSE4_PS(minX, minY, maxX, maxY);
                const __m128 meet =
                    _mm_and_ps(_mm_and_ps(_mm_cmple_ps(minX, visitorMaxX), _mm_cmple_ps(visitorMinX, maxX)),
                               _mm_and_ps(_mm_cmple_ps(minY, visitorMaxY), _mm_cmple_ps(visitorMinY, maxY)));
                for (uint32_t lanes = exhaustive ? 0xFu : static_cast<uint32_t>(_mm_movemask_ps(meet)); lanes != 0;
                     lanes &= lanes - 1)
                    take(m + static_cast<size_t>(std::countr_zero(lanes)));
            }
#endif
            for (; m < count; ++m)
            {
                if (exhaustive || bounds[m].Overlaps(visitor))
                    take(m);
            }
            continue;
        }
        const Grid& grid = group.grid;
        int32_t x0, y0, x1, y1;
        if (grid.CellRange(item.bounds, x0, y0, x1, y1))
        {
            for (int32_t y = y0; y <= y1; ++y)
            {
                for (int32_t x = x0; x <= x1; ++x)
                {
                    const size_t cell = static_cast<size_t>(y) * grid.columns + x;
                    for (uint32_t k = grid.cellStart[cell]; k < grid.cellStart[cell + 1]; ++k)
                        Offer(list, grid.cellItems[k], item, out);
                    for (uint32_t n = grid.movedHead[cell]; n != kNone; n = grid.movedNodes[n].next)
                        Offer(list, grid.movedNodes[n].item, item, out);
                }
            }
        }
        for (uint32_t index : grid.outside)
            Offer(list, index, item, out);
        for (uint32_t index : group.moved)
            Offer(list, index, item, out);
    }
}

void BroadPhase::Refresh(X::Space& space, ListId id, uint32_t index)
{
    List& list = m_lists[id];
    Item& item = list.items[index];
    Bounds bounds;
    switch (id)
    {
    case kBoxes:
        bounds = ColliderBounds(space, item.entity, space.ReadComponent<AABBCollider>(item.entity));
        break;
    case kOrientedBoxes:
        bounds = ColliderBounds(space, item.entity, space.ReadComponent<OBBCollider>(item.entity));
        break;
    case kCircles:
        bounds = ColliderBounds(space, item.entity, space.ReadComponent<CircleCollider>(item.entity));
        break;
    default:
        bounds =
            ColliderBounds(space, item.entity,
                           std::get<AABBCollider>(
                               space.ReadComponent<CColliderCollection>(item.entity).colliders[item.entry].collider));
        break;
    }
    for (uint32_t to = 0; to < kListCount; ++to)
        m_near[id][to][index] = 1;
    m_anyNear[id][index] = 1;
    // A body pushed back within its swept hull keeps its bounds: what it
    // marked near and the cells that name it are still those of its place.
    if (bounds.min == item.bounds.min && bounds.max == item.bounds.max)
        return;
    ++m_boundsChanges;
    item.bounds = bounds;
    MarkNear(id, index);
    Group& group = list.groups[list.groupOf[index]];
    group.memberBounds[list.memberAt[index]] = item.bounds;
    if (!group.useGrid)
        return;
    // Linked into the cells of its new place; the old cells still name it,
    // which costs one more refused offer there.
    Grid& grid = group.grid;
    int32_t x0, y0, x1, y1;
    if (!grid.CellRange(item.bounds, x0, y0, x1, y1) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerItem)
    {
        if (std::find(group.moved.begin(), group.moved.end(), index) == group.moved.end())
            group.moved.push_back(index);
        return;
    }
    for (int32_t y = y0; y <= y1; ++y)
    {
        for (int32_t x = x0; x <= x1; ++x)
        {
            const size_t cell = static_cast<size_t>(y) * grid.columns + x;
            grid.movedNodes.push_back({index, grid.movedHead[cell]});
            grid.movedHead[cell] = static_cast<uint32_t>(grid.movedNodes.size() - 1);
        }
    }
}

void BroadPhase::Moved(X::Space& space, X::Entity entity)
{
    if (entity.index >= m_moveCounts.size())
        return;
    ++m_moveCounts[entity.index];
    // Children move with their parent: the grids no longer hold for them.
    const bool hasChildren =
        space.HasComponent<CHierarchy>(entity) && !space.GetComponent<CHierarchy>(entity).GetChildren().empty();
    if (hasChildren)
    {
        ++m_everyoneMoved;
        ++m_boundsChanges;
        m_refreshedAll = true;
    }
    for (uint32_t id = 0; id < kListCount; ++id)
    {
        List& list = m_lists[id];
        if (hasChildren)
        {
            list.gridsValid = false;
            for (uint32_t i = 0; i < list.items.size(); ++i)
                Refresh(space, static_cast<ListId>(id), i);
            continue;
        }
        const uint32_t first = m_firstItem[id][entity.index];
        if (first == kNone)
            continue;
        for (uint32_t i = first; i < list.items.size() && list.items[i].entity == entity; ++i)
            Refresh(space, static_cast<ListId>(id), i);
    }
}
