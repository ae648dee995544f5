// One engine frame on a real engine (window and device on Xvfb): the order of
// its steps, where a scene push takes effect, the time step, the window-event
// table and the event hooks. The engine is built once for the whole
// executable, as the program builds it; these tests never draw and never quit
// (the quit frame is under test with the program's own start-up).

#include "Engine/Core/EngineProbes.h"
#include "Engine/Core/ProgramProbe.h"
#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/Assets/DirectoryWatcher.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Renderer/Window.h"
#include "Support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace EngineProbes;
using testing::ElementsAre;

namespace
{
constexpr uint32_t kSilentEvent = 0x0BADF00D; // no bank maps it: a silent voice

struct SharedEngine
{
    SharedEngine()
    {
        // The asset copy, the working directory and XDG_DATA_HOME are all in place before
        // Engine::Create, so relative paths resolve inside the temporary directory from the
        // engine's first access on.
        ProgramProbe::CopyAssetTree(TestSupport::SourceDir(), root.Path());
        std::filesystem::current_path(root.Path());
        setenv("XDG_DATA_HOME", (root / "UserData").c_str(), 1);
        engine = Engine::Create(640, 360, "Engine Frame Tests", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED);
        engine->Start();
        // This has to follow Start(): InstallRecordingInputManager replaces the current input
        // manager and throws std::logic_error when there is none.
        input = &InstallRecordingInputManager();
        // From here on a drawn frame fails the running test, because ProbeContext::Record reports
        // a failure.
        engine->AddRenderingContext(new ProbeContext(engine));
        RegisterProbeScenes(*engine);
    }

    TestSupport::TempDir root{"korvane-engine-frame"};
    Engine* engine = nullptr; // never destroyed, as in the program
    RecordingInputManager* input = nullptr;
};

// The static is built on the first call, from the SetUp of whichever test runs first, and reused
// after that. If its constructor throws, the next call tries again.
SharedEngine& Shared()
{
    static SharedEngine shared;
    return shared;
}

class EngineFrameTest : public GpuTest::Test
{
  protected:
    void SetUp() override
    {
        engine = Shared().engine;
        input = Shared().input;
        Frame(); // whatever SDL queued since the last test
        // The frame above already wrote lines of its own, such as "input begin" and "contexts
        // update", which would otherwise head the log of the test.
        Log().clear();
    }

    // The callbacks hold references to locals of the test body, which has ended by now. They are
    // all dropped before Frame() runs, because that frame would call them again.
    void TearDown() override
    {
        ProbeScene<1>::onUpdate = nullptr;
        ProbeScene<2>::onUpdate = nullptr;
        input->endFrameDetail = nullptr;
        // This also removes the empty hook of AHookWithoutATargetEndsTheFrame, which would throw
        // out of the Frame() below at the next event.
        engine->eventHooks.clear();
        engine->beforeSceneUpdate = nullptr;
        engine->afterSceneActions = nullptr;
        // The frame that follows gives the scene queue a run, so the stack is back to NoScene
        // before another test pushes its probe scene.
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        // StepsRunInFrameOrder counts all voices, so none may be left playing from an earlier
        // test.
        KSound::StopAll();
    }

    bool Frame() { return engine->Update(); }

    // Makes the probe scene the top of the stack.
    template <int N> void PushProbeScene()
    {
        // PushScene only files a request; the scene exists once the frame has run the scene queue.
        // The assertion is fatal, but it returns from this helper alone, so a calling test carries
        // on after a failure. The final clear drops the "construct scene N" line.
        SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ProbeScene<N>>());
        Frame();
        ASSERT_EQ(engine->sceneManager.GetTopScene()->GetSceneId(), SceneId::Of<ProbeScene<N>>());
        Log().clear();
    }

    Engine* engine = nullptr;
    RecordingInputManager* input = nullptr;
};

// Turns an entity's state into log text. A destroyed entity stays valid until the engine flushes
// it, so the place where the text changes from "alive" to "gone" shows where in the frame that
// flush happens.
std::string Alive(const X::Space& space, X::Entity entity)
{
    return space.IsValid(entity) ? "entity alive" : "entity gone";
}

// Reads a single frame as fourteen log lines. The post-update queue runs twice, at the start and
// at the end. State read inside the probes places the steps that have no probe: physics and audio
// fall between the scene update and the scene queue, and the entity flush falls between "input
// end" and the last post-update run.
TEST_F(EngineFrameTest, StepsRunInFrameOrder)
{
    PushProbeScene<1>();
    X::Entity doomed;
    // The lambda captures doomed by reference, because the loop below stores a new entity in it
    // before each frame.
    ScopedQueueProbe postUpdate(Engine::kPostUpdateQueue, "post-update", [&] { return Alive(engine->space, doomed); });
    // A body of the top scene's world moves between the scene update and the
    // scene queue; one in its UI space stands still.
    IScene* top = engine->sceneManager.GetTopScene();
    const X::Entity body = top->world.CreateEntity();
    top->world.AddComponent<CTransform>(body);
    top->world.AddComponent<CPhysics>(body, glm::vec2(100.0f, 0.0f));
    // This body gets the same physics values as the one in the world, so the space it lives in is
    // the only difference between them.
    const X::Entity still = top->ui.CreateEntity();
    top->ui.AddComponent<CTransform>(still);
    top->ui.AddComponent<CPhysics>(still, glm::vec2(100.0f, 0.0f));
    // The scene's update stores the body's x here and the scene queue probe compares against it.
    // Movement in an earlier frame therefore does not count, only movement between those two
    // steps.
    float bodyAtUpdate = 0.0f;
    const auto bodyX = [top, body] { return top->world.GetComponent<CTransform>(body).GetPosition().x; };
    ScopedQueueProbe sceneQueue(SceneManager::kActionQueue, "scene queue",
                                [&]
                                {
                                    const bool moved = bodyX() > bodyAtUpdate;
                                    const bool uiStill =
                                        top->ui.GetComponent<CTransform>(still).GetPosition().x == 0.0f;
                                    // The scene update has just logged "voices 1". A count of 0
                                    // here shows that audio was updated in between and ended the
                                    // silent voice.
                                    return "voices " + std::to_string(KSound::GetVoices().size()) +
                                           (moved ? " body moved" : " body still") +
                                           (uiStill ? " ui still" : " ui moved");
                                });
    input->endFrameDetail = [&] { return Alive(engine->space, doomed); };
    const Delegate::EventHandle onFrame = engine->onFrame.Subscribe([](void*) { Write("onFrame"); });
    // The game's two hooks: the first sees the frame's step before the scene.
    engine->beforeSceneUpdate = [this](float dt)
    { Write(dt == engine->deltaTime && dt > 0.0f ? "before scene, step given" : "before scene, wrong step"); };
    engine->afterSceneActions = [] { Write("after scene queue"); };
    engine->eventHooks.push_back(
        [](SDL_Event* event)
        {
            // SDL may queue events of its own, so only the pushed user event is logged. Returning
            // false passes each event on.
            if (event->type == SDL_USEREVENT)
                Write("event");
            return false;
        });
    // The scene starts a sound that makes no noise; audio's update ends it.
    ProbeScene<1>::onUpdate = [&](float)
    {
        bodyAtUpdate = bodyX();
        // Each frame posts a sound and the same frame ends it, so the count after posting is 1
        // however many frames the loop needs.
        Audio::PostEvent(kSilentEvent);
        Write("voices " + std::to_string(KSound::GetVoices().size()));
    };

    // Watcher calls come due one to two seconds after they are queued; run
    // frames until the frame that dispatches it, and read that frame.
    auto dispatched = std::make_shared<bool>(false);
    // The flag is shared, not a captured local: if the deadline passes first, the test returns
    // while the watcher may still hold this callback, which would then write to a dead variable.
    DirectoryWatcher::Get().Enqueue(
        [dispatched]
        {
            Write("watcher dispatch");
            *dispatched = true;
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!*dispatched && std::chrono::steady_clock::now() < deadline)
    {
        // It is not known beforehand which frame will dispatch the watcher call, so each pass sets
        // up the full scenario: an empty log, a freshly destroyed entity and one user event. When
        // the loop ends, the log holds the dispatching frame alone.
        Log().clear();
        doomed = engine->space.CreateEntity();
        engine->space.DestroyEntity(doomed);
        SDL_Event user{};
        user.type = SDL_USEREVENT;
        SDL_PushEvent(&user);
        ASSERT_TRUE(Frame());
        // The pause also lets the clock advance, which the "dt > 0" check in the hook relies on.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(*dispatched);
    EXPECT_THAT(Log(),
                ElementsAre("post-update entity alive", "input begin", "event", "onFrame", "input update",
                            "before scene, step given", "update scene 1", "voices 1",
                            "scene queue voices 0 body moved ui still", "after scene queue", "contexts update",
                            "watcher dispatch", "input end entity alive", "post-update entity gone"));
    // TearDown does not touch onFrame, so a listener left here would write "onFrame" into the logs
    // of later tests.
    engine->onFrame.Unsubscribe(onFrame);
}

// The scene asks for the push in the middle of its own update. The new scene is built only when
// the scene queue runs, and it gets its first update in the next frame, where scene 1 beneath it
// is no longer updated.
TEST_F(EngineFrameTest, APushDuringTheSceneUpdateTakesEffectAtTheSceneQueue)
{
    PushProbeScene<1>();
    // The probe joins the queue before the push is requested, so its line comes ahead of the
    // construction.
    ScopedQueueProbe sceneQueue(SceneManager::kActionQueue, "scene queue");
    const Delegate::EventHandle pushed =
        engine->sceneManager.onScenePushed.Subscribe([](void*, IScene*) { Write("pushed"); });
    // The request goes through the scene's own event, as scenes make it.
    ProbeScene<1>::onUpdate = [this](float)
    { engine->sceneManager.GetTopScene()->onPushScene.Invoke(SceneId::Of<ProbeScene<2>>()); };

    // LogLines compares the start of a line: "update" picks "update scene 1" but not "input
    // update" or "contexts update", which is why "contexts" is listed separately.
    const std::initializer_list<std::string_view> steps = {"update", "scene queue", "construct", "pushed", "contexts"};
    ASSERT_TRUE(Frame());
    EXPECT_THAT(LogLines(steps),
                ElementsAre("update scene 1", "scene queue", "construct scene 2", "pushed", "contexts update"));
    ProbeScene<1>::onUpdate = nullptr;

    Log().clear();
    ASSERT_TRUE(Frame());
    EXPECT_THAT(LogLines(steps), ElementsAre("update scene 2", "scene queue", "contexts update"));
    engine->sceneManager.onScenePushed.Unsubscribe(pushed);
}

TEST_F(EngineFrameTest, TimeStepIsCappedAfterAPauseAndSeenByTheQueues)
{
    PushProbeScene<1>();
    // No frame can produce a negative step, so -1 left in place would show that the scene was
    // never updated.
    float sceneStep = -1.0f;
    ProbeScene<1>::onUpdate = [&](float dt)
    {
        sceneStep = dt;
        Write("scene sees " + std::to_string(dt == Engine::GetDeltaTime() && dt == FrameTime::GetDeltaTime()));
    };
    // std::to_string turns the comparison into "1" or "0". The queue runs at both ends of a frame,
    // so each frame logs two such lines.
    ScopedQueueProbe postUpdate(Engine::kPostUpdateQueue, "post-update",
                                [] { return std::to_string(FrameTime::GetDeltaTime() == Engine::kMaxDeltaTime); });

    // 100 ms is about three times the cap of 1/30 s (33.3 ms), so the step is capped whatever the
    // scheduler adds.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(sceneStep, Engine::kMaxDeltaTime);
    EXPECT_EQ(engine->deltaTime, Engine::kMaxDeltaTime);

    // The next frame's first queue run still sees the capped step of the
    // frame before; the scene sees its own.
    Log().clear();
    ASSERT_TRUE(Frame());
    EXPECT_GE(sceneStep, 0.0f);
    // The front line comes from the queue run that opens the frame, before the new step is set, so
    // it still compares equal to the cap.
    EXPECT_EQ(LogLines({"post-update", "scene sees"}).front(), "post-update 1");
    EXPECT_THAT(LogLines({"scene sees"}), ElementsAre("scene sees 1"));
}

// By the clock, the 100 ms pause would give the capped 1/30 s. Getting exactly 1/60 s shows that
// the fixed value replaces the measured one.
TEST_F(EngineFrameTest, AFixedTimeStepHoldsWhateverTheClockSays)
{
    PushProbeScene<1>();
    float sceneStep = -1.0f;
    ProbeScene<1>::onUpdate = [&](float dt) { sceneStep = dt; };
    engine->fixedDeltaTime = 1.0f / 60.0f;
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // a slow frame
    const bool framed = Frame();
    // The reset comes before the assertion because a failed ASSERT_TRUE returns at once, and
    // TearDown does not restore this field. Otherwise the fixed step would leak into later tests.
    engine->fixedDeltaTime = 0.0f;
    ASSERT_TRUE(framed);
    EXPECT_EQ(sceneStep, 1.0f / 60.0f);
    EXPECT_EQ(engine->deltaTime, 1.0f / 60.0f);
}

// Events of the focus table, one list per frame, and what follows each frame.
struct FocusCase
{
    // It becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    float volumeBefore;
    // The three vectors run in parallel and must have equal lengths: the test loops over frames
    // and indexes the other two without a check.
    std::vector<std::vector<SDL_WindowEventID>> frames;
    std::vector<float> volumeAfter; // the master volume after each frame
    std::vector<int> lossesAfter;   // onFocusLost invocations so far
};

void PrintTo(const FocusCase& test, std::ostream* out)
{
    *out << test.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class EngineFocusTest : public EngineFrameTest, public testing::WithParamInterface<FocusCase>
{
};

TEST_P(EngineFocusTest, MutesOncePerLossAndRestoresTheStoredVolume)
{
    const FocusCase& test = GetParam();
    KSound::SetGlobalParameter(Audio::kMasterVolumeParameter, test.volumeBefore);
    int losses = 0;
    const Delegate::EventHandle handle = engine->onFocusLost.Subscribe([&](void*) { ++losses; });

    for (size_t frame = 0; frame < test.frames.size(); ++frame)
    {
        // The events of one list are all queued before the frame runs, so the engine meets them in
        // a single pass.
        for (SDL_WindowEventID id : test.frames[frame])
            PushWindowEvent(*engine, id);
        ASSERT_TRUE(Frame());
        EXPECT_EQ(Audio::GetRTPC(Audio::kMasterVolumeParameter), test.volumeAfter[frame]) << "after frame " << frame;
        EXPECT_EQ(losses, test.lossesAfter[frame]) << "after frame " << frame;
    }
    engine->onFocusLost.Unsubscribe(handle);
}

// In OneLossSpreadOverFrames the window is minimised while already muted. Were the volume stored
// again at that point, 0 would overwrite 64 and the restore would stay silent. The first of the
// two returning events brings the volume back and the second changes nothing. In the last case
// 37.9 returns as 37, its fraction dropped.
INSTANTIATE_TEST_SUITE_P(Focus, EngineFocusTest,
                         testing::Values(FocusCase{"MinimisedAndUnfocusedTogether",
                                                   64.0f,
                                                   {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST},
                                                    {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}},
                                                   {0.0f, 64.0f},
                                                   {1, 1}},
                                         FocusCase{"OneLossSpreadOverFrames",
                                                   64.0f,
                                                   {{SDL_WINDOWEVENT_FOCUS_LOST},
                                                    {SDL_WINDOWEVENT_MINIMIZED},
                                                    {SDL_WINDOWEVENT_RESTORED},
                                                    {SDL_WINDOWEVENT_FOCUS_GAINED}},
                                                   {0.0f, 0.0f, 64.0f, 64.0f},
                                                   {1, 1, 1, 1}},
                                         FocusCase{"EachLossAfterARestoreCounts",
                                                   80.0f,
                                                   {{SDL_WINDOWEVENT_FOCUS_LOST},
                                                    {SDL_WINDOWEVENT_FOCUS_GAINED},
                                                    {SDL_WINDOWEVENT_MINIMIZED},
                                                    {SDL_WINDOWEVENT_RESTORED}},
                                                   {0.0f, 80.0f, 0.0f, 80.0f},
                                                   {1, 1, 2, 2}},
                                         FocusCase{"AFractionalVolumeComesBackWhole",
                                                   37.9f,
                                                   {{SDL_WINDOWEVENT_FOCUS_LOST}, {SDL_WINDOWEVENT_FOCUS_GAINED}},
                                                   {0.0f, 37.0f},
                                                   {1, 1}}),
                         [](const testing::TestParamInfo<FocusCase>& info) { return info.param.name; });

TEST_F(EngineFrameTest, ResizeEventsSetTheWindowedSize)
{
    hv::Window& window = *engine->window;
    // Only the event is faked; the SDL window itself keeps its size. The 800 by 450 seen further
    // down therefore comes from the event's data.
    PushWindowEvent(*engine, SDL_WINDOWEVENT_RESIZED, 800, 450);
    ASSERT_TRUE(Frame());
    // Full screen keeps its windowed size.
    EXPECT_EQ(window.GetWindowedSize(), (hv::WindowSize{640, 360}));

    window.ToggleFullscreen();
    PushWindowEvent(*engine, SDL_WINDOWEVENT_RESIZED, 800, 450);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(window.GetSize(), (hv::WindowSize{800, 450}));
    // The size is put back while the window is still windowed, then full screen is switched on
    // again, so later tests find the state this one started from.
    window.SetSize(640, 360);
    window.ToggleFullscreen();
}

// Hooks run in the order they were added, and the first to return true ends the event's journey.
// The first hook here sees both events, the second consumes them, and neither the third nor the
// engine may see them: the volume stays at 90 and quit stays false.
TEST_F(EngineFrameTest, AConsumingHookKeepsTheEventFromTheEngine)
{
    KSound::SetGlobalParameter(Audio::kMasterVolumeParameter, 90.0f);
    int losses = 0;
    const Delegate::EventHandle handle = engine->onFocusLost.Subscribe([&](void*) { ++losses; });
    std::vector<uint32_t> offered;
    engine->eventHooks.push_back(
        [&](SDL_Event* event)
        {
            offered.push_back(event->type);
            return false;
        });
    engine->eventHooks.push_back([](SDL_Event* event)
                                 { return event->type == SDL_QUIT || event->type == SDL_WINDOWEVENT; });
    engine->eventHooks.push_back(
        [](SDL_Event*)
        {
            ADD_FAILURE() << "a consumed event went on to a later hook";
            return false;
        });

    PushWindowEvent(*engine, SDL_WINDOWEVENT_FOCUS_LOST);
    PushQuit();
    EXPECT_TRUE(Frame());
    EXPECT_THAT(offered, ElementsAre(SDL_WINDOWEVENT, SDL_QUIT));
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(Audio::GetRTPC(Audio::kMasterVolumeParameter), 90.0f);
    EXPECT_FALSE(engine->quit);
    engine->onFocusLost.Unsubscribe(handle);
}

TEST_F(EngineFrameTest, AHookWithoutATargetEndsTheFrame)
{
    // A null pointer makes an empty std::function, which throws std::bad_function_call when
    // called.
    engine->eventHooks.push_back(nullptr);
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    // Hooks are called per event, so without one in the queue the empty hook might never be
    // reached.
    SDL_PushEvent(&user);
    ScopedQueueProbe sceneQueue(SceneManager::kActionQueue, "scene queue");
    EXPECT_THROW(Frame(), std::bad_function_call);
    // The exception leaves Update() before the scene queue, so the rest of the frame is skipped.
    EXPECT_TRUE(LogLines({"scene queue"}).empty());
}
} // namespace
