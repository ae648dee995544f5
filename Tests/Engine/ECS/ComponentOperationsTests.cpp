/*
 * Exercises adding, reading, replacing and removing components through X::Space, mostly on a
 * single entity per test. The usual pattern is to change the component set, then compare the
 * values and the archetype pointer from ArchetypeOf with those taken before. Where it matters
 * which hooks ran, a HookRecorder is created after the setup calls, so that its list holds just
 * the operation under test. The death tests are built only without NDEBUG, since they expect a
 * failing assertion to end the process.
 */
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/EntityRef.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "HookRecorder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
using ECSTest::HookCall;
using ECSTest::HookRecorder;
using X::Internal::ComponentId;

// Looks the archetype up by index alone, without checking the generation, so callers pass a live
// handle. An entity changes archetype when its component set changes, so comparing two results
// shows whether it moved.
X::Internal::Archetype* ArchetypeOf(X::Space& space, X::Entity entity)
{
    return space.GetEntityStore().GetArchetype(entity.index);
}

TEST(ComponentOperations, HasComponentIsFalseForNullAndStaleHandles)
{
    X::Space space;
    EXPECT_FALSE(space.HasComponent<CTransform>(X::NullEntity));
    const X::Entity stale = space.CreateEntity();
    space.AddComponent<CTransform>(stale);
    EXPECT_TRUE(space.HasComponent<CTransform>(stale));
    space.DestroyEntity(stale);
    // DestroyEntity only queues the entity; the flush is what frees its index for the next
    // CreateEntity.
    space.DestroyPendingEntities();
    const X::Entity occupant = space.CreateEntity();
    space.AddComponent<CTransform>(occupant);
    // The checks below prove something only if the new entity took over the freed index. Then a
    // lookup by index alone would find the occupant's CTransform and wrongly answer true for the
    // stale handle.
    ASSERT_EQ(occupant.index, stale.index);
    EXPECT_FALSE(space.HasComponent<CTransform>(stale));
    EXPECT_TRUE(space.HasComponent<CTransform>(occupant));
    EXPECT_FALSE(space.HasComponent<CName>(occupant));
}

TEST(ComponentOperations, ComponentsKeepTheirValuesThroughEveryTransition)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, glm::vec2(3.0f, 4.0f), glm::vec2(2.0f, 5.0f));
    // One archetype per component set: transform; transform and name; transform, name and
    // hierarchy. By the end the transform has been relocated twice and the name once, so a faulty
    // move would show up in the values read below.
    X::Internal::Archetype* seen[3];
    seen[0] = ArchetypeOf(space, entity);
    space.AddComponent<CName>(entity, "walker");
    seen[1] = ArchetypeOf(space, entity);
    space.AddComponent<CHierarchy>(entity, space, entity);
    seen[2] = ArchetypeOf(space, entity);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[0], seen[2]);
    const CTransform& transform = space.GetComponent<CTransform>(entity);
    EXPECT_EQ(transform.GetPosition(), glm::vec2(3.0f, 4.0f));
    EXPECT_EQ(transform.GetScale(), glm::vec2(2.0f, 5.0f));
    EXPECT_EQ(space.GetComponent<CName>(entity).name, "walker");
    EXPECT_EQ(space.GetComponent<CHierarchy>(entity).GetEntity(), entity);
}

TEST(ComponentOperations, RemovingOneKeepsTheOthersAndLeavesTheQuery)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CTransform>(entity, glm::vec2(7.0f, 8.0f));
    space.AddComponent<CHierarchy>(entity, space, entity);
    space.AddComponent<CName>(entity, std::string(64, 'n'));
    space.RemoveComponent<CName>(entity);
    EXPECT_FALSE(space.HasComponent<CName>(entity));
    EXPECT_EQ(space.GetComponent<CTransform>(entity).GetPosition(), glm::vec2(7.0f, 8.0f));
    EXPECT_EQ(space.GetComponent<CHierarchy>(entity).GetEntity(), entity);
    int visits = 0;
    // The entity was the sole owner of a CName, so a visit here would mean that its old row is
    // still in the table the query walks.
    X::Internal::Query<CName>::ForEach(space, [&](X::Entity, CName&) { ++visits; });
    EXPECT_EQ(visits, 0);
}

TEST(ComponentOperations, RemovingAnAbsentTypeLeavesTheEntityUnchanged)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CName>(entity, "kept");
    X::Internal::Archetype* before = ArchetypeOf(space, entity);
    // Counted before the removal, because a removal that does nothing must not create a new
    // archetype as a side effect either.
    const size_t archetypes = space.GetArchetypeGraph().GetArchetypes().size();
    HookRecorder<X::Entity, CName> recorder;
    space.RemoveComponent<CTransform>(entity);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(ArchetypeOf(space, entity), before);
    EXPECT_EQ(space.GetArchetypeGraph().GetArchetypes().size(), archetypes);
    EXPECT_EQ(space.GetComponent<CName>(entity).name, "kept");
}

TEST(ComponentOperations, AddingATypeAlreadyPresentReplacesIt)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    // The neighbour shares the archetype and gives the table a second row. If the replacement
    // removed and re-added the row, rows could be swapped and the recorder would see a Move.
    const X::Entity neighbour = space.CreateEntity();
    space.AddComponent<CName>(entity, std::string(64, 'o')); // owns heap memory
    space.AddComponent<CName>(neighbour, "neighbour");
    X::Internal::Archetype* before = ArchetypeOf(space, entity);
    HookRecorder<X::Entity, CName> recorder;
    CName& replaced = space.AddComponent<CName>(entity, "new");
    // The old value is destroyed once (LeakSanitizer would report the lost
    // string otherwise) and nothing is relocated.
    EXPECT_EQ(recorder.calls,
              (std::vector<HookCall>{{HookCall::Kind::Destroy, ComponentId<CName>, std::string(64, 'o')}}));
    // The returned reference is to the component in the table, not to a temporary or to the old
    // location.
    EXPECT_EQ(&replaced, &space.GetComponent<CName>(entity));
    EXPECT_EQ(replaced.name, "new");
    EXPECT_EQ(ArchetypeOf(space, entity), before);
    EXPECT_EQ(before->table.count, 2u);
    EXPECT_EQ(space.GetComponent<CName>(neighbour).name, "neighbour");
}

TEST(ComponentOperations, AddWritesTheWholeHandleAndFindsTheEntityByIndex)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CName>(entity, "x");
    X::Internal::Archetype* archetype = ArchetypeOf(space, entity);
    // GetEntityRow turns the entity index into a row, and the table's entity column stores a
    // handle for each row. Comparing whole handles also catches a row written with the index but
    // the wrong generation.
    EXPECT_EQ(archetype->table.Entities()[archetype->GetEntityRow(entity.index)], entity);
    // The index form reads by index alone (a handle of another generation
    // asserts: see the death tests below).
    EXPECT_EQ(space.GetComponent<CName>(entity.index).name, "x");
}

TEST(ComponentOperations, EntityRefReadsThroughItsSpace)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CName>(entity, "target");
    const X::EntityRef ref{&space, entity};
    EXPECT_EQ(ref.GetComponent<CName>().name, "target");
    // A default EntityRef has no space to read through, so its fields are compared and
    // GetComponent is not called on it.
    const X::EntityRef null;
    EXPECT_EQ(null.space, nullptr);
    EXPECT_EQ(null.entity, X::NullEntity);
}

#ifndef NDEBUG
TEST(ComponentOperationsDeathTest, ReadingAnAbsentComponentAsserts)
{
    // The threadsafe style runs the binary again for the child process instead of just continuing
    // after a fork, which matters if other threads are running. The statement must die there, and
    // its error output must match the given pattern.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto read = []
    {
        X::Space space;
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CName>(entity, "n");
        (void)space.GetComponent<CTransform>(entity);
    };
    EXPECT_DEATH(read(), "entity lacks the component");
}

// The destroyed entity's index is taken by a new entity, which the stale
// handle would otherwise reach.
TEST(ComponentOperationsDeathTest, AStaleHandleAssertsInEveryComponentCall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each entry makes one call that must assert. The last one ignores the stale handle it is
    // given and passes NullEntity, so both kinds of bad handle expect the same message.
    const std::pair<const char*, std::function<void(X::Space&, X::Entity)>> calls[] = {
        {"AddComponent", [](X::Space& space, X::Entity stale) { space.AddComponent<CName>(stale, "edit"); }},
        {"GetComponent", [](X::Space& space, X::Entity stale) { (void)space.GetComponent<CName>(stale); }},
        {"RemoveComponent", [](X::Space& space, X::Entity stale) { space.RemoveComponent<CName>(stale); }},
        {"null handle", [](X::Space& space, X::Entity) { space.AddComponent<CName>(X::NullEntity, "edit"); }},
    };
    for (const auto& [what, call] : calls)
    {
        const auto run = [&call]
        {
            X::Space space;
            const X::Entity stale = space.CreateEntity();
            space.DestroyEntity(stale);
            space.DestroyPendingEntities();
            const X::Entity current = space.CreateEntity();
            space.AddComponent<CName>(current, "current");
            // If the index were not reused, the call would be skipped, the child process would
            // survive and EXPECT_DEATH would fail. The guard therefore cannot turn a missing reuse
            // into a pass.
            if (current.index == stale.index)
                call(space, stale);
        };
        EXPECT_DEATH(run(), "stale or null entity handle") << what;
    }

    // The counterpart to the deaths above: a live handle gets through the same check, and
    // HasComponent answers false for a null handle where the other calls assert.
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CName>(entity, "live");
    EXPECT_EQ(space.GetComponent<CName>(entity).name, "live") << "a live handle passes";
    EXPECT_FALSE(space.HasComponent<CTransform>(X::NullEntity)) << "the query form stays a plain answer";
}
#endif
} // namespace
