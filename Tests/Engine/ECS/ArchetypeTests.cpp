/*
 * Checks how entities are stored in archetypes, one table for each set of components, and how the
 * graph finds, links and keeps those archetypes. Adding or removing a component through the space
 * moves an entity's row to another table, and the gap it leaves is filled from the last row. A
 * HookRecorder logs the move and destroy hooks of its types while it lives, so the expected logs
 * pin down which values are relocated or destroyed, and in what order. Destroyed entities are
 * looked at only after DestroyPendingEntities.
 */
#include "Engine/Source/ECS/Archetype.h"
#include "Engine/Source/ECS/ArchetypeGraph.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "HookRecorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using ECSTest::HookCall;
using ECSTest::HookRecorder;
using X::Internal::Archetype;
using X::Internal::ComponentId;

// The column that holds the entities themselves. Even the root table has it, but it sets no word
// in the signature.
constexpr uint64_t kEntityId = 0;
// A component id is also the index into the words of a signature and into the edges of an
// archetype.
const uint64_t kNameId = ComponentId<CName>;
const uint64_t kTransformId = ComponentId<CTransform>;

// "e3" and the like. Built by appending: g++ 12 at -O2 warns falsely
// (-Wrestrict) on a literal plus a temporary string.
std::string Label(const char* prefix, int i)
{
    std::string label = prefix;
    label += std::to_string(i);
    return label;
}

Archetype* ArchetypeOf(X::Space& space, X::Entity entity)
{
    // The answer holds only until the entity gains or loses a component, because that moves it to
    // another archetype.
    return space.GetEntityStore().GetArchetype(entity.index);
}

TEST(Archetype, RootOfANewSpace)
{
    X::Space space;
    const Archetype* root = space.GetArchetypeGraph().GetRoot();
    // The signature is all zero although the table has a column: the entity column is implied and
    // not counted as a component.
    EXPECT_EQ(root->signature.words, std::vector<uint64_t>(33, 0));
    EXPECT_EQ(root->table.componentIds, std::vector<uint64_t>{kEntityId});
    // Room for eight rows is the starting size that the growth test below relies on.
    EXPECT_EQ(root->table.capacity, 8u);
    EXPECT_EQ(root->table.count, 0u);
    EXPECT_EQ(space.GetArchetypeGraph().GetArchetypes(), std::vector<Archetype*>{const_cast<Archetype*>(root)});
}

TEST(Archetype, GrowthRelocatesEveryRowThroughMoveHooksTypeByType)
{
    X::Space space;
    std::vector<X::Entity> entities;
    // Eight entities fill the table of {CName} exactly, so the next one has to make it grow.
    for (int i = 0; i < 8; ++i)
    {
        entities.push_back(space.CreateEntity());
        space.AddComponent<CName>(entities.back(), Label("e", i));
    }
    Archetype* names = ArchetypeOf(space, entities[0]);
    ASSERT_EQ(names->table.count, 8u);
    ASSERT_EQ(names->table.capacity, 8u);

    const X::Entity ninth = space.CreateEntity();
    // Set up only now, so that filling the table is not logged and what remains comes from adding
    // the ninth name.
    HookRecorder<X::Entity, CName> recorder;
    space.AddComponent<CName>(ninth, "e8");

    EXPECT_EQ(names->table.capacity, 16u);
    std::vector<HookCall> expected;
    for (const X::Entity& entity : entities) // the entity column comes first in the table
        expected.push_back({HookCall::Kind::Move, kEntityId, std::to_string(entity.index)});
    for (int i = 0; i < 8; ++i)
        expected.push_back({HookCall::Kind::Move, kNameId, Label("e", i)});
    // Growth goes column by column: first all eight entities, then all eight names, not row by
    // row. The log has no call for the ninth entity, whose row did not exist before the growth.
    EXPECT_EQ(recorder.calls, expected);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(space.GetComponent<CName>(entities[i]).name, Label("e", i));
    EXPECT_EQ(space.GetComponent<CName>(ninth).name, "e8");
}

TEST(ColumnTable, RemoveRowReportsTheEntityMovedIntoTheRow)
{
    X::Internal::ColumnTable table;
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(table.AppendRow({10 + i, 0}), i);
    // Row 0 held entity 10 and the last row held 12. The index of the moved entity is returned so
    // that the caller can correct its record of which row that entity is in.
    EXPECT_EQ(table.RemoveRow(0), 12u);
    EXPECT_EQ(table.count, 3u); // the count is the caller's to change
    EXPECT_EQ(table.Entities()[0], (X::Entity{12, 0}));
}

TEST(Archetype, SwapRemoveMovesTheLastRowIntoTheHole)
{
    X::Space space;
    X::Entity e[3];
    for (int i = 0; i < 3; ++i)
    {
        e[i] = space.CreateEntity();
        space.AddComponent<CName>(e[i], Label("n", i));
    }
    Archetype* names = ArchetypeOf(space, e[0]);
    {
        // Kept in a scope of its own so that it is gone before the recorder further down is set
        // up, which then starts with an empty log.
        HookRecorder<X::Entity, CName> recorder;
        space.DestroyEntity(e[0]);
        space.DestroyPendingEntities();
        // The removed row is destroyed in every column before the last row is moved in. The other
        // way round, the destroy hooks would hit the values that had just arrived.
        EXPECT_EQ(recorder.calls,
                  (std::vector<HookCall>{{HookCall::Kind::Destroy, kEntityId, std::to_string(e[0].index)},
                                         {HookCall::Kind::Destroy, kNameId, "n0"},
                                         {HookCall::Kind::Move, kEntityId, std::to_string(e[2].index)},
                                         {HookCall::Kind::Move, kNameId, "n2"}}));
    }
    EXPECT_EQ(names->table.count, 2u);
    EXPECT_EQ(names->table.Entities()[0], e[2]);
    // The record of rows has to follow the move from row 2 to row 0; otherwise looking up e[2]
    // would read a row past the new count.
    EXPECT_EQ(names->GetEntityRow(e[2].index), 0u);
    EXPECT_EQ(space.GetComponent<CName>(e[2]).name, "n2");

    HookRecorder<X::Entity, CName> recorder;
    space.DestroyEntity(e[1]); // now the last row: nothing moves
    space.DestroyPendingEntities();
    EXPECT_EQ(recorder.Count(HookCall::Kind::Move, kNameId), 0u);
    EXPECT_EQ(recorder.Count(HookCall::Kind::Move, kEntityId), 0u);
    EXPECT_EQ(recorder.Count(HookCall::Kind::Destroy, kNameId), 1u);
    EXPECT_EQ(names->table.count, 1u);
}

TEST(Archetype, SameSetInAnyOrderIsOneArchetype)
{
    X::Space space;
    const X::Entity first = space.CreateEntity();
    space.AddComponent<CTransform>(first);
    space.AddComponent<CName>(first, "first");
    const X::Entity second = space.CreateEntity();
    space.AddComponent<CName>(second, "second");
    space.AddComponent<CTransform>(second);

    // The first entity came by way of {CTransform}, the second by way of {CName}. No edge leads
    // from {CName} to the pair yet, so the second must find the existing archetype by its
    // signature instead of making a twin.
    Archetype* both = ArchetypeOf(space, first);
    EXPECT_EQ(ArchetypeOf(space, second), both);
    EXPECT_EQ(both->table.componentIds, (std::vector<uint64_t>{kEntityId, kTransformId, kNameId}));
    // root, {CTransform}, {CTransform, CName}, {CName}
    EXPECT_EQ(space.GetArchetypeGraph().GetArchetypes().size(), 4u);
    EXPECT_EQ(space.GetComponent<CName>(second).name, "second");
}

TEST(Archetype, SecondTransitionUsesTheCachedEdge)
{
    X::Space space;
    const X::Entity first = space.CreateEntity();
    space.AddComponent<CTransform>(first);
    Archetype* root = space.GetArchetypeGraph().GetRoot();
    Archetype* transforms = ArchetypeOf(space, first);
    // The first addition stored this edge on the root, so the next entity taking the same step can
    // follow it without a search.
    EXPECT_EQ(root->addEdges[kTransformId], transforms);
    EXPECT_EQ(transforms->removeEdges[kTransformId], nullptr); // only the source's edge is stored

    const size_t archetypes = space.GetArchetypeGraph().GetArchetypes().size();
    const auto lookup = space.GetArchetypeGraph().GetLookup().size();
    const X::Entity second = space.CreateEntity();
    space.AddComponent<CTransform>(second);
    EXPECT_EQ(ArchetypeOf(space, second), transforms);
    EXPECT_EQ(space.GetArchetypeGraph().GetArchetypes().size(), archetypes);
    // Unchanged counts show that the second entity created neither an archetype nor a lookup
    // entry.
    EXPECT_EQ(space.GetArchetypeGraph().GetLookup().size(), lookup);
}

TEST(Archetype, RelocationNeverDestroysAndRemovalDestroysOnce)
{
    X::Space space;
    std::vector<X::Entity> entities;
    // Records CName alone, so the hooks of the entity and transform columns do not enter the
    // counts.
    HookRecorder<CName> recorder;
    for (int i = 0; i < 20; ++i) // through growth and between archetypes
    {
        entities.push_back(space.CreateEntity());
        space.AddComponent<CName>(entities.back(), Label("n", i));
        // The name moves on at once, so the table of {CName} never holds more than one row. It is
        // the table of the pair that outgrows its first eight rows.
        space.AddComponent<CTransform>(entities.back());
    }
    EXPECT_GT(recorder.Count(HookCall::Kind::Move, kNameId), 0u);
    EXPECT_EQ(recorder.Count(HookCall::Kind::Destroy, kNameId), 0u);

    space.RemoveComponent<CName>(entities[3]); // swap-removes row 3 of 20
    EXPECT_EQ(recorder.Count(HookCall::Kind::Destroy, kNameId), 1u);
    // The name of entity 3 is destroyed first and the last row moved into its place afterwards,
    // which makes the move of n19 the final call.
    EXPECT_EQ(recorder.calls.back(), (HookCall{HookCall::Kind::Move, kNameId, "n19"}));
    EXPECT_EQ(space.GetComponent<CName>(entities[19]).name, "n19");
    EXPECT_FALSE(space.HasComponent<CName>(entities[3]));
}

TEST(Archetype, EmptyArchetypeStaysInTheGraphAndTheQueries)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CName>(entity, "only");
    Archetype* names = ArchetypeOf(space, entity);
    space.DestroyEntity(entity);
    space.DestroyPendingEntities();
    // The pointer is still good with no rows left: an archetype is not deleted when its last
    // entity goes.
    EXPECT_EQ(names->table.count, 0u);
    const auto& archetypes = space.GetArchetypeGraph().GetArchetypes();
    EXPECT_NE(std::find(archetypes.begin(), archetypes.end(), names), archetypes.end());
    // One query instance serves all spaces and keeps a list for each, chosen by the id of the
    // space. An empty archetype stays listed, so entities that enter it later are found by the
    // query.
    const auto& listed = X::Internal::Query<CName>::Instance().GetArchetypes(space.GetId());
    EXPECT_NE(std::find(listed.begin(), listed.end(), names), listed.end());
}

TEST(ArchetypeGraph, LookupComparesWordsNotOnlyHashes)
{
    X::Space space;
    X::Internal::ArchetypeGraph& graph = space.GetArchetypeGraph();
    // An archetype of {CName} whose hash collides with that of {CTransform}.
    X::Internal::ComponentSignature forged;
    forged.words[kNameId] = 1;
    X::Internal::ComponentSignature transformOnly;
    transformOnly.words[kTransformId] = 1;
    transformOnly.UpdateHash();
    // The hash is set by hand and UpdateHash must not be called on this signature, as that would
    // compute its real hash and undo the collision.
    forged.hash = transformOnly.hash;
    // No CName has been added in this test, so the type is made known before a table with a column
    // for it is built.
    X::Internal::EnsureComponentType<CName>();
    auto* impostor = new Archetype(forged, {kEntityId, kNameId});
    graph.AddArchetype(impostor);

    // The hashes are equal but the words differ, so the impostor must not be taken for a match.
    EXPECT_EQ(graph.FindArchetype(transformOnly), graph.GetLookup().end());
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity);
    Archetype* transforms = ArchetypeOf(space, entity);
    // Had the hash alone decided, the transform would have gone to a table that has no column for
    // it.
    EXPECT_NE(transforms, impostor);
    EXPECT_TRUE(transforms->signature.Has(kTransformId));
    EXPECT_FALSE(transforms->signature.Has(kNameId));
}

TEST(ArchetypeGraph, FoundEntryMovesOnePlaceToTheFront)
{
    X::Space space;
    X::Internal::ArchetypeGraph& graph = space.GetArchetypeGraph();
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity);
    space.AddComponent<CName>(entity, "x");
    Archetype* last = ArchetypeOf(space, entity);
    // New archetypes are appended, so the lookup reads root, {CTransform}, {CTransform, CName} and
    // the one searched for is at position 2.
    ASSERT_EQ(graph.GetLookup().back().archetype, last);
    const size_t position = graph.GetLookup().size() - 1;

    auto found = graph.FindArchetype(last->signature);
    ASSERT_NE(found, graph.GetLookup().end());
    // The iterator is returned after the exchange and points to the new place, 1, not to the entry
    // that took over place 2. With each hit moving an entry one step, signatures that are often
    // searched drift to the front.
    EXPECT_EQ(found->archetype, last);
    EXPECT_EQ(graph.GetLookup()[position - 1].archetype, last);
    graph.FindArchetype(graph.GetRoot()->signature); // already at the front: stays
    EXPECT_EQ(graph.GetLookup()[0].archetype, graph.GetRoot());
}
} // namespace
