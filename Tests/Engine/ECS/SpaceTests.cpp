/*
 * Checks how a space hands out entities, destroys them and reuses their slots. A handle is an
 * index with a generation; destroying an entity raises the slot's generation and frees the index,
 * so older handles stop matching. DestroyEntity only queues a handle and DestroyPendingEntities
 * carries the queue out, while DestroyAllEntities acts at once and leaves the queue alone. Further
 * tests cover the reuse of space ids, the global list of spaces, and component removals held back
 * until the outermost deferral ends.
 */
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Creates entities until one with `index` exists; returns it.
X::Entity CreateUpTo(X::Space& space, uint32_t index)
{
    // The loop creates before it compares, so at least one entity is made. In a fresh space a goal
    // of 5 makes six entities, 0 to 5, and returns the last.
    X::Entity entity;
    do
        entity = space.CreateEntity();
    while (entity.index < index);
    return entity;
}

// Entities are queued in the order given, so the last one listed is freed last and its index is
// reused first. Anything queued earlier is flushed along with them.
void Flush(X::Space& space, std::initializer_list<X::Entity> entities)
{
    for (X::Entity entity : entities)
        space.DestroyEntity(entity);
    space.DestroyPendingEntities();
}

TEST(Space, FirstEntitiesAndTableGrowth)
{
    X::Space space;
    const auto& store = space.GetEntityStore();
    struct Step
    {
        X::Entity expected;
        size_t tableLength;
    };
    // The tables double when an index does not fit: index 2 needs three slots and gets 4, index 4
    // needs five and gets 8. Both tables are looked up by entity index, so their lengths have to
    // agree.
    const Step steps[] = {{{0, 0}, 1}, {{1, 0}, 2}, {{2, 0}, 4}, {{3, 0}, 4}, {{4, 0}, 8}, {{5, 0}, 8}};
    for (const Step& step : steps)
    {
        EXPECT_EQ(space.CreateEntity(), step.expected);
        EXPECT_EQ(store.generations.size(), step.tableLength);
        EXPECT_EQ(store.archetypes.size(), step.tableLength);
    }
}

TEST(Space, DestroyedIndexIsReusedWithTheNextGeneration)
{
    X::Space space;
    const X::Entity five = CreateUpTo(space, 5);
    ASSERT_EQ(five, (X::Entity{5, 0}));
    space.DestroyEntity(five);
    EXPECT_TRUE(space.IsValid(five)); // destruction waits for the flush
    space.DestroyPendingEntities();
    EXPECT_FALSE(space.IsValid(five));
    const X::Entity reused = space.CreateEntity();
    EXPECT_EQ(reused, (X::Entity{5, 1}));
    EXPECT_TRUE(space.IsValid(reused));
}

TEST(Space, LastFreedIndexIsReusedFirst)
{
    X::Space space;
    CreateUpTo(space, 7);
    Flush(space, {{3, 0}, {7, 0}});
    // Index 3 was freed first and 7 last, so 7 comes back first. Only when no freed index is left
    // does the space open a new one, 8.
    EXPECT_EQ(space.CreateEntity().index, 7u);
    EXPECT_EQ(space.CreateEntity().index, 3u);
    EXPECT_EQ(space.CreateEntity().index, 8u);
}

TEST(Space, EntityQueuedTwiceIsDestroyedOnce)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    const X::Entity other = space.CreateEntity();
    space.DestroyEntity(entity);
    space.DestroyEntity(entity);
    EXPECT_EQ(space.GetPendingDestruction().size(), 1u);
    space.DestroyPendingEntities();
    // Generation 1 means one destruction. A second entry in the free list would later give the
    // same index to two living entities.
    EXPECT_EQ(space.GetEntityStore().generations[entity.index], 1u);
    EXPECT_EQ(space.GetEntityStore().freeIndices.size(), 1u);
    EXPECT_TRUE(space.IsValid(other));
    EXPECT_TRUE(space.GetPendingDestruction().empty());
    // The queue is usable again after a flush.
    space.DestroyEntity(other);
    EXPECT_EQ(space.GetPendingDestruction().size(), 1u);
}

TEST(Space, NullEntityIsNeverValid)
{
    X::Space space;
    EXPECT_FALSE(space.IsValid(X::NullEntity));
    EXPECT_FALSE(space.IsValid(X::Entity{}));
    space.CreateEntity();
    // The tables now have a slot 0, and the null handle must not match it.
    EXPECT_FALSE(space.IsValid(X::NullEntity));
    EXPECT_FALSE(space.IsValid(X::Entity{1, 0})); // past the tables
}

// A handle that is stale or null by the flush must not destroy whatever now
// lives in its slot.
TEST(Space, StaleOrNullQueuedHandlesAreSkippedAtTheFlush)
{
    X::Space space;
    const X::Entity first = space.CreateEntity();
    space.DestroyEntity(first);
    space.DestroyEntity(X::NullEntity);
    space.DestroyAllEntities(); // `first` goes now; the queue keeps its handle
    const X::Entity occupant = space.CreateEntity();
    // The checks below need the new entity to sit in the slot that the queued handle points to.
    ASSERT_EQ(occupant.index, first.index);
    space.AddComponent<CName>(occupant, "occupant");

    space.DestroyPendingEntities();
    EXPECT_TRUE(space.IsValid(occupant));
    EXPECT_EQ(space.GetComponent<CName>(occupant).name, "occupant");
    // DestroyAllEntities raised this to 1. Had the flush acted on the stale handle as well, it
    // would be 2 and the occupant would be gone.
    EXPECT_EQ(space.GetEntityStore().generations[first.index], 1u);
    EXPECT_TRUE(space.GetPendingDestruction().empty());
}

TEST(Space, HandlesOfTwoGenerationsOfOneIndexAreBothKept)
{
    X::Space space;
    const X::Entity first = space.CreateEntity();
    Flush(space, {first});
    const X::Entity second = space.CreateEntity();
    space.DestroyEntity(first); // stale already
    space.DestroyEntity(second);
    space.DestroyEntity(second);
    // Repeats are recognised by the whole handle, not by the index. `first` {0, 0} and `second`
    // {0, 1} are different entries, while the second request for `second` is dropped.
    EXPECT_EQ(space.GetPendingDestruction(), (std::vector<X::Entity>{first, second}));
    space.DestroyPendingEntities();
    EXPECT_FALSE(space.IsValid(second));
    // One step came from the early flush and one from this flush; the stale handle added none.
    EXPECT_EQ(space.GetEntityStore().generations[first.index], 2u);
}

TEST(Space, QueuedEntityKeepsItsComponentsUntilTheFlush)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, glm::vec2(1.0f, 2.0f));
    space.DestroyEntity(entity);
    EXPECT_TRUE(space.HasComponent<CTransform>(entity));
    int visits = 0;
    X::Internal::Query<CTransform>::ForEach(space,
                                            [&](X::Entity visited, CTransform& transform)
                                            {
                                                EXPECT_EQ(visited, entity);
                                                EXPECT_EQ(transform.GetPosition(), glm::vec2(1.0f, 2.0f));
                                                ++visits;
                                            });
    EXPECT_EQ(visits, 1);
    space.DestroyPendingEntities();
    // The handle is stale by now, and HasComponent answers false for it.
    EXPECT_FALSE(space.HasComponent<CTransform>(entity));
}

TEST(Space, DestroyAllEntitiesEmptiesEveryArchetypeAndLeavesTheQueue)
{
    X::Space space;
    std::vector<X::Entity> entities;
    for (int i = 0; i < 12; ++i)
    {
        entities.push_back(space.CreateEntity());
        // The two tests on i spread the entities over four archetypes: none, CName, CTransform and
        // both. A name of 40 characters is too long for the usual in-object storage of
        // std::string, so it owns heap memory that has to be released with its row.
        if (i % 2)
            space.AddComponent<CName>(entities.back(), std::string(40, 'a' + i));
        if (i % 3)
            space.AddComponent<CTransform>(entities.back());
    }
    space.DestroyEntity(entities[0]);
    space.DestroyAllEntities();
    for (X::Entity entity : entities)
        EXPECT_FALSE(space.IsValid(entity));
    for (const X::Internal::Archetype* archetype : space.GetArchetypeGraph().GetArchetypes())
        EXPECT_EQ(archetype->table.count, 0u);
    // The queued handle outlives its entity, and a later flush would skip it as stale.
    EXPECT_EQ(space.GetPendingDestruction().size(), 1u);
    // Twelve and not thirteen: being queued as well does not free entities[0] twice.
    EXPECT_EQ(space.GetEntityStore().freeIndices.size(), entities.size());
}

TEST(Space, IdsOfDestroyedSpacesAreReusedLastFreedFirst)
{
    auto a = std::make_unique<X::Space>();
    auto b = std::make_unique<X::Space>();
    const uint64_t idA = a->GetId();
    const uint64_t idB = b->GetId();
    EXPECT_NE(idA, idB);
    // The order of these two resets decides the result: b's id is freed last, so c gets it and d
    // gets a's.
    a.reset();
    b.reset();
    X::Space c;
    X::Space d;
    EXPECT_EQ(c.GetId(), idB);
    EXPECT_EQ(d.GetId(), idA);
}

TEST(Space, GlobalListFollowsCreationAndDestruction)
{
    const auto& spaces = X::Internal::GetSpaces();
    // Spaces made elsewhere may still be alive, so positions are counted from this length.
    const size_t before = spaces.size();
    auto a = std::make_unique<X::Space>();
    X::Space b;
    auto c = std::make_unique<X::Space>();
    ASSERT_EQ(spaces.size(), before + 3);
    a.reset(); // the last entry takes its place
    ASSERT_EQ(spaces.size(), before + 2);
    // The list went from a, b, c to c, b. Positions therefore do not tell the age of a space, and
    // an index kept across a destruction may name another one.
    EXPECT_EQ(spaces[before], c.get());
    EXPECT_EQ(spaces[before + 1], &b);
}
} // namespace

TEST(Space, RemovalsRequestedWhileDeferredWaitForTheOutermostEnd)
{
    X::Space space;
    const X::Entity a = space.CreateEntity();
    const X::Entity b = space.CreateEntity();
    for (X::Entity e : {a, b})
    {
        space.AddComponent<CTransform>(e);
        space.AddComponent<CName>(e, "named");
    }
    // The address serves as a probe: removing a component moves the entity's row to another
    // archetype, which would change it.
    CTransform* transformOfA = &space.GetComponent<CTransform>(a);

    space.BeginDeferredRemovals();
    space.BeginDeferredRemovals();
    space.RemoveComponent<CName>(a);
    space.RemoveComponent<CName>(b);
    space.RemoveComponent<CName>(b); // a second request for the same removal does nothing more
    // Deferrals nest, so this ends only the inner one and the requests stay pending.
    space.EndDeferredRemovals();
    // Still inside the outer scope: nothing has moved.
    EXPECT_TRUE(space.HasComponent<CName>(a));
    EXPECT_EQ(&space.GetComponent<CTransform>(a), transformOfA);

    // A handle that goes stale before the end is skipped, not applied to the
    // slot's next occupant.
    space.DestroyEntity(b);
    space.DestroyPendingEntities();
    const X::Entity reused = space.CreateEntity();
    // The pending removal for b names this index, so only the generation separates b from
    // `reused`.
    ASSERT_EQ(reused.index, b.index);
    space.AddComponent<CName>(reused, "new");
    space.EndDeferredRemovals();

    EXPECT_FALSE(space.HasComponent<CName>(a));
    EXPECT_TRUE(space.HasComponent<CTransform>(a));
    // Applied by index alone, b's pending removal would have taken this component away.
    EXPECT_TRUE(space.HasComponent<CName>(reused));
    // Outside a deferral removals happen at once.
    space.RemoveComponent<CName>(reused);
    EXPECT_FALSE(space.HasComponent<CName>(reused));
}
