/*
 * Drives a scene manager through its requests and compares the order of construction, events,
 * updates and destruction with one shared trace. A request, made by a static function of the
 * manager or by an event of a scene, only queues an action; RunQueue then carries out what is
 * queued. A test therefore arranges a stack, makes its requests, runs the queue and looks at
 * g_trace and the names on the stack. The letter scenes and the event handlers that the fixture
 * subscribes all write to that trace, so it has to be cleared before the part under test.
 */
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Core/SceneManager.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One list for scenes and event handlers, so that their order relative to each other shows. It is
// global because the manager builds scenes through a registered Create function, which is given
// nothing of the test.
std::vector<std::string> g_trace;

// Test scenes named by a letter; each traces its construction, destruction and
// updates, and runs `onUpdate` (if set) from its update.
template <char Letter> class LetterScene : public Scene<LetterScene<Letter>>
{
  public:
    // Each letter has its own hook, shared by all scenes of that letter, so a test can set it
    // without holding the scene. Being static it outlives a test, and the fixture has to clear it.
    static inline std::function<void()> onUpdate;

    LetterScene() { g_trace.push_back(std::string("+") + Letter); }
    ~LetterScene() override { g_trace.push_back(std::string("~") + Letter); }
    void Update(float) override
    {
        g_trace.push_back(std::string("update ") + Letter);
        if (onUpdate)
            onUpdate();
    }
};
using SceneA = LetterScene<'A'>;
using SceneB = LetterScene<'B'>;
using SceneC = LetterScene<'C'>;
using SceneD = LetterScene<'D'>;

// No test passes this class to RegisterScene, so the manager knows no name and no Create function
// for it.
class UnregisteredScene : public Scene<UnregisteredScene>
{
};

class SceneManagerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Tearing down the previous test's manager deleted its scenes, and their destructors wrote
        // to the trace after that test had finished.
        g_trace.clear();
        SceneA::onUpdate = nullptr;
        manager = std::make_unique<SceneManager>();
        manager->RegisterScene(SceneId::Of<SceneA>(), {"A", &SceneA::Create});
        manager->RegisterScene(SceneId::Of<SceneB>(), {"B", &SceneB::Create});
        manager->RegisterScene(SceneId::Of<SceneC>(), {"C", &SceneC::Create});
        manager->RegisterScene(SceneId::Of<SceneD>(), {"D", &SceneD::Create});
        // The manager already holds No Scene by now, so the arrival of that scene is never traced;
        // its popping is.
        manager->onSceneChanging.Subscribe([](void*) { g_trace.push_back("changing"); });
        manager->onScenePopping.Subscribe([this](void*, IScene* scene)
                                          { g_trace.push_back("popping " + Name(scene)); });
        manager->onScenePushed.Subscribe([this](void*, IScene* scene) { g_trace.push_back("pushed " + Name(scene)); });
    }

    void TearDown() override
    {
        manager.reset();
        // A hook may capture the fixture of the finished test, so it must not survive into the
        // next one.
        SceneA::onUpdate = nullptr;
    }

    std::string Name(IScene* scene) const
    {
        // The name comes from the registration and not from the scene, so a scene registered under
        // a new name is traced under that new name.
        const SceneInfo* info = manager->FindSceneInfo(scene->GetSceneId());
        return info != nullptr ? info->name : "?";
    }

    std::vector<std::string> StackNames() const
    {
        std::vector<std::string> names;
        for (IScene* scene : manager->GetStack())
            names.push_back(Name(scene));
        return names;
    }

    // Only the group is named, not a manager: the run serves the queued actions of whichever
    // managers are alive.
    static void RunQueue() { Delegate::UpdateCountdownGroup(SceneManager::kActionQueue); }

    // Replaces the stack by the given scenes and clears the trace.
    void Arrange(const std::vector<SceneId>& scenes)
    {
        // The list must not be empty, since front() needs an element. The first scene clears out
        // whatever was there, No Scene included; the others are pushed in order, so the last one
        // ends on top.
        SceneManager::ReplaceScenes(manager.get(), scenes.front());
        for (size_t i = 1; i < scenes.size(); ++i)
            SceneManager::PushScene(manager.get(), scenes[i]);
        RunQueue();
        g_trace.clear();
    }

    // Held by pointer so that a test can destroy the manager early; the reset in TearDown then has
    // nothing left to do.
    std::unique_ptr<SceneManager> manager;
};

TEST_F(SceneManagerTest, ANewManagerHoldsNoSceneAlone)
{
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"No Scene"}));
    EXPECT_EQ(manager->GetTopScene()->GetSceneId(), SceneId::Of<NoScene>());
}

TEST_F(SceneManagerTest, ReplaceScenesPopsTopFirstThenPushes)
{
    Arrange({SceneId::Of<SceneA>(), SceneId::Of<SceneB>(), SceneId::Of<SceneC>()});
    ASSERT_EQ(StackNames(), (std::vector<std::string>{"A", "B", "C"}));

    SceneManager::ReplaceScenes(manager.get(), SceneId::Of<SceneD>());
    EXPECT_TRUE(g_trace.empty()) << "requests wait for the queue";
    EXPECT_EQ(StackNames().size(), 3u);

    RunQueue();
    // Each pop and the final push raise a changing event of their own, which gives four for three
    // scenes and one replacement. Popping is raised before the destructor, while a handler can
    // still ask the scene for its id, and pushed only after the constructor. D is not built until
    // the old stack is gone.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"changing", "popping C", "~C", "changing", "popping B", "~B",
                                                 "changing", "popping A", "~A", "changing", "+D", "pushed D"}));
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"D"}));
}

TEST_F(SceneManagerTest, TwoReplacesInOneFrameLeaveTheLastScene)
{
    struct Case
    {
        std::vector<SceneId> start;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {{SceneId::Of<SceneA>()},
         {"changing", "popping A", "~A", "changing", "+B", "pushed B", "changing", "popping B", "~B", "changing", "+C",
          "pushed C"}},
        {{SceneId::Of<SceneA>(), SceneId::Of<SceneD>()},
         {"changing", "popping D", "~D", "changing", "popping A", "~A", "changing", "+B", "pushed B", "changing",
          "popping B", "~B", "changing", "+C", "pushed C"}},
    };
    for (const Case& c : cases)
    {
        // The second case starts with C left over from the first; replacing it here and clearing
        // the trace keeps the cases apart.
        Arrange(c.start);
        SceneManager::ReplaceScenes(manager.get(), SceneId::Of<SceneB>());
        // B is not on the stack yet when this is requested, but it still has to be popped: a
        // replacement acts on the stack it finds when its turn in the queue comes.
        SceneManager::ReplaceScenes(manager.get(), SceneId::Of<SceneC>());
        RunQueue();
        EXPECT_EQ(g_trace, c.trace);
        EXPECT_EQ(StackNames(), (std::vector<std::string>{"C"}));
    }
}

TEST_F(SceneManagerTest, PushingAnUnregisteredSceneIsRefusedByName)
{
    // The capture spans both the request and the queue run, so the message is found whichever of
    // the two prints it.
    testing::internal::CaptureStderr();
    SceneManager::PushScene(manager.get(), SceneId::Of<UnregisteredScene>());
    RunQueue();
    const std::string message = testing::internal::GetCapturedStderr();

    EXPECT_THAT(message, testing::HasSubstr("UnregisteredScene"));
    // Not even a changing event was raised, so listeners never hear of a change that does not
    // happen.
    EXPECT_TRUE(g_trace.empty());
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"No Scene"}));
}

// Scenes above a library's reach are named by their registered display name;
// a row registered again under another name gives the old name up.
TEST_F(SceneManagerTest, FindsAClassByItsDisplayName)
{
    EXPECT_EQ(manager->FindSceneByName("B"), SceneId::Of<SceneB>());
    EXPECT_EQ(manager->FindSceneByName("No Scene"), SceneId::Of<NoScene>());
    // A SceneId with a null type is the answer for a name that is not found; the empty name is
    // treated the same way.
    EXPECT_EQ(manager->FindSceneByName("Missing").type, nullptr);
    EXPECT_EQ(manager->FindSceneByName("").type, nullptr);

    manager->RegisterScene(SceneId::Of<SceneB>(), {"B renamed", &SceneB::Create});
    EXPECT_EQ(manager->FindSceneByName("B").type, nullptr);
    EXPECT_EQ(manager->FindSceneByName("B renamed"), SceneId::Of<SceneB>());
}

TEST_F(SceneManagerTest, PoppingAnEmptyStackDoesNothing)
{
    SceneManager::PopScene(manager.get());
    SceneManager::PopScene(manager.get());
    RunQueue();
    // The stack starts with No Scene, so the first pop removes that and the second finds nothing.
    // The second raises no event at all, which is why changing appears only once. No Scene writes
    // no destructor entry, not being a letter scene.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"changing", "popping No Scene"}));
    EXPECT_TRUE(manager->GetStack().empty());
    manager->Update(0.1f); // nothing to update
}

TEST_F(SceneManagerTest, ASceneRequestEventQueuesTheManagersOperation)
{
    Arrange({SceneId::Of<SceneA>()});
    // This pointer stays valid while A is on the stack, also with B above it. The replacement at
    // the end deletes A, after which it must not be used.
    IScene* a = manager->GetTopScene();

    // The scene raises the event without knowing its manager; the manager listens to the scenes on
    // its stack and turns the event into the same queued action as PushScene.
    a->onPushScene.Invoke(SceneId::Of<SceneB>());
    EXPECT_EQ(StackNames().size(), 1u);
    RunQueue();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"A", "B"}));

    manager->GetTopScene()->onPopScene.Invoke();
    RunQueue();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"A"}));

    a->onReplaceScenes.Invoke(SceneId::Of<SceneC>());
    RunQueue();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"C"}));
}

TEST_F(SceneManagerTest, APushDuringTheTopScenesUpdateTakesEffectAtTheQueueRun)
{
    Arrange({SceneId::Of<SceneA>()});
    SceneA::onUpdate = [this] { SceneManager::PushScene(manager.get(), SceneId::Of<SceneB>()); };

    manager->Update(0.016f);
    // B is not built while the update of A is still running, so the stack cannot change under the
    // scene that asked for it.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"update A"}));
    RunQueue();
    SceneA::onUpdate = nullptr;
    manager->Update(0.016f);
    // Only the top scene is updated: the second update reaches B and adds no further entry for A.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"update A", "changing", "+B", "pushed B", "update B"}));
}

TEST_F(SceneManagerTest, TopSceneTimersFireAtZeroBeforeTheSceneUpdates)
{
    Arrange({SceneId::Of<SceneA>()});
    IScene* a = manager->GetTopScene();
    a->AddTimer(0.5f, [] { g_trace.push_back("half"); });
    a->AddTimer(0.25f, [] { g_trace.push_back("quarter"); });
    a->AddTimer(1.0f, [] { g_trace.push_back("whole"); });

    // The seconds left go from 0.5, 0.25 and 1.0 to 0.25, 0 and 0.75. All of these are exact in
    // binary, so reaching zero does not depend on rounding.
    manager->Update(0.25f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"quarter", "update A"}));
    g_trace.clear();
    manager->Update(0.25f); // 0.5 - 0.25 - 0.25 is exactly 0
    EXPECT_EQ(g_trace, (std::vector<std::string>{"half", "update A"}));
    ASSERT_EQ(a->timers.size(), 1u);
    // The timer of 1.0 has lost 0.25 twice. Removing the fired timers around it must neither skip
    // it nor count it down twice.
    EXPECT_FLOAT_EQ(a->timers[0].secondsLeft, 0.5f);

    // Only the top scene's timers run.
    SceneManager::PushScene(manager.get(), SceneId::Of<SceneB>());
    RunQueue();
    // Five seconds would be more than enough to expire the timer of A if it were still running
    // underneath B.
    manager->Update(5.0f);
    EXPECT_FLOAT_EQ(a->timers[0].secondsLeft, 0.5f);
}

TEST_F(SceneManagerTest, ATimerStartedByAnExpiringTimerWaitsForTheNextUpdate)
{
    Arrange({SceneId::Of<SceneA>()});
    IScene* a = manager->GetTopScene();
    a->AddTimer(0.0f,
                [a]
                {
                    g_trace.push_back("outer");
                    a->AddTimer(0.0f, [] { g_trace.push_back("inner"); });
                });
    // The callback adds to the list that is being worked through. The inner timer has no time left
    // either, but must wait, or a timer that restarts itself at zero would keep one update going
    // for ever.
    manager->Update(0.0f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"outer", "update A"}));
    manager->Update(0.0f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"outer", "update A", "inner", "update A"}));
    EXPECT_TRUE(a->timers.empty());
}

TEST_F(SceneManagerTest, DestroyingAManagerCancelsTheActionsItQueued)
{
    {
        SceneManager shortLived;
        shortLived.RegisterScene(SceneId::Of<SceneA>(), {"A", &SceneA::Create});
        // The queued action refers to a manager that is gone before the queue runs. Without the
        // cancelling, RunQueue would call into a destroyed object.
        SceneManager::PushScene(&shortLived, SceneId::Of<SceneA>());
    }
    RunQueue();
    // This manager has no trace handlers, but a push that did run would still show through the
    // constructor entry of A.
    EXPECT_TRUE(g_trace.empty());
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"No Scene"}));
}

TEST_F(SceneManagerTest, DestroyingAManagerDeletesItsScenesWithoutEvents)
{
    Arrange({SceneId::Of<SceneA>(), SceneId::Of<SceneB>()});
    manager.reset();
    // Deletion goes from the bottom of the stack up, the reverse of popping, and raises neither
    // changing nor popping.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"~A", "~B"}));
}
} // namespace
