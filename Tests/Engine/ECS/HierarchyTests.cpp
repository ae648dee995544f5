/*
 * Tests the parent and child links of CHierarchy together with the transforms that depend on them.
 * Links are stored as entity handles: a node knows its parent, its position in the parent's child
 * list and its depth, and the parent lists its children, so each relink has to update both sides.
 * SetParent also re-expresses the local transform so that the world placement stays the same, and
 * refuses links that would form a cycle. When a parent's node goes away, its children become roots
 * and are queued for destruction. The fixture builds small trees and checks these fields against
 * each other.
 */
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "VectorNear.h"

#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kEps = 1e-5f;

// GoogleTest builds a new fixture for each test, so each one starts with an empty space. H and T
// look the component up again on each call, because adding or removing components can move an
// entity's row and leave an older reference dangling.
class Hierarchy : public ::testing::Test
{
  protected:
    X::Space space;

    // Position and rotation are local to the parent if one is given. The transform is added before
    // the node, because constructing the node links it to its parent and normalises the rotation
    // of the transform already there.
    X::Entity Node(X::Entity parent = X::NullEntity, glm::vec2 position = {0.0f, 0.0f}, float rotation = 0.0f)
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, position, glm::vec2(1.0f), 0.0f, rotation);
        space.AddComponent<CHierarchy>(entity, space, entity, parent);
        return entity;
    }
    // The name is added after linking, so the entity changes archetype while its parent already
    // lists it. That works because the list holds handles, not addresses.
    X::Entity Named(X::Entity parent, const char* name)
    {
        const X::Entity entity = Node(parent);
        space.AddComponent<CName>(entity, name);
        return entity;
    }
    CHierarchy& H(X::Entity entity) { return space.GetComponent<CHierarchy>(entity); }
    CTransform& T(X::Entity entity) { return space.GetComponent<CTransform>(entity); }
    // Combines the local transform with those of the ancestors, so a test can compare placements
    // across different parents.
    glm::vec2 World(X::Entity entity) { return TransformHandle::Make(space, entity).GetWorldPosition(); }

    // Every link agrees with its parent's children list and depth.
    void ExpectConsistent(X::Entity entity)
    {
        const CHierarchy& node = H(entity);
        for (uint64_t i = 0; i < node.GetChildren().size(); ++i)
        {
            const CHierarchy& child = H(node.GetChildren()[i]);
            EXPECT_EQ(child.GetParent(), entity);
            EXPECT_EQ(child.GetIndexInParent(), i);
            EXPECT_EQ(child.GetDepth(), node.GetDepth() + 1);
            // The walk goes downwards only, so a call on the root covers the whole tree, while a
            // call further down says nothing about the nodes above. It would not end on a cycle.
            ExpectConsistent(node.GetChildren()[i]);
        }
    }
};

TEST_F(Hierarchy, ConstructionLinksRootsAndChildren)
{
    const X::Entity root = Node();
    const X::Entity child = Node(root);
    EXPECT_EQ(H(root).GetParent(), X::NullEntity);
    EXPECT_EQ(H(root).GetIndexInParent(), CHierarchy::kNoIndex);
    EXPECT_EQ(H(root).GetDepth(), 0);
    EXPECT_EQ(H(child).GetParent(), root);
    // The parent node is compared by address with a fresh lookup, so it must be the component in
    // the table and not a copy.
    EXPECT_EQ(H(child).GetParentNode(), &H(root));
    EXPECT_EQ(H(root).GetChildren(), std::vector<X::Entity>{child});
    ExpectConsistent(root);
}

TEST_F(Hierarchy, ChildConstructionKeepsLocalValuesAndNormalisesRotation)
{
    const X::Entity parent = Node(X::NullEntity, {10.0f, 0.0f}, 0.5f);
    // The position stays (1, 2) although the parent is moved and rotated, since constructor values
    // count as local already. The rotation 3π/2 is brought back by a full turn: 3π/2 - 2π = -π/2.
    const X::Entity child = Node(parent, {1.0f, 2.0f}, 3 * kPi / 2);
    EXPECT_TRUE(ECSTest::Near(T(child).GetPosition(), 1.0f, 2.0f));
    EXPECT_NEAR(T(child).GetRotation(), -kPi / 2, kEps);
}

TEST_F(Hierarchy, ChildOfAnUnusableParentIsARoot)
{
    const X::Entity plain = space.CreateEntity(); // no CHierarchy
    const X::Entity stale = Node();
    space.DestroyEntity(stale);
    space.DestroyPendingEntities();
    // In the second round the stale handle's index may already belong to the entity made in the
    // first round, which does have a node. The parent must still be rejected, so the whole handle
    // has to be compared.
    for (X::Entity parent : {plain, stale})
    {
        const X::Entity entity = Node(parent);
        EXPECT_EQ(H(entity).GetParent(), X::NullEntity);
        EXPECT_EQ(H(entity).GetDepth(), 0);
    }
    const X::Entity self = space.CreateEntity();
    space.AddComponent<CHierarchy>(self, space, self);
    space.AddComponent<CHierarchy>(self, space, self, self); // replaced by a node under itself: refused
    EXPECT_EQ(H(self).GetParent(), X::NullEntity);
}

TEST_F(Hierarchy, RemovingAChildSwapsTheLastIntoItsPlace)
{
    const X::Entity parent = Node();
    const X::Entity a = Node(parent);
    const X::Entity b = Node(parent);
    const X::Entity c = Node(parent);
    ASSERT_TRUE(H(a).SetParent(X::NullEntity));
    // The list was {a, b, c}. Taking out index 0 moves the last entry into the gap, giving {c, b},
    // and c's stored index has to change from 2 to 0 with it. Child order is therefore not stable
    // under removal.
    EXPECT_EQ(H(parent).GetChildren(), (std::vector<X::Entity>{c, b}));
    EXPECT_EQ(H(c).GetIndexInParent(), 0u);
    EXPECT_EQ(H(a).GetParent(), X::NullEntity);
    EXPECT_EQ(H(a).GetIndexInParent(), CHierarchy::kNoIndex);
    ExpectConsistent(parent);
}

TEST_F(Hierarchy, RemovingTheComponentOfAChildUnlinksIt)
{
    const X::Entity parent = Node();
    const X::Entity a = Node(parent);
    const X::Entity b = Node(parent);
    const X::Entity c = Node(parent);
    // Here the unlinking comes from the end of the component and not from SetParent, yet it has to
    // leave the same list behind.
    space.RemoveComponent<CHierarchy>(a);
    EXPECT_EQ(H(parent).GetChildren(), (std::vector<X::Entity>{c, b}));
    ExpectConsistent(parent);
    // b sits at the end of {c, b}, so there is nothing to swap in and c keeps index 0.
    space.RemoveComponent<CHierarchy>(b); // the last child
    EXPECT_EQ(H(parent).GetChildren(), std::vector<X::Entity>{c});
    ExpectConsistent(parent);
}

TEST_F(Hierarchy, AttachingASubtreeUpdatesEveryDepth)
{
    const X::Entity top = Node();
    const X::Entity middle = Node(top);
    const X::Entity target = Node(middle); // depth 2
    const X::Entity subtree = Node();
    const X::Entity one = Node(subtree);
    const X::Entity two = Node(one);
    const X::Entity three = Node(two);
    ASSERT_TRUE(H(subtree).SetParent(target));
    // The target has depth 2, so the subtree's root goes from 0 to 3 and each descendant moves
    // down by the same 3 levels: 1 to 4, 2 to 5 and 3 to 6.
    EXPECT_EQ(H(subtree).GetDepth(), 3);
    EXPECT_EQ(H(one).GetDepth(), 4);
    EXPECT_EQ(H(two).GetDepth(), 5);
    EXPECT_EQ(H(three).GetDepth(), 6);
    ExpectConsistent(top);
}

TEST_F(Hierarchy, SetParentToTheCurrentParentChangesNothing)
{
    const X::Entity parent = Node(X::NullEntity, {3.0f, 0.0f}, 0.2f);
    const X::Entity child = Node(parent, {1.0f, 1.0f}, 5.0f); // rotation normalised at construction
    const float rotation = T(child).GetRotation();
    T(child).SetRotation(5.0f); // unnormalised again; a re-expression would change it
    EXPECT_TRUE(H(child).SetParent(parent));
    EXPECT_EQ(T(child).GetRotation(), 5.0f);
    // Shows that construction really did change 5.0 (to about 5 - 2π = -1.28). The untouched 5.0
    // above therefore means that SetParent left the transform alone, not that normalising has no
    // effect on this value.
    EXPECT_NE(rotation, 5.0f);
    EXPECT_EQ(H(parent).GetChildren(), std::vector<X::Entity>{child});
}

TEST_F(Hierarchy, ReparentingKeepsTheWorldPlacement)
{
    const X::Entity child = Node(X::NullEntity, {5.0f, 5.0f});
    const X::Entity parent = Node(X::NullEntity, {2.0f, 0.0f});
    ASSERT_TRUE(H(child).SetParent(parent));
    // The parent is neither rotated nor scaled, so the new local position is a plain difference:
    // (5, 5) - (2, 0) = (3, 5).
    EXPECT_TRUE(ECSTest::Near(T(child).GetPosition(), 3.0f, 5.0f));
    EXPECT_TRUE(ECSTest::Near(World(child), 5.0f, 5.0f));

    // On to a rotated parent elsewhere: still the same place in the world.
    const X::Entity rotated = Node(X::NullEntity, {-4.0f, 1.0f}, kPi / 2);
    ASSERT_TRUE(H(child).SetParent(rotated));
    EXPECT_TRUE(ECSTest::Near(World(child), 5.0f, 5.0f));
    // The parent contributes π/2, so the child's local rotation must have become -π/2 for the
    // world rotation to stay 0.
    EXPECT_NEAR(TransformHandle::Make(space, child).GetWorldRotation(), 0.0f, kEps);
    EXPECT_TRUE(H(parent).GetChildren().empty());
    EXPECT_EQ(H(rotated).GetChildren(), std::vector<X::Entity>{child});
}

TEST_F(Hierarchy, DetachingTurnsLocalIntoWorldValues)
{
    const X::Entity parent = Node(X::NullEntity, {10.0f, 0.0f});
    const X::Entity child = Node(parent, {1.0f, 0.0f});
    ASSERT_TRUE(H(child).SetParent(X::NullEntity));
    // As a root, the child's local values are its world values: 10 from the old parent plus 1 of
    // its own.
    EXPECT_TRUE(ECSTest::Near(T(child).GetPosition(), 11.0f, 0.0f));
    EXPECT_EQ(H(child).GetDepth(), 0);
    EXPECT_TRUE(H(parent).GetChildren().empty());
}

TEST_F(Hierarchy, LinksThatWouldMakeACycleAreRefused)
{
    const X::Entity root = Node();
    const X::Entity child = Node(root);
    const X::Entity grandchild = Node(child, {1.0f, 2.0f});
    // The tree is root, child, grandchild. A new parent is refused if it is the node itself or
    // lies anywhere below it, not just directly below.
    EXPECT_FALSE(H(root).SetParent(root));
    EXPECT_FALSE(H(root).SetParent(child));
    EXPECT_FALSE(H(root).SetParent(grandchild));
    EXPECT_FALSE(H(child).SetParent(grandchild));
    EXPECT_EQ(H(root).GetParent(), X::NullEntity);
    EXPECT_EQ(H(child).GetParent(), root);
    EXPECT_EQ(H(grandchild).GetParent(), child);
    // A refused call must leave the transform as it was too, so the check has to come before any
    // values are re-expressed.
    EXPECT_TRUE(ECSTest::Near(T(grandchild).GetPosition(), 1.0f, 2.0f));
    ExpectConsistent(root);
    // A parent without a node is refused too.
    EXPECT_FALSE(H(grandchild).SetParent(space.CreateEntity()));
}

TEST_F(Hierarchy, DestroyingAParentQueuesEachChildOnceAndMakesItARoot)
{
    const X::Entity parent = Node();
    const X::Entity a = Node(parent);
    const X::Entity b = Node(parent);
    space.DestroyEntity(b); // already queued: not queued again
    // Only the parent's node is removed here, not the parent entity, which is why the parent is
    // still valid at the end while its children are queued.
    space.RemoveComponent<CHierarchy>(parent);
    // b was queued by hand and stands first. Removing the parent's node then adds just a, giving
    // {b, a}.
    EXPECT_EQ(space.GetPendingDestruction(), (std::vector<X::Entity>{b, a}));
    EXPECT_EQ(H(a).GetParent(), X::NullEntity);
    EXPECT_EQ(H(a).GetDepth(), 0);
    EXPECT_EQ(H(b).GetParent(), X::NullEntity);
    EXPECT_TRUE(space.IsValid(parent));
}

TEST_F(Hierarchy, DeferredDestructionTakesTheWholeSubtreeInOneFlush)
{
    const X::Entity root = Node();
    const X::Entity keep = Node();
    const X::Entity child = Node(root);
    const X::Entity grandchild = Node(child);
    const X::Entity sibling = Node(root);
    const X::Entity leaf = Node(sibling);
    // This node is a root already, so the call asks for the state it is in and still reports
    // success. The node must not be drawn into the destruction of the other tree.
    ASSERT_TRUE(H(keep).SetParent(X::NullEntity));
    space.DestroyEntity(root);
    // Only the root was queued by hand. Destroying it queues child and sibling, and destroying
    // those queues grandchild and leaf, so the flush must also handle entries added while it runs.
    space.DestroyPendingEntities();
    for (X::Entity entity : {root, child, grandchild, sibling, leaf})
        EXPECT_FALSE(space.IsValid(entity));
    EXPECT_TRUE(space.IsValid(keep));
    EXPECT_TRUE(space.GetPendingDestruction().empty());
}

TEST_F(Hierarchy, DestroyingEverySpaceEntityWithLinksIsClean)
{
    // Children in archetypes created before and after their parent's.
    const X::Entity early = space.CreateEntity();
    // Without a transform this entity gets an archetype that exists before the root's, while the
    // named child below lands in one created after it. Destruction thus meets linked entities on
    // both sides of the root's table.
    space.AddComponent<CHierarchy>(early, space, early);
    const X::Entity root = Node();
    space.GetComponent<CHierarchy>(early).SetParent(root);
    Named(root, "late child");
    space.DestroyAllEntities();
    for (const X::Internal::Archetype* archetype : space.GetArchetypeGraph().GetArchetypes())
        EXPECT_EQ(archetype->table.count, 0u);
    space.DestroyPendingEntities(); // the queued children are stale by now
}

TEST_F(Hierarchy, LinksSurviveRowMoves)
{
    const X::Entity parent = Node();
    const X::Entity child = Node(parent);
    for (int i = 0; i < 20; ++i) // grow the tables around them
        Node(parent);
    // A new component set moves the parent into another table, so its node gets a new address
    // while the children are not told. The child must still find it through the stored handle.
    space.AddComponent<CName>(parent, "moved");
    EXPECT_EQ(H(child).GetParentNode(), &H(parent));
    // The first child plus the 20 added in the loop.
    EXPECT_EQ(H(parent).GetChildren().size(), 21u);
    ExpectConsistent(parent);
}

TEST_F(Hierarchy, ChildLookupByPositionAndName)
{
    const X::Entity parent = Node();
    const X::Entity a = Named(parent, "twin");
    const X::Entity unnamed = Node(parent);
    const X::Entity b = Named(parent, "twin");
    const X::Entity other = Named(parent, "other");
    // Both a and b match; the earlier one in the child list wins. The unnamed child between them
    // has no CName and must simply be passed over, and the next line shows that case matters.
    EXPECT_EQ(H(parent).FindChildByName("twin"), a);
    EXPECT_EQ(H(parent).FindChildByName("Twin"), X::NullEntity);
    EXPECT_EQ(H(parent).FindChildByName("missing"), X::NullEntity);
    EXPECT_EQ(H(parent).FindChildNodeByName("other"), &H(other));
    EXPECT_EQ(H(parent).FindChildNodeByName("missing"), nullptr);
    // After a swap-removal the order is the children vector's.
    ASSERT_TRUE(H(a).SetParent(X::NullEntity));
    // {a, unnamed, b, other} loses its first entry, and the last one takes that place.
    EXPECT_EQ(H(parent).GetChildren(), (std::vector<X::Entity>{other, unnamed, b}));
    ASSERT_TRUE(H(a).SetParent(parent));
    // a was appended again, so the list is {other, unnamed, b, a} and the search now meets b
    // first. Which twin is found depends on the list order, not on when the entities were created.
    EXPECT_EQ(H(parent).FindChildByName("twin"), b);

    EXPECT_EQ(H(parent).GetChild(1), unnamed);
    EXPECT_EQ(H(parent).GetChildNode(1), &H(unnamed));
    // Four children have positions 0 to 3, so 4 is the first one past the end and yields a null
    // result, not an out-of-range read.
    EXPECT_EQ(H(parent).GetChild(4), X::NullEntity);
    EXPECT_EQ(H(parent).GetChildNode(4), nullptr);
}
} // namespace
