/*
 * Checks how the holder hands over from one game mode to the next, and how a mode's scenes follow
 * its events. A mode is first set as pending and starts only when the pending mode is applied;
 * scene changes made elsewhere wait until the scene queue is run. Test modes write their starts,
 * stops, deletions and the scene changes they hear to one shared log, so the tests can compare
 * exact order as well as the final stack. The remaining tests cover which indices reach the mode
 * factory and the texts of the mode catalogue.
 */
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "MatchTestScenes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace MatchTest;
using testing::ElementsAre;

class GameModeHolderTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        RegisterTestScenes(manager);
        // The log is shared by all the tests, so entries from an earlier one would break the exact
        // comparisons.
        Log().clear();
    }

    // Installs a new test mode and leaves its first scene on the stack.
    TestMode* StartMode(const std::string& name)
    {
        // The holder takes ownership and deletes the mode when it is replaced or destroyed, so the
        // returned pointer is good only until then.
        auto* mode = new TestMode(&manager, name);
        holder.SetPendingMode(mode);
        holder.ApplyPendingMode();
        return mode;
    }

    SceneManager manager;
    // Declared after the manager it points to, so it is destroyed first.
    GameModeHolder holder{&manager};
};

TEST_F(GameModeHolderTest, TheLastRequestOfAFrameStartsAndTheFirstIsDeletedUnstarted)
{
    holder.SetPendingMode(new TestMode(&manager, "first"));
    auto* second = new TestMode(&manager, "second");
    holder.SetPendingMode(second);
    // The replaced request is deleted at once, without waiting for the pending mode to be applied,
    // and is never started.
    EXPECT_THAT(Log(), ElementsAre("first deleted unstarted"));
    holder.ApplyPendingMode();
    EXPECT_EQ(holder.GetCurrentMode(), second);
    EXPECT_EQ(holder.GetPendingMode(), nullptr);
    // No RunSceneQueue is needed: applying the mode also carries out its scene changes, which is
    // what lets a mode change finish within one frame.
    EXPECT_THAT(StackNames(manager), ElementsAre("A"));
    EXPECT_THAT(Log(), ElementsAre("first deleted unstarted", "second start", "second heard pop NoScene",
                                   "second heard push A"));
}

TEST_F(GameModeHolderTest, AModeChangeClearsOverlaysInTheSameFrameAndOnlyTheNewModeHearsIt)
{
    StartMode("old");
    SceneManager::PushScene(&manager, SceneId::Of<Overlay>());
    // PushScene only queues the overlay; it reaches the stack when the queue runs.
    RunSceneQueue();
    ASSERT_THAT(StackNames(manager), ElementsAre("A", "Overlay"));
    Log().clear();

    holder.SetPendingMode(new TestMode(&manager, "new"));
    holder.ApplyPendingMode();
    EXPECT_THAT(StackNames(manager), ElementsAre("A"));
    // The old mode is stopped and deleted before the new one starts, and the stack is cleared from
    // the top down only afterwards, so the old mode hears none of the pops.
    EXPECT_THAT(Log(), ElementsAre("old stop", "old deleted", "new start", "new heard pop Overlay", "new heard pop A",
                                   "new heard push A"));
}

TEST_F(GameModeHolderTest, FinishedAndBackEventsWalkTheSequence)
{
    TestMode* mode = StartMode("walk");
    const auto raise = [this](bool finished)
    {
        // The top scene is looked up on each call, because the event before it may have replaced
        // the scene.
        IScene* top = manager.GetTopScene();
        finished ? top->onNext.Invoke() : top->onBack.Invoke();
        RunSceneQueue();
    };
    raise(true);
    EXPECT_THAT(StackNames(manager), ElementsAre("B"));
    EXPECT_EQ(mode->stepIndex, 1);
    raise(false);
    EXPECT_THAT(StackNames(manager), ElementsAre("A"));
    EXPECT_EQ(mode->stepIndex, 0);
    // From A at step 0, two finishes pass B at step 1 and end on the empty scene at step 2.
    raise(true);
    raise(true);
    EXPECT_THAT(StackNames(manager), ElementsAre("NoScene"));
    EXPECT_EQ(mode->stepIndex, 2);

    holder.Update(0.5f);
    EXPECT_EQ(mode->updates, 1);
}

TEST_F(GameModeHolderTest, DestroyingTheModeBeforeTheScenesPopLeavesNoListenerBehind)
{
    StartMode("doomed");
    // Destroying the mode leaves its scene on the stack, so this pointer stays usable until the
    // pop below.
    IScene* scene = manager.GetTopScene();
    holder.DestroyCurrentMode();
    EXPECT_EQ(holder.GetCurrentMode(), nullptr);
    EXPECT_THAT(Log(), testing::Contains("doomed stop"));
    // A scene that still finishes after its mode is gone reaches nothing.
    scene->onNext.Invoke();
    SceneManager::PopScene(&manager);
    RunSceneQueue();
    EXPECT_TRUE(manager.GetStack().empty());
    holder.Update(0.1f); // no mode: nothing to update
}

TEST_F(GameModeHolderTest, CreateGameModeOutsideTheCatalogueAsksNothing)
{
    std::vector<int> asked;
    InstallGameModeFactory(
        [&asked](int index) -> KorvaneGameMode*
        {
            asked.push_back(index);
            return nullptr;
        });
    GameMode* before = holder.GetCurrentMode();
    // Indices 3 and -1 are turned away before the factory is called, so the list of asked indices
    // stays empty.
    EXPECT_EQ(CreateGameMode(3), nullptr);
    EXPECT_EQ(CreateGameMode(-1), nullptr);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(CreateGameMode(GameModes::kOddball), nullptr);
    EXPECT_THAT(asked, ElementsAre(GameModes::kOddball));
    EXPECT_EQ(holder.GetCurrentMode(), before);
    EXPECT_EQ(holder.GetPendingMode(), nullptr);

    // The installed factory holds a reference to the local list, so it must be removed before the
    // test returns. With none installed, even a valid index gives null.
    InstallGameModeFactory({});
    EXPECT_EQ(CreateGameMode(GameModes::kClassicDeathmatch), nullptr);
}

// The line breaks are part of the expected text, so rewrapping a description fails this test just
// as rewording it does.
TEST(GameModeCatalogue, TextsAreExact)
{
    EXPECT_EQ(GetGameModeInfo(0).name, "Classic Deathmatch");
    EXPECT_EQ(GetGameModeInfo(0).description, "Classic Deathmatch from the original\nKorvane 4100. Get eliminations "
                                              "to score\npoints and try to be the last one standing!");
    EXPECT_EQ(GetGameModeInfo(0).requirements, "Requirements:\n - 4+ Spawn Points");
    EXPECT_EQ(GetGameModeInfo(1).name, "Neo Deathmatch");
    EXPECT_EQ(GetGameModeInfo(1).description,
              "Deathmatch with some new twists. Activate\ngame-altering modifiers, get eliminations to\nscore points, "
              "and try to be the last one\nstanding! Robots on win streaks have crowns,\neliminate one to claim bonus "
              "points.");
    EXPECT_EQ(GetGameModeInfo(1).requirements, "Requirements:\n - 4+ Spawn Points");
    EXPECT_EQ(GetGameModeInfo(2).name, "Oddball");
    EXPECT_EQ(GetGameModeInfo(2).description, "Carry a nuclear core and keep it away from\nthe other robots until the "
                                              "timer runs out.\nRespawning is enabled.");
    EXPECT_EQ(GetGameModeInfo(2).requirements, "Requirements:\n - 4+ Spawn Points\n - 1+ Oddball Spawn Points");
}

TEST(GameModeCatalogueDeathTest, IndicesOutsideTheTableAssert)
{
#ifndef NDEBUG
    // Index 3 is the first past the three entries. The check is an assert, which NDEBUG compiles
    // out, so in such builds this test has nothing to run.
    EXPECT_DEATH((void)GetGameModeInfo(3), "game-mode index");
#endif
}
} // namespace
