#pragma once
// The broad phase of a detection: it tells, for one collider, which colliders of
// a visiting list could meet it, so the pair loops skip the pairs that could
// neither touch nor be admitted as tracked. It never changes which pairs are
// visited or their order, only leaves out pairs that would do nothing: those
// whose layers and masks refuse each other, and those whose bounds are apart.
// A collider's bounds cover its current shape and, when it tracks contacts on
// a body, its swept hull. (Left-out admissions draw nothing from rand.)
//
// Each visiting list (boxes, oriented boxes, circles, the box entries of
// collider collections) is taken at the start of the detection in query order
// and split into groups of one layer and mask; a group of more than a few
// colliders is put on a uniform grid. A collider the step moves by resolution
// has its bounds refreshed at once and is linked into the grid cells of its new
// place; a moved entity with children leaves every list without its grid for
// the rest of the detection, as its children moved too. A collider of a grid
// that is large beside the colliders that may meet it (a level's tiles) visits
// a list only when the bounds of some collider of that list that its layers
// accept meet its own: most tiles have no one near. Positions a listener
// writes during the detection are not seen by the broad phase before the next
// step.
//
// The bounds of colliders with a parent chain or a body are taken anew at
// every detection. Those of the others (a level's tiles) are kept while the
// store has not handed their rows out for writing since the last detection
// (its change stamps, ChangeStamps.h), so a tile that stands still is not read
// at all. While the same colliders stand in the lists in the same order with
// the same layers and masks (a level's tiles, the players), the groups, the
// map from entities to items and the colliders that mark the grids are those
// of the last detection, and a grid is kept while the bounds taken anew
// compare equal to those it was built from.
//
// Every buffer is kept from step to step, so a detection allocates nothing once
// they have grown.

#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/Physics/CollisionGeometry.h"

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace X
{
class Space;
namespace Internal
{
class Archetype;
}
} // namespace X

struct Bounds
{
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    // Closed: boxes that only touch still meet. All four comparisons are
    // made, without a branch between them: the broad phase asks this of
    // every collider it offers, and the answers follow no pattern.
    bool Overlaps(const Bounds& other) const
    {
        return (static_cast<int>(min.x <= other.max.x) & static_cast<int>(other.min.x <= max.x) &
                static_cast<int>(min.y <= other.max.y) & static_cast<int>(other.min.y <= max.y)) != 0;
    }
    bool IsFinite() const;
};

class BroadPhase
{
  public:
    enum ListId : uint32_t
    {
        kBoxes,
        kOrientedBoxes,
        kCircles,
        kEntries,
        kListCount
    };

    // Which lists the detection visits from which: [from][to]. The flags of
    // other pairs of lists stay set, so a visit added later is never skipped.
    static constexpr bool kVisits[kListCount][kListCount] = {
        {true, true, true, false},   // boxes: boxes, oriented boxes, circles
        {false, true, true, false},  // oriented boxes: oriented boxes, circles
        {false, false, true, false}, // circles: circles
        {true, true, true, true},    // collection entries: everything
    };

    struct Item
    {
        static constexpr uint32_t kComponent = 0xFFFFFFFFu;

        X::Entity entity;
        uint32_t entry = kComponent;
        uint64_t layer = 0;
        uint64_t mask = 0;
        Bounds bounds;
    };

    // Where one archetype's colliders stood in a list at the last detection.
    struct Run
    {
        const X::Internal::Archetype* archetype = nullptr;
        uint64_t count = 0;
        size_t first = 0;

        friend bool operator==(const Run&, const Run&) = default;
    };

    // The store's change clock as the last detection took it, when that was
    // of `space`; else 0, below every stamp.
    uint32_t LastClock(const X::Space& space) const { return m_itemsSpace == &space ? m_seenClock : 0; }

    // Takes the four lists from the space's queries.
    void Begin(X::Space& space);
    const std::vector<Item>& Items(ListId list) const { return m_lists[list].items; }

    // Appends to `out` the indices into `to` of the colliders that may meet
    // `item` and that this query has not yet returned; a new query starts with
    // StartQuery. The order is not sorted.
    void StartQuery();
    void Candidates(const Item& item, ListId to, std::vector<uint32_t>& out);

    // Returns every collider whose layer and mask accept, bounds or not: the
    // pair loops then visit what the plain nested loops would (for tests).
    void SetExhaustive(bool exhaustive) { m_exhaustive = exhaustive; }

    // False when no collider of `to` that the item's layers accept can meet
    // the item `index` of `from`, so its visit of `to` can be left out whole.
    // Known only for items on a grid (the level's tiles); the others may
    // always meet something.
    bool MayMeetAny(ListId from, uint32_t index, ListId to) const
    {
        return m_exhaustive || m_near[from][to][index] != 0;
    }

    // The first item from `index` on of `from` that may meet a collider of
    // some list it visits, or the list's length: most of a level's tiles stand
    // where no one is, and are passed over a block at a time. Marks made by
    // the visits of the items before `index` count.
    uint32_t NextMayMeetAnything(ListId from, uint32_t index) const;

    // The step moved the entity: refresh the bounds of all its colliders.
    void Moved(X::Space& space, X::Entity entity);
    // A counter that changes whenever Moved refreshes the entity's colliders.
    uint32_t MoveCount(X::Entity entity) const
    {
        return m_everyoneMoved + (entity.index < m_moveCounts.size() ? m_moveCounts[entity.index] : 0);
    }
    // A counter that changes whenever a move changes what a query can return:
    // some collider's bounds, or the grids given up. While it stands, a query
    // asked again of the same bounds offers nothing it has not returned.
    uint32_t BoundsChangeCount() const { return m_boundsChanges; }

  private:
    struct Grid
    {
        glm::vec2 origin{0.0f};
        float cellSize = 32.0f;
        // Every cell lookup multiplies by it; the same lookup serves building,
        // marking and queries, so they agree on every cell.
        float inverseCellSize = 1.0f / 32.0f;
        int32_t columns = 0;
        int32_t rows = 0;
        std::vector<uint32_t> cellStart; // columns x rows + 1 offsets into cellItems
        std::vector<uint32_t> cellItems;
        std::vector<uint32_t> outside; // too large or not finite for the cells
        // Colliders moved during the detection, linked into the cells of
        // their new bounds: a head per cell, then the nodes.
        struct MovedNode
        {
            uint32_t item;
            uint32_t next;
        };
        std::vector<uint32_t> movedHead;
        std::vector<MovedNode> movedNodes;

        // The cells the bounds cover, clamped to the grid; false when they are
        // not finite.
        bool CellRange(const Bounds& b, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
    };

    struct Group
    {
        uint64_t layer = 0;
        uint64_t mask = 0;
        std::vector<uint32_t> members;
        // The members' bounds side by side, for the walks of a whole group.
        std::vector<Bounds> memberBounds;
        std::vector<uint32_t> moved;
        bool useGrid = false;
        bool gridStale = false; // a member's bounds are not those the grid was built from
        Grid grid;
        // What the grid was built from.
        std::vector<uint32_t> gridMembers;
        std::vector<Bounds> gridBounds;

        bool SameAsLastGrid(const std::vector<Item>& items) const;
    };

    struct List
    {
        // Written over the last detection's: when the same colliders stand in
        // the same order with the same layers and masks, the groups and the
        // map from entities to items still hold.
        std::vector<Item> items;
        std::vector<uint32_t> written;  // the items this detection wrote, in order
        std::vector<Run> runs;          // per archetype of the list's query, in its order
        bool built = false;             // the groups and the map were built once
        std::vector<uint32_t> groupOf;  // per item
        std::vector<uint32_t> memberAt; // per item: its place among its group's members
        std::vector<Group> groups;
        size_t groupCount = 0;
        std::vector<uint32_t> stamps; // per item: the query that last returned it
        bool gridsValid = true;
    };

    void BuildGroups(List& list);
    // The groups of colliders that are those of the last detection: only
    // their grids may need building again.
    void RenewGroups(List& list);
    static void TakeMemberBounds(List& list);
    static void BuildGrid(const List& list, Group& group);
    void Refresh(X::Space& space, ListId list, uint32_t index);
    void Offer(List& list, uint32_t index, const Item& item, std::vector<uint32_t>& out);
    // With the colliders of the last detection, the grid groups and the
    // markers still hold.
    void ResetNear(bool sameColliders);
    bool MayMark(ListId list, uint32_t index) const;
    bool NearPays(ListId from, const Group& group) const;
    // The items on grids that the collider `index` of `list` may now meet
    // learn that they may meet something of `list`.
    void MarkNear(ListId list, uint32_t index);

    std::array<List, kListCount> m_lists;
    std::vector<uint32_t> m_moveCounts;
    uint32_t m_stamp = 0;
    uint32_t m_everyoneMoved = 0;
    uint32_t m_boundsChanges = 0;
    // The store's change clock when the items were last taken, from which space,
    // and whether a move has refreshed every item since.
    uint32_t m_seenClock = 0;
    const X::Space* m_itemsSpace = nullptr;
    bool m_refreshedAll = false;
    bool m_exhaustive = false;
    // [from][to], per item of `from`: whether it may meet a collider of `to`.
    // Gridded items start clear and are marked from the cells of every
    // collider that accepts them; a collider that moves is marked anew where
    // it is, and as a visitor it may then meet anything.
    std::array<std::array<std::vector<uint8_t>, kListCount>, kListCount> m_near;
    // The marks before any collider has marked: taken again only when the
    // groups or a grid (its members outside the cells) changed.
    std::array<std::array<std::vector<uint8_t>, kListCount>, kListCount> m_nearStart;
    // Per item of `from`: whether it may meet a collider of any list it
    // visits, the marks above taken together; in blocks of kNearBlock.
    static constexpr uint32_t kNearBlock = 16;
    std::array<std::vector<uint8_t>, kListCount> m_anyNear;
    std::array<std::vector<uint8_t>, kListCount> m_anyNearStart;
    bool m_nearStartValid = false;
    void TakeNearStart();
    struct GridGroup
    {
        ListId list;
        uint32_t group;
    };
    std::vector<GridGroup> m_gridGroups;
    // The items that some grid group accepts and may be visited by, the only
    // ones whose marks can reach a grid; kept while the colliders stay the same.
    struct Marker
    {
        ListId list;
        uint32_t index;
    };
    std::vector<Marker> m_markers;
    // Per entity index, where its items start in each list (or none).
    std::array<std::vector<uint32_t>, kListCount> m_firstItem;
};
