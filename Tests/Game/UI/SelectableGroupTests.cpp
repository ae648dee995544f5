/*
 * Checks how a UISelectableGroup orders its members and writes their neighbour links. Members are
 * numbered in the order they are added, and LinkNeighbours uses that order to set either up and
 * down or left and right, with or without joining the ends. Tests add members first, link them,
 * then read the links back or navigate through them. Visiting, index lookup, moving and the empty
 * group are covered as well.
 */
#include "Game/UI/FocusFixture.h"
#include "Game/UI/UISelectableGroup.h"

#include <array>

namespace
{
// A neighbour as a member position; kKept marks the link the group must leave
// alone (it holds a sentinel entity before linking), kNone the empty entity.
constexpr int kKept = -2;
// Both markers are negative so that they cannot clash with a member position.
constexpr int kNone = -1;
} // namespace

class SelectableGroupTest : public FocusFixture
{
  protected:
    void SetUp() override
    {
        root = Context("R");
        // Belongs to no group, so a link that still holds it was not written, and looking it up
        // gives -1.
        sentinel = space.CreateEntity();
    }

    // Turns a table code into the entity a link should hold. The markers are tested before the
    // code is used as an index, since a negative one would be out of range.
    X::Entity Expected(const UISelectableGroup& group, int code) const
    {
        return code == kKept ? sentinel : code == kNone ? X::NullEntity : group.GetMembers()[code];
    }

    X::Entity root, sentinel;
};

TEST_F(SelectableGroupTest, LinkNeighboursAlongOneAxis)
{
    struct Case
    {
        int count;
        bool horizontal, noWrap;
        // Per member: up, down, right, left.
        std::vector<std::array<int, 4>> links;
    };
    // Down and right lead to the next member, up and left to the previous one. With three wrapping
    // vertically, member 0 has up = 2 and down = 1. A lone member links to itself when wrapping
    // and to nothing otherwise.
    const Case cases[] = {
        {1, false, false, {{0, 0, kKept, kKept}}},
        {1, false, true, {{kNone, kNone, kKept, kKept}}},
        {1, true, false, {{kKept, kKept, 0, 0}}},
        {2, false, false, {{1, 1, kKept, kKept}, {0, 0, kKept, kKept}}},
        {2, true, true, {{kKept, kKept, 1, kNone}, {kKept, kKept, kNone, 0}}},
        {3, false, false, {{2, 1, kKept, kKept}, {0, 2, kKept, kKept}, {1, 0, kKept, kKept}}},
        {3, false, true, {{kNone, 1, kKept, kKept}, {0, 2, kKept, kKept}, {1, kNone, kKept, kKept}}},
        {3, true, false, {{kKept, kKept, 1, 2}, {kKept, kKept, 2, 0}, {kKept, kKept, 0, 1}}},
        {3, true, true, {{kKept, kKept, 1, kNone}, {kKept, kKept, 2, 0}, {kKept, kKept, kNone, 1}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.count << (test.horizontal ? " horizontal" : " vertical")
                                        << (test.noWrap ? " no wrap" : " wrap"));
        // Each case gets its own group, so positions start at 0 although all members share one
        // root.
        UISelectableGroup group(space);
        for (int i = 0; i < test.count; ++i)
        {
            X::Entity member = Selectable("m" + std::to_string(i), root);
            // The two links across the tested axis get the sentinel before linking; afterwards
            // they must still hold it.
            CUISelectable& selectable = Sel(member);
            (test.horizontal ? selectable.up : selectable.right) = sentinel;
            (test.horizontal ? selectable.down : selectable.left) = sentinel;
            group.Add(member);
        }
        group.LinkNeighbours(test.horizontal, test.noWrap);
        for (int i = 0; i < test.count; ++i)
        {
            SCOPED_TRACE(i);
            const CUISelectable& selectable = Sel(group.GetMembers()[i]);
            EXPECT_EQ(selectable.up, Expected(group, test.links[i][0]));
            EXPECT_EQ(selectable.down, Expected(group, test.links[i][1]));
            EXPECT_EQ(selectable.right, Expected(group, test.links[i][2]));
            EXPECT_EQ(selectable.left, Expected(group, test.links[i][3]));
        }
    }
}

TEST_F(SelectableGroupTest, ALinkedGroupWrapsTheFocus)
{
    UISelectableGroup group(space);
    for (const char* name : {"a", "b", "c"})
        group.Add(Selectable(name, root));
    group.LinkNeighbours(false, false);
    // Starts on the last member, where only a wrapping link leads further down.
    Sel(group.GetMembers()[2]).Select();
    TakeLog();
    EXPECT_TRUE(Ctx(root).NavigateDown());
    EXPECT_EQ(TakeLog(), (Lines{"c deselected", "a selected"}));
}

TEST_F(SelectableGroupTest, ForEachVisitsTheMembersInOrder)
{
    UISelectableGroup group(space);
    std::vector<X::Entity> added;
    for (int i = 0; i < 3; ++i)
    {
        // Bare entities are enough here: visiting and lookup do not need a selectable component.
        added.push_back(space.CreateEntity());
        group.Add(added.back());
    }
    std::vector<std::pair<X::Entity, int>> seen;
    group.ForEach(
        [&](X::Space& where, X::Entity member, int index)
        {
            EXPECT_EQ(&where, &space);
            seen.emplace_back(member, index);
        });
    EXPECT_EQ(seen, (std::vector<std::pair<X::Entity, int>>{{added[0], 0}, {added[1], 1}, {added[2], 2}}));
    EXPECT_EQ(group.IndexOf(added[1]), 1);
    EXPECT_EQ(group.IndexOf(sentinel), -1);
    // The group has three members at this point, so the null function is really put to the test;
    // calling an empty std::function would throw.
    EXPECT_NO_THROW(group.ForEach(nullptr)) << "an empty function does nothing";

    UISelectableGroup moved(std::move(group));
    EXPECT_EQ(moved.GetMembers(), added);
    EXPECT_EQ(moved.IndexOf(added[2]), 2);
    EXPECT_TRUE(group.GetMembers().empty()) << "the source is left empty";
    // The lookup has to be emptied along with the member list, or the moved-from group would still
    // report position 2.
    EXPECT_EQ(group.IndexOf(added[2]), -1);
    group.Add(added[0]);
    EXPECT_EQ(group.IndexOf(added[0]), 0) << "and usable";
}

TEST_F(SelectableGroupTest, AnEmptyGroupDoesNothing)
{
    UISelectableGroup group(space);
    int calls = 0;
    group.ForEach([&](X::Space&, X::Entity, int) { ++calls; });
    EXPECT_EQ(calls, 0);
    // Neither axis nor wrapping may reach for a first or last member that does not exist.
    EXPECT_NO_THROW(group.LinkNeighbours(false, false));
    EXPECT_NO_THROW(group.LinkNeighbours(true, true));
}
