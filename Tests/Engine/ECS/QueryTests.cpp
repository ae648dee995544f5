/*
 * Checks that a query lists, for each space id, the archetypes whose component set holds all of
 * the query's types, and that ForEach visits the rows of those archetypes. Query objects are
 * shared instances reached through Instance(), so tests that use the same type list work on one
 * object and tell their data apart by space id. The lists must stay right whether archetypes
 * appear before or after the query, when a space dies and its id is reused, and when spaces are
 * created during a walk. The tests built without NDEBUG expect the process to abort when a walk's
 * own archetypes change.
 */
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

namespace
{
using X::Internal::Archetype;
using X::Internal::Query;

// Compares addresses, so it asks for this very archetype and not for one with equal types.
bool Lists(const std::vector<Archetype*>& list, const Archetype* archetype)
{
    return std::find(list.begin(), list.end(), archetype) != list.end();
}

// Looks up by index alone and leaves the generation out, so the entity has to be alive. Adding or
// removing a component moves an entity to another archetype, so call this after the last such
// change.
Archetype* ArchetypeOf(X::Space& space, X::Entity entity)
{
    return space.GetEntityStore().GetArchetype(entity.index);
}

// The two spaces add the same components in opposite order, and both results must match a query
// that names them in one fixed order.
TEST(Query, FirstAskedAfterEntitiesExistFindsEveryMatchingArchetype)
{
    X::Space first;
    X::Space second;
    const X::Entity a = first.CreateEntity();
    first.AddComponent<CName>(a, "a");
    first.AddComponent<CHierarchy>(a, first, a);
    const X::Entity b = second.CreateEntity();
    second.AddComponent<CHierarchy>(b, second, b);
    second.AddComponent<CName>(b, "b");

    // No other test uses this list of types, so the query is built here.
    auto& query = Query<CHierarchy, CName>::Instance();
    // Each entity passed through a one-type set first, {CName} here and {CHierarchy} in the other
    // space. Comparing with a one-element list shows that such partial sets are left out and that
    // the spaces' lists do not mix.
    EXPECT_EQ(query.GetArchetypes(first.GetId()), std::vector<Archetype*>{ArchetypeOf(first, a)});
    EXPECT_EQ(query.GetArchetypes(second.GetId()), std::vector<Archetype*>{ArchetypeOf(second, b)});
}

TEST(Query, LearnsOfArchetypesCreatedAfterIt)
{
    auto& query = Query<CTransform>::Instance();
    X::Space space; // a space newer than the query
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CName>(entity, "late");
    // This asks for an id the query had no archetypes for when it was fetched. {CName} exists by
    // now but lacks CTransform, so the list is still empty.
    EXPECT_TRUE(query.GetArchetypes(space.GetId()).empty());
    space.AddComponent<CTransform>(entity);
    EXPECT_EQ(query.GetArchetypes(space.GetId()), std::vector<Archetype*>{ArchetypeOf(space, entity)});
}

TEST(Query, MatchesSupersetsButNotSetsLackingAType)
{
    X::Space space;
    const X::Entity superset = space.CreateEntity();
    space.AddComponent<CTransform>(superset);
    space.AddComponent<CName>(superset, "s");
    space.AddComponent<CHierarchy>(superset, space, superset);
    const X::Entity lacking = space.CreateEntity();
    space.AddComponent<CName>(lacking, "l");

    // On its way to three components the superset entity passed through {CTransform, CName}, which
    // matches too. The list can therefore hold more than one archetype, and the test asks for
    // membership instead of comparing it whole.
    const auto& list = Query<CName, CTransform>::Instance().GetArchetypes(space.GetId());
    EXPECT_TRUE(Lists(list, ArchetypeOf(space, superset)));
    EXPECT_FALSE(Lists(list, ArchetypeOf(space, lacking)));
    std::vector<X::Entity> visited;
    // The walk goes by rows, so an archetype the entity has already left adds no visit and the
    // entity is seen once.
    Query<CName, CTransform>::ForEach(space, [&](X::Entity entity, CName&, CTransform&) { visited.push_back(entity); });
    EXPECT_EQ(visited, std::vector<X::Entity>{superset});
}

TEST(Query, EmptyQueryVisitsEveryArchetypeIncludingTheRoot)
{
    X::Space space;
    // An entity without components lives in the root archetype, which only a query without types
    // can match.
    const X::Entity bare = space.CreateEntity();
    const X::Entity named = space.CreateEntity();
    space.AddComponent<CName>(named, "n");
    // Vector equality includes the order, so the query has to list archetypes in the same order as
    // the graph.
    EXPECT_EQ(Query<>::Instance().GetArchetypes(space.GetId()), space.GetArchetypeGraph().GetArchetypes());
    std::set<uint32_t> visited;
    Query<>::ForEach(space, [&](X::Entity entity) { visited.insert(entity.index); });
    EXPECT_EQ(visited, (std::set<uint32_t>{bare.index, named.index}));
}

TEST(Query, WalkPassesEachRowsEntityAndComponents)
{
    X::Space space;
    std::vector<X::Entity> entities;
    for (int i = 0; i < 30; ++i) // over several table growths, in two archetypes
    {
        entities.push_back(space.CreateEntity());
        space.AddComponent<CTransform>(entities.back(), glm::vec2(float(i), 0.0f));
        space.AddComponent<CName>(entities.back(), std::to_string(i));
        // Odd entities get a third component, which splits the 30 into 15 rows of {CTransform,
        // CName} and 15 rows of the three-type archetype.
        if (i % 2)
            space.AddComponent<CHierarchy>(entities.back(), space, entities.back());
    }
    int visits = 0;
    Query<CTransform, CName>::ForEach(space,
                                      [&](X::Entity entity, CTransform& transform, CName& name)
                                      {
                                          // The name carries the creation number, because row
                                          // order need not be creation order. For the name "7" the
                                          // walk must pass entities[7] and a transform with x = 7,
                                          // which proves that entity and components come from the
                                          // same row.
                                          const int i = std::stoi(name.name);
                                          EXPECT_EQ(entity, entities[i]);
                                          EXPECT_EQ(transform.GetPosition().x, float(i));
                                          transform.SetY(1.0f); // values may change during a walk
                                          ++visits;
                                      });
    EXPECT_EQ(visits, 30);
    // Reading back through the space shows that the callback got references to the stored
    // components, not copies.
    for (X::Entity entity : entities)
        EXPECT_EQ(space.GetComponent<CTransform>(entity).GetPosition().y, 1.0f);
}

TEST(Query, ForEachOverEverySpace)
{
    X::Space first;
    X::Space second;
    first.AddComponent<CName>(first.CreateEntity(), "one");
    second.AddComponent<CName>(second.CreateEntity(), "two");
    // A multiset keeps repeats, so a space walked twice would give a count of 2. Only these two
    // names are counted, so rows of other living spaces do not disturb the check.
    std::multiset<std::string> names;
    Query<CName>::ForEach([&](X::Entity, CName& name) { names.insert(name.name); });
    EXPECT_EQ(names.count("one"), 1u);
    EXPECT_EQ(names.count("two"), 1u);
}

TEST(Query, DestroyedSpaceEmptiesItsListsAndAReusedIdStartsEmpty)
{
    auto& query = Query<CName>::Instance();
    auto space = std::make_unique<X::Space>();
    const uint64_t id = space->GetId();
    space->AddComponent<CName>(space->CreateEntity(), "gone");
    // The list has to hold something first, or finding it empty after the reset would prove
    // nothing.
    ASSERT_EQ(query.GetArchetypes(id).size(), 1u);
    space.reset();
    EXPECT_TRUE(query.GetArchetypes(id).empty());
    EXPECT_TRUE(Query<>::Instance().GetArchetypes(id).empty());

    X::Space reuse;
    // The id freed last is handed out first, so the new space takes over the old one's place in
    // every query. The checks below mean nothing without this, hence the assert.
    ASSERT_EQ(reuse.GetId(), id);
    EXPECT_TRUE(query.GetArchetypes(id).empty());
    // A new space already has its root archetype. It has no components, so Query<> lists it while
    // Query<CName> does not.
    EXPECT_EQ(Query<>::Instance().GetArchetypes(id), std::vector<Archetype*>{reuse.GetArchetypeGraph().GetRoot()});
}

TEST(Query, EntityQueuedDuringAWalkIsStillVisitedInTheFrame)
{
    X::Space space;
    for (int i = 0; i < 3; ++i)
        space.AddComponent<CName>(space.CreateEntity(), "x");
    int visits = 0;
    // DestroyEntity only queues the handle. No row moves, which makes it allowed for the entity
    // being visited.
    Query<CName>::ForEach(space, [&](X::Entity entity, CName&) { space.DestroyEntity(entity); });
    Query<CName>::ForEach(space, [&](X::Entity, CName&) { ++visits; });
    EXPECT_EQ(visits, 3);
    space.DestroyPendingEntities();
    // The flush has removed all three rows, so this walk adds nothing and the count stays at 3.
    Query<CName>::ForEach(space, [&](X::Entity, CName&) { ++visits; });
    EXPECT_EQ(visits, 3);
}

TEST(Query, SpacesCreatedDuringAWalkLeaveItIntact)
{
    X::Space space;
    for (int i = 0; i < 3; ++i)
        space.AddComponent<CName>(space.CreateEntity(), "x");
    // Enough new ids that every query's per-space table has to grow.
    std::vector<std::unique_ptr<X::Space>> created;
    int visits = 0;
    Query<CName>::ForEach(space,
                          [&](X::Entity, CName&)
                          {
                              // Three visits create 192 spaces. `created` keeps them alive, so no
                              // id is given back and reused along the way.
                              for (int i = 0; i < 64; ++i)
                                  created.push_back(std::make_unique<X::Space>());
                              ++visits;
                          });
    EXPECT_EQ(visits, 3);
    // The walked archetypes are released, so structure may change again.
    space.AddComponent<CTransform>(space.CreateEntity());
    space.AddComponent<CName>(space.CreateEntity(), "y");
    Query<CName>::ForEach(space, [&](X::Entity, CName&) { ++visits; });
    // The first walk gave 3 visits and this one gives 4: the three "x" entities and "y". The
    // entity with only a CTransform does not match.
    EXPECT_EQ(visits, 7);
}

TEST(Query, SameTypesInAnotherOrderAreAnotherObjectWithEqualMaskAndLists)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity);
    space.AddComponent<CName>(entity, "n");
    auto& forward = Query<CTransform, CName>::Instance();
    auto& backward = Query<CName, CTransform>::Instance();
    // The two queries have different C++ types, so their addresses can be compared only as
    // pointers to the common base.
    EXPECT_NE(static_cast<X::Internal::QueryInterface*>(&forward),
              static_cast<X::Internal::QueryInterface*>(&backward));
    EXPECT_EQ(forward.GetMask().words, backward.GetMask().words);
    EXPECT_EQ(forward.GetMask().hash, backward.GetMask().hash);
    EXPECT_EQ(forward.GetArchetypes(space.GetId()), backward.GetArchetypes(space.GetId()));
}

#ifndef NDEBUG
class QueryWalkCheck : public ::testing::Test
{
  protected:
    // In this style the child process runs the test again from its start instead of carrying on
    // from a fork, which keeps death tests reliable when other threads exist.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(QueryWalkCheck, StructuralChangesOfWalkedArchetypesAbort)
{
    // Each scenario builds its own space inside the lambda, so setup and abort both happen in the
    // child process that EXPECT_DEATH starts.
    const auto addToVisited = []
    {
        X::Space space;
        space.AddComponent<CName>(space.CreateEntity(), "a");
        // Gaining a component moves the entity out of {CName}, the archetype being walked.
        Query<CName>::ForEach(space, [&](X::Entity entity, CName&) { space.AddComponent<CTransform>(entity); });
    };
    const auto removeFromVisited = []
    {
        X::Space space;
        space.AddComponent<CName>(space.CreateEntity(), "a");
        Query<CName>::ForEach(space, [&](X::Entity entity, CName&) { space.RemoveComponent<CName>(entity); });
    };
    const auto createDuringWalkOfRoot = []
    {
        X::Space space;
        space.CreateEntity();
        // New entities start in the root archetype, and Query<> is walking it.
        Query<>::ForEach(space, [&](X::Entity) { space.CreateEntity(); });
    };
    const auto flushDuringWalk = []
    {
        X::Space space;
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CName>(entity, "a");
        Query<CName>::ForEach(space,
                              [&](X::Entity visited, CName&)
                              {
                                  // Queueing is still allowed here; it is the flush that takes the
                                  // row out of the walked archetype.
                                  space.DestroyEntity(visited);
                                  space.DestroyPendingEntities();
                              });
    };
    EXPECT_DEATH(addToVisited(), "structural change during a query walk");
    EXPECT_DEATH(removeFromVisited(), "structural change during a query walk");
    EXPECT_DEATH(createDuringWalkOfRoot(), "structural change during a query walk");
    EXPECT_DEATH(flushDuringWalk(), "structural change during a query walk");
}

TEST_F(QueryWalkCheck, CreatingAnArchetypeTheWalkingQueryMatchesAborts)
{
    const auto createMatching = []
    {
        X::Space space;
        const X::Entity walked = space.CreateEntity();
        space.AddComponent<CName>(walked, "a");
        const X::Entity other = space.CreateEntity();
        space.AddComponent<CTransform>(other);
        // `other` is not walked, but {CTransform, CName} would join the walk's list.
        Query<CName>::ForEach(space, [&](X::Entity, CName&) { space.AddComponent<CName>(other, "b"); });
    };
    // The message differs from the one for changed rows, so the test can tell which of the two
    // checks stopped the walk.
    EXPECT_DEATH(createMatching(), "an archetype the walking query matches was created");
}

TEST_F(QueryWalkCheck, ChangesOutsideTheWalkAreAllowed)
{
    X::Space space;
    X::Space elsewhere;
    const X::Entity walked = space.CreateEntity();
    space.AddComponent<CName>(walked, "a");
    const X::Entity other = space.CreateEntity();
    int visits = 0;
    Query<CName>::ForEach(space,
                          [&](X::Entity, CName&)
                          {
                              space.AddComponent<CTransform>(other); // {CTransform} is not walked
                              // The new entity lands in the root archetype, which lacks CName and
                              // is not part of this walk.
                              space.CreateEntity();
                              // This creates a {CName} archetype that the walking query matches,
                              // but it joins the list of another space, not the one being walked.
                              elsewhere.AddComponent<CName>(elsewhere.CreateEntity(), "c");
                              ++visits;
                          });
    EXPECT_EQ(visits, 1);
    EXPECT_TRUE(space.HasComponent<CTransform>(other));
    // After the walk, structure may change again.
    space.AddComponent<CTransform>(walked);
    EXPECT_TRUE(space.HasComponent<CTransform>(walked));
}
#endif
} // namespace
