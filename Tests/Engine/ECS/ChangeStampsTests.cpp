// A reader that takes the change clock and later asks whether a row may have
// been written since must be told so for every way the store hands a row out
// for writing or puts other contents in it, and must not be told so for reads
// or for work on other rows: the physics keeps a level's tiles on that answer.

#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/ChangeStamps.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Whether the entity's row may have been written since the clock read `seen`.
bool ChangedSince(X::Space& space, X::Entity entity, uint32_t seen)
{
    const X::Internal::Archetype* archetype = space.GetEntityStore().GetArchetype(entity.index);
    // Stamps belong to rows and not to entities. The row is looked up anew each time because the
    // access in between may have moved the entity to another row or another archetype.
    const uint64_t row = archetype->GetEntityRow(entity.index);
    // A write may be recorded on the row or on the table as a whole, so both have to be asked. The
    // comparison is strict: a stamp equal to the clock value the reader holds belongs to something
    // it has already seen.
    return archetype->table.rowStamps[row] > seen || archetype->table.tableStamp > seen;
}

// One way of touching the store, together with the answer a reader has to get afterwards.
struct Access
{
    // Also becomes the name of the test case, so it must be unique and made of letters, digits and
    // underscores only.
    const char* what;
    // True means that the row may have been written, not that a value differs: a walk whose
    // callback does nothing still marks.
    bool marks;
    // Acts on the space; returns the entity whose row is asked about.
    std::function<X::Entity(X::Space&, const std::vector<X::Entity>&)> act;
};

class ChangeStampTest : public testing::TestWithParam<Access>
{
};

TEST_P(ChangeStampTest, TellsWhetherTheRowMayHaveBeenWritten)
{
    X::Space space;
    std::vector<X::Entity> entities;
    // Entity i gets the x position i, which lets the reading cases check that they reached the
    // right row: e[3] has 3.0.
    for (int i = 0; i < 12; ++i)
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, glm::vec2(static_cast<float>(i), 0.0f));
        entities.push_back(entity);
    }
    // Taken after the set-up, so that the stamps from creating these rows count as already seen.
    const uint32_t seen = X::Internal::AdvanceChangeClock();
    // The entity asked about is not always the one acted on: some cases touch one row and ask
    // about another.
    const X::Entity asked = GetParam().act(space, entities);
    EXPECT_EQ(ChangedSince(space, asked, seen), GetParam().marks);
    // A second reader that looks now sees nothing new.
    const uint32_t later = X::Internal::AdvanceChangeClock();
    // Fails if a stamp ran ahead of the clock, in which case the same write would be reported as
    // new again and again.
    EXPECT_FALSE(ChangedSince(space, asked, later));
}

using Entities = const std::vector<X::Entity>&;

INSTANTIATE_TEST_SUITE_P(Cases, ChangeStampTest,
                         testing::Values(Access{"getComponent", true,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // The reference handed out is writable and the store
                                                    // cannot watch what is done through it, so handing
                                                    // it out has to count as a write.
                                                    s.GetComponent<CTransform>(e[3]).SetX(9.0f);
                                                    return e[3];
                                                }},
                                         Access{"readComponent", false,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // Comparing the value also makes sure the component
                                                    // was really read, and that the reading left no
                                                    // mark.
                                                    EXPECT_EQ(s.ReadComponent<CTransform>(e[3]).GetPosition().x, 3.0f);
                                                    return e[3];
                                                }},
                                         Access{"anotherRowsComponent", false,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // The mark has to land on the row of e[4] alone.
                                                    // Stamping the whole table for a single access would
                                                    // report e[3] as well.
                                                    s.GetComponent<CTransform>(e[4]).SetX(9.0f);
                                                    return e[3];
                                                }},
                                         Access{"queryWalk", true,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // The callback takes a writable reference and does
                                                    // nothing with it. The rows are marked all the same,
                                                    // as the walk cannot tell the difference.
                                                    X::Internal::Query<CTransform>::ForEach(
                                                        s, [](X::Entity, CTransform&) {});
                                                    return e[3];
                                                }},
                                         Access{"handleRead", false,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // Neither making the handle nor reading the world
                                                    // position and scale through it may count as a
                                                    // write.
                                                    const TransformHandle handle = TransformHandle::Make(s, e[3]);
                                                    EXPECT_EQ(handle.GetWorldPosition().x, 3.0f);
                                                    EXPECT_EQ(handle.GetWorldScale().x, 1.0f);
                                                    return e[3];
                                                }},
                                         Access{"handleSet", true,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // Writing through a handle must be noticed just like
                                                    // writing through GetComponent, although the caller
                                                    // never asks for the component.
                                                    TransformHandle::Make(s, e[3]).SetWorldScale({2.0f, 2.0f});
                                                    return e[3];
                                                }},
                                         Access{"componentReplaced", true,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // The entity already has a transform, so it stays in
                                                    // its archetype and row and only the contents are
                                                    // replaced. No move gives the change away; the stamp
                                                    // must.
                                                    s.AddComponent<CTransform>(e[3], glm::vec2(5.0f, 5.0f));
                                                    return e[3];
                                                }},
                                         Access{"componentAdded", true,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // The row moves to the archetype of {CTransform,
                                                    // CName}, and that is where the stamp is looked up.
                                                    // The row must be stamped on arrival even though the
                                                    // transform itself kept its value.
                                                    s.AddComponent<CName>(e[3], "moved");
                                                    return e[3];
                                                }},
                                         Access{"holeFilledByRemoval", true,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // e[3] leaves; the last row (e[11]) moves into its place.
                                                    s.RemoveComponent<CTransform>(e[3]);
                                                    // Nobody wrote to e[11], but row 3 now holds its
                                                    // contents. A reader that remembers rows would
                                                    // otherwise go on using what it knew about e[3].
                                                    return e[11];
                                                }},
                                         Access{"holeFilledByDestruction", true,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // The same hole as in the case before, reached by
                                                    // destroying the entity instead of removing its
                                                    // component, so this way of removing rows has to
                                                    // stamp the filled row too.
                                                    s.DestroyEntity(e[3]);
                                                    s.DestroyPendingEntities();
                                                    return e[11];
                                                }},
                                         Access{"rowsGrown", false,
                                                [](X::Space& s, Entities e)
                                                {
                                                    // Enough rows for the table to grow: the old rows keep their
                                                    // stamps.
                                                    for (int i = 0; i < 40; ++i)
                                                        s.AddComponent<CTransform>(s.CreateEntity());
                                                    // The table goes from 12 rows to 52. Relocated rows
                                                    // must bring their old stamps along and appending
                                                    // must not stamp the whole table, or each growth
                                                    // would make readers redo work for rows that did not
                                                    // change.
                                                    return e[3];
                                                }},
                                         Access{"newRow", true,
                                                [](X::Space& s, Entities)
                                                {
                                                    // Created after the clock was read: a row that the
                                                    // reader cannot have seen has to count as written.
                                                    const X::Entity entity = s.CreateEntity();
                                                    s.AddComponent<CTransform>(entity);
                                                    return entity;
                                                }}),
                         [](const testing::TestParamInfo<Access>& info) { return std::string(info.param.what); });
} // namespace
