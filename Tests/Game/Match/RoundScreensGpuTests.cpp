// The screens around a round through the real frame: the player select and
// its panels, the controls and the score tally, on one game per test program
// started as the program starts it (a copy of the asset tree, its own save
// folder, lavapipe with validation on). Keys come from a FakeInputStateSource
// behind the engine's input manager and SDL key events, pads from SDL virtual
// controllers. The front end and the editor are not in these libraries, so
// stand-in scenes take their registered names where a test needs them.
//
// Frames run at the arena tests' set step (ArenaTestGame.h).

#include "ArenaTestGame.h"

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/KSound.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/InputMapper.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Game/Levels/LevelData.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/ControlsScene.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/PauseScene.h"
#include "Game/Match/PlayerPalette.h"
#include "Game/Match/PlayerSelectScene.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/UIPlayerSelect.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/Support/GoldenImage.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIPlayerPortrait.h"
#include "Game/UI/UIPrompt.h"
#include "Support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using ArenaTest::Actions;
using ArenaTest::kStep;

class StandInModeSelect : public Scene<StandInModeSelect>
{
};
class StandInLevelEditor : public Scene<StandInLevelEditor>
{
};

// Holds the one running game and the hooks the tests drive it by. The temporary folder is declared
// before the game, so it is removed after the game object is destroyed.
struct SharedGame
{
    SharedGame()
    {
        ProgramProbe::CopyAssetTree(TestSupport::SourceDir(), root.Path());
        // Relative paths now resolve inside the copy, so what a test writes there does not touch
        // the source tree.
        std::filesystem::current_path(root.Path());
        // The environment has to be in place before Game::Startup, or the start would read the old
        // values and could use the real save folder.
        setenv("XDG_DATA_HOME", (root / "UserData").c_str(), 1);
        // Test programs may share one X display, so this window is not always
        // the focused one; the pads must be heard all the same.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        Game::Startup(game);
        auto source = std::make_unique<FakeInputStateSource>();
        // The raw pointer is taken before the source is moved into the input manager. It stays
        // usable for as long as that manager lives.
        keys = source.get();
        Input::InputManager* previous = Input::InputManager::Get();
        // The replacement is installed before the old manager is shut down and deleted, so
        // InputManager::Get never hands out a destroyed one.
        Input::InputManager::Set(new Input::WindowsInputManager(std::move(source)));
        previous->Shutdown();
        delete previous;
        grabber = game.engine->AddRenderingContext(new SceneCapture::FrameGrabber(*game.engine));
    }

    TestSupport::TempDir root{"korvane-round-screens"};
    Game game;
    FakeInputStateSource* keys = nullptr;
    SceneCapture::FrameGrabber* grabber = nullptr;
};

// Stays null until a test first calls Shared. The shutdown looks at this pointer instead of
// calling Shared, which would start a game just to stop it.
SharedGame* sharedGame = nullptr;

SharedGame& Shared()
{
    // A function-local static starts the game on first use, inside a running test, instead of
    // during static initialisation.
    static SharedGame shared;
    sharedGame = &shared;
    return shared;
}

// Shuts the game down after the last test but before static objects are destroyed, while the
// SharedGame it refers to is still alive.
class SharedGameShutdown : public testing::Environment
{
  public:
    void TearDown() override
    {
        if (sharedGame != nullptr)
            Game::Shutdown(sharedGame->game);
    }
};
// Registering from a static initialiser puts the environment in place before the tests run.
// GoogleTest takes ownership of it, so it must not be deleted here.
const testing::Environment* const kShutdown = testing::AddGlobalTestEnvironment(new SharedGameShutdown);

// Fills the held states of an input, where Actions fills one-shot actions. A state lasts for the
// frame it is handed in, so a test that holds a button has to send this again before each frame.
Input::MappedInput States(std::initializer_list<const char*> names)
{
    Input::MappedInput input;
    for (const char* name : names)
        input.states.insert(Input::MappedName(name));
    return input;
}

// Every test here shares one game, so the fixture's work is to leave no scene, mode, pad or flag
// behind. Tests talk to scenes either through HandleInput with made-up device numbers or through
// virtual pads that pass the whole input path.
class RoundScreensTest : public ArenaTest::SteppedGameTest
{
  protected:
    void SetUp() override
    {
        engine = Shared().game.engine;
        keys = Shared().keys;
        Frame();
        Frame();
        // Cleared after the two settling frames, so sounds they log are not counted by the test.
        KSound::ClearActivityLog();
    }

    // The order matters. The scene swap takes effect in a following frame, and a popped player
    // select still hands its panels to the mode, so the mode is destroyed only once those frames
    // have run.
    void TearDown() override
    {
        pads.clear();
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        Frame();
        engine->gameModeHolder->DestroyCurrentMode();
        Frame();
        engine->sceneManager.RegisterScene(SceneId::Of<StandInModeSelect>(), {"Stand-in mode select", nullptr});
        engine->sceneManager.RegisterScene(SceneId::Of<StandInLevelEditor>(), {"Stand-in editor", nullptr});
        // The level data belongs to the shared engine, so a test play left on would send the next
        // test's back-out to the editor.
        if (engine->levelData)
            engine->levelData->testPlay = false;
        Audio::startMenuMusicFlag = false;
        KSound::ClearActivityLog();
    }

    // A Classic match, on its player select once the enter slide is over.
    PlayerSelectScene* StartMatch()
    {
        // Returns null when no mode could be made, or when the player select is not on top after
        // four frames; callers assert on the result before using it.
        if (CreateGameMode(0) == nullptr)
            return nullptr;
        for (int i = 0; i < 4 && Top<PlayerSelectScene>() == nullptr; ++i)
            Frame();
        mode = dynamic_cast<KorvaneGameMode*>(engine->gameModeHolder->GetCurrentMode());
        // At about a sixtieth of a second per frame this is some 0.23 s, a little more than the
        // slide takes.
        Frames(14);
        return Top<PlayerSelectScene>();
    }

    // The pads are held by pointer, so the returned reference stays good when a later Plug makes
    // the vector grow. Two frames pass because a new pad is announced to the scenes later than it
    // is listed.
    VirtualController& Plug()
    {
        pads.push_back(std::make_unique<VirtualController>());
        Frame();
        Frame();
        return *pads.back();
    }
    // Scenes know a pad by its controller slot, not by SDL's instance id, so panel and score
    // lookups go through this. The cast relies on SharedGame having installed a
    // WindowsInputManager.
    int32_t Slot(const VirtualController& pad) const
    {
        return static_cast<Input::WindowsInputManager*>(Input::InputManager::Get())->FindControllerSlot(pad.InstanceId());
    }
    // Down and up get a frame each. Set and cleared within one frame, the button would look as if
    // it had never moved.
    void Press(VirtualController& pad, SDL_GameControllerButton button)
    {
        pad.SetButton(button, true);
        Frame();
        pad.SetButton(button, false);
        Frame();
    }
    // Keys reach the game by two routes, the polled key array and SDL's event queue, so both are
    // given the same change before each frame. SDL_PushEvent returns 1 when the event was queued
    // and 0 when a filter dropped it.
    void PressKey(SDL_Scancode scancode)
    {
        for (bool down : {true, false})
        {
            keys->keys[scancode] = down;
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = scancode;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            Frame();
        }
    }

    // Counts posts of one event since the log was last cleared. The kind is checked as well, since
    // a stop of the same event carries the same id.
    static size_t CountPosted(uint32_t event)
    {
        size_t n = 0;
        for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
            n += record.kind == KSound::Activity::PostEvent && record.id == event ? 1 : 0;
        return n;
    }

    FakeInputStateSource* keys = nullptr;
    KorvaneGameMode* mode = nullptr;
    std::vector<std::unique_ptr<VirtualController>> pads;
};

// ---------------------------------------------------------------- player select

TEST_F(RoundScreensTest, TheCountdownRunsOnlyWhenEveryoneJoinedIsReadyTwoOrMoreInDistinctFirstColours)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    // One joined player in a case. The second colour is there to show that a clash in it does not
    // matter.
    struct Panel
    {
        bool ready;
        int firstColour;
        int secondColour;
    };
    struct Case
    {
        const char* name;
        std::vector<Panel> panels;
        bool countdown;
        bool warning;
    };
    // Both flags are false while somebody is still choosing. In the last case the first colours
    // are 4, 5 and 4: the first and third players clash though they are not neighbours, so the
    // warning takes the countdown's place.
    const std::vector<Case> cases = {
        {"one ready alone", {{true, 0, 1}}, false, false},
        {"two ready, distinct", {{true, 0, 5}, {true, 7, 5}}, true, false},
        {"two ready, one first colour", {{true, 3, 1}, {true, 3, 2}}, false, true},
        {"two joined, one ready", {{true, 0, 1}, {false, 7, 1}}, false, false},
        {"three ready, only later colours shared", {{true, 0, 9}, {true, 1, 9}, {true, 2, 9}}, true, false},
        {"three ready, the last repeats the first", {{true, 4, 0}, {true, 5, 0}, {true, 4, 1}}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Frees the panels of the case before. All four numbers are disconnected whether or not
        // they were in use, so a case with three players leaves nothing for one with two.
        for (int32_t device = 100; device < 104; ++device)
            select->OnDeviceDisconnected(device);
        Frame();
        int32_t device = 100;
        for (const Panel& p : c.panels)
        {
            // The device numbers belong to no real pad; the scene needs them just to tell the
            // players apart. After the reset above, device 100 is the first player of each case.
            select->AssignDeviceToFreePanel(device);
            UIPlayerSelect* panel = select->FindPanel(device++);
            ASSERT_NE(panel, nullptr);
            panel->SetColour(0, p.firstColour, true);
            panel->SetColour(1, p.secondColour, true);
            if (p.ready)
                panel->SetState(UIPlayerSelect::kReady);
        }
        Frame();
        EXPECT_EQ(select->IsCountdownRunning(), c.countdown);
        EXPECT_EQ(select->IsWarningShown(), c.warning);
        // The flag and the text's visibility are checked separately, since a warning could be set
        // and still not be drawn.
        EXPECT_EQ(engine->sceneManager.GetTopScene()->world.GetComponent<CRender>(select->GetWarning()).visible,
                  c.warning);
    }

    // The warning goes when one of them un-readies; a new colour and ready again count down.
    select->FindPanel(102)->SetState(UIPlayerSelect::kJoined);
    // The last case is still standing here, with first colours 4, 5 and 4. Colour 11 for the third
    // player then makes them distinct.
    Frame();
    EXPECT_FALSE(select->IsWarningShown());
    select->FindPanel(102)->SetColour(0, 11, true);
    select->FindPanel(102)->SetState(UIPlayerSelect::kReady);
    Frame();
    EXPECT_TRUE(select->IsCountdownRunning());
    Frames(30);
    // Half a second in, t squared is about 0.25, so the bound is 0.2; the further 35 frames bring
    // the count past one second, when the scene starts to leave.
    EXPECT_GT(select->world.GetComponent<CUniformsForward>(select->GetBackground()).flashColour.w, 0.2f)
        << "the background's effect value rises as t squared";
    Frames(35);
    EXPECT_TRUE(select->IsLeaving());
    EXPECT_FALSE(select->IsGoingBack());
}

TEST_F(RoundScreensTest, F1StartsTheMatchWithOneReadyPlayer)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    select->AssignDeviceToFreePanel(100);
    select->FindPanel(100)->SetState(UIPlayerSelect::kReady);
    // One and a half seconds, well past the length of a countdown, so a countdown started by
    // mistake would have ended by now.
    Frames(90);
    EXPECT_FALSE(select->IsLeaving()) << "one ready player never counts down";
    PressKey(SDL_SCANCODE_F1);
    EXPECT_TRUE(select->IsLeaving());
    Frames(15);
    ASSERT_NE(Top<ControlsScene>(), nullptr) << "forwards to the controls";
    ASSERT_EQ(mode->players.size(), 1u);
    EXPECT_EQ(mode->players[0].id, 100);
    // A lone player gets the target 0, where two players get 5 in the texture test below.
    EXPECT_EQ(mode->targetScore, 0u);
}

// The hold grows by the frame time while Back is held and shrinks by twice that when it is not.
// The bar shows what is left, one minus the hold.
TEST_F(RoundScreensTest, HoldingBackLeavesJustAfterASecondAndTheBarDrainsTwiceAsFast)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    // Device 77 has joined no panel, so its Back counts towards leaving the scene instead of going
    // to a panel.
    const Input::MappedInput held = States({"STATE_Back"});
    CUniformsForward& bar = select->world.GetComponent<CUniformsForward>(select->GetBar());
    EXPECT_FLOAT_EQ(bar.fill, 1.0f);
    for (int i = 0; i < 30; ++i)
    {
        select->HandleInput(77, held);
        Frame();
    }
    EXPECT_NEAR(select->GetBackHold(), 0.5f, 0.02f);
    EXPECT_NEAR(bar.fill, 0.5f, 0.02f);
    Frames(6); // released for 0.1 s: 0.2 s of hold gone
    EXPECT_NEAR(select->GetBackHold(), 0.3f, 0.02f);
    // Twenty frames would drain about 0.67 s and only 0.3 s is left, so this also checks that the
    // hold stops at zero.
    Frames(20);
    EXPECT_FLOAT_EQ(select->GetBackHold(), 0.0f);

    // 58 frames make about 0.97 s, just short of the limit. The next loop allows four more, about
    // 1.03 s in all, so the exit has to start in that narrow gap.
    for (int i = 0; i < 58; ++i)
    {
        select->HandleInput(77, held);
        Frame();
    }
    EXPECT_FALSE(select->IsLeaving());
    for (int i = 0; i < 4 && !select->IsLeaving(); ++i)
    {
        select->HandleInput(77, held);
        Frame();
    }
    EXPECT_TRUE(select->IsLeaving());
    EXPECT_TRUE(select->IsGoingBack());

    // The back-out goes on to the scene registered as the game-mode select.
    Frames(20);
    IScene* top = engine->sceneManager.GetTopScene();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetSceneId(), engine->sceneManager.FindSceneByName("GameMode Select Scene"));
}

TEST_F(RoundScreensTest, HoldingBOnAPadThatHasNotJoinedBacksOutWhileAJoinedPadsBBelongsToItsPanel)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    VirtualController& joined = Plug();
    VirtualController& watcher = Plug();
    Press(joined, SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(select->FindPanel(Slot(joined)), nullptr);

    // The joined player's B is its panel's Back: it leaves the panel.
    joined.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    // Half a second is long enough for the panel to be left and too short for the scene to go.
    // What the pad feeds into the hold once its panel is gone is at most 0.5 s, which drains in
    // about 15 frames.
    Frames(30);
    EXPECT_EQ(select->FindPanel(Slot(joined)), nullptr);
    joined.SetButton(SDL_CONTROLLER_BUTTON_B, false);
    Frames(30); // the hold that pad's B then fed drains away
    EXPECT_FLOAT_EQ(select->GetBackHold(), 0.0f);

    watcher.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    // 45 frames are about 0.75 s, so the hold is past half and the scene still stays. The loop
    // after it gives up after 30 more frames, so a hold that never completes fails the test
    // instead of hanging it.
    Frames(45);
    EXPECT_FALSE(select->IsLeaving());
    EXPECT_GT(select->GetBackHold(), 0.5f);
    for (int i = 0; i < 30 && !select->IsLeaving(); ++i)
        Frame();
    watcher.SetButton(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_TRUE(select->IsLeaving());
    EXPECT_TRUE(select->IsGoingBack());
}

TEST_F(RoundScreensTest, BackingOutGoesToTheModeSelectOrDuringATestPlayToTheEditorByName)
{
    engine->sceneManager.RegisterScene(SceneId::Of<StandInModeSelect>(),
                                       {PlayerSelectScene::kModeSelectScene, &Scene<StandInModeSelect>::Create});
    engine->sceneManager.RegisterScene(SceneId::Of<StandInLevelEditor>(),
                                       {PlayerSelectScene::kLevelEditorScene, &Scene<StandInLevelEditor>::Create});
    // Holds Back until the exit begins, giving up after about 1.5 s, then runs 16 more frames so
    // the exit slide can end and the scenes can be swapped.
    const auto holdBack = [this](PlayerSelectScene* select)
    {
        for (int i = 0; i < 90 && !select->IsLeaving(); ++i)
        {
            select->HandleInput(77, States({"STATE_Back"}));
            Frame();
        }
        Frames(16);
    };
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    holdBack(select);
    EXPECT_NE(Top<StandInModeSelect>(), nullptr);
    EXPECT_EQ(engine->sceneManager.GetStack().size(), 1u) << "all scenes replaced";

    // Set before the new match starts and read when it is backed out of. The select is fetched
    // again because the earlier scene was replaced.
    engine->levelData->testPlay = true;
    select = StartMatch();
    ASSERT_NE(select, nullptr);
    holdBack(select);
    EXPECT_NE(Top<StandInLevelEditor>(), nullptr);
    EXPECT_FALSE(engine->levelData->testPlay) << "the test play has ended";
}

TEST_F(RoundScreensTest, DevicesJoinInSlotOrderAFifthIsRefusedAndAnUnpluggedPadFreesItsPanel)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    // Three made-up devices fill panels 0 to 2, so the real pad has to land in panel 3 and the
    // next device finds nothing free.
    for (int32_t device : {41, 42, 43})
        select->HandleInput(device, Actions({"ACTION_Accept"}));
    VirtualController& pad = Plug();
    const int32_t padId = Slot(pad);
    ASSERT_GE(padId, 0);
    Press(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(select->FindPanel(padId), nullptr)
        << "pad " << padId << "; panel devices " << select->GetPanels()[0]->GetDevice() << " "
        << select->GetPanels()[1]->GetDevice() << " " << select->GetPanels()[2]->GetDevice() << " "
        << select->GetPanels()[3]->GetDevice();
    EXPECT_EQ(select->FindPanel(padId)->GetSlot(), 3);
    select->HandleInput(44, Actions({"ACTION_Accept"}));
    EXPECT_EQ(select->FindPanel(44), nullptr) << "four panels, four players";
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(select->GetPanels()[static_cast<size_t>(slot)]->GetDevice(), 41 + slot);

    // Back on READY leaves: the panel is free for the next device to accept.
    select->HandleInput(42, Actions({"ACTION_Back"}));
    EXPECT_EQ(select->GetPanels()[1]->GetState(), UIPlayerSelect::kFree);
    EXPECT_EQ(select->FindPanel(42), nullptr);
    // Device 44, refused a moment ago, now takes panel 1. The gap is filled, and the players in
    // panels 2 and 3 are not moved.
    select->HandleInput(44, Actions({"ACTION_Accept"}));
    EXPECT_EQ(select->FindPanel(44)->GetSlot(), 1);

    // The removal arrives as an SDL event, so it takes frames to reach the scene. Devices 41, 44
    // and 43 remain, hence three joined.
    pad.Detach();
    Frame();
    Frame();
    EXPECT_EQ(select->GetPanels()[3]->GetState(), UIPlayerSelect::kFree);
    EXPECT_EQ(select->GetJoinedCount(), 3u);
}

TEST_F(RoundScreensTest, APadPluggedAsTheSceneIsPushedKeepsItsContextsAsTheyWereOnceTheSceneIsGone)
{
    ASSERT_NE(CreateGameMode(0), nullptr);
    // The pad arrives in the frame the holder pushes the player select: it is
    // listed at once but announced in a later frame.
    pads.push_back(std::make_unique<VirtualController>());
    Frame();
    Frames(3);
    ASSERT_NE(Top<PlayerSelectScene>(), nullptr);
    const int32_t padId = Slot(*pads.back());
    ASSERT_GE(padId, 0);
    Input::InputMapper* mapper = Input::InputManager::Get()->FindDevice(padId);
    ASSERT_NE(mapper, nullptr);
    // A new device stands on its default context; the scene's goes above it once.
    const auto uiContexts = [&]
    {
        size_t n = 0;
        for (const Input::InputContext* context : Input::InputManager::Get()->FindDevice(padId)->GetContextStack())
            n += context->GetName().ends_with("UIContext.ctx") ? 1 : 0;
        return n;
    };
    // The stack without the scene's own context, which is the size it must return to when the
    // scene is popped.
    const size_t below = mapper->GetContextStack().size() - 1;
    // The pad could be met twice, once in the list when the scene is pushed and once when it is
    // announced. Two contexts here would leave one behind after the scene had removed its own.
    EXPECT_EQ(uiContexts(), 1u);
    EXPECT_TRUE(mapper->GetContextStack().back()->GetName().ends_with("UIContext.ctx"));

    SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
    Frame();
    Frame();
    EXPECT_EQ(uiContexts(), 0u);
    EXPECT_EQ(Input::InputManager::Get()->FindDevice(padId)->GetContextStack().size(), below);
}

// Once the exit runs, the set of players is settled: a late Accept must not add one, and a late
// Back must not take a ready player out.
TEST_F(RoundScreensTest, InputAfterTheExitHasStartedChangesNothing)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    select->AssignDeviceToFreePanel(100);
    select->AssignDeviceToFreePanel(101);
    select->FindPanel(100)->SetState(UIPlayerSelect::kReady);
    select->FindPanel(101)->SetState(UIPlayerSelect::kReady);
    // Just over one second, so the countdown has ended but the exit slide has not, and the scene
    // is still there to receive input.
    Frames(62);
    ASSERT_TRUE(select->IsLeaving());
    select->HandleInput(102, Actions({"ACTION_Accept"}));
    select->HandleInput(100, Actions({"ACTION_Back"}));
    EXPECT_EQ(select->FindPanel(102), nullptr);
    EXPECT_EQ(select->FindPanel(100)->GetState(), UIPlayerSelect::kReady);
}

// ---------------------------------------------------------------- panel

TEST_F(RoundScreensTest, TheColourGridIsLinkedAsAHoneycomb)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    const UIPlayerSelect& panel = *select->GetPanels()[0];
    const std::vector<X::Entity>& hexes = panel.GetHexes();
    ASSERT_EQ(hexes.size(), 16u);
    // Stands for a missing link. The hexes lie in rows of five, six and five: 0 to 4, 5 to 10 and
    // 11 to 15. The links do not all lead back: 10 goes up to 4, but 4 goes down to 9. The ends of
    // the short rows step sideways into the long one, as 4 does to 10.
    constexpr int kNone = -1;
    // up, down, left, right
    const int links[16][4] = {
        {kNone, 5, 5, 1},  {kNone, 6, 0, 2},  {kNone, 7, 1, 3},  {kNone, 8, 2, 4},  {kNone, 9, 3, 10},
        {0, 11, kNone, 6}, {1, 12, 5, 7},     {2, 13, 6, 8},     {3, 14, 7, 9},     {4, 15, 8, 10},
        {4, 15, 9, kNone}, {5, kNone, 5, 12}, {6, kNone, 11, 13}, {7, kNone, 12, 14}, {8, kNone, 13, 15},
        {9, kNone, 14, 10},
    };
    // Turns a link back into a grid position. An entity that is not one of the panel's hexes gives
    // -1, the same as no link, so a link leading out of the grid fails wherever a hex is expected.
    const auto index = [&](X::Entity e) -> int
    {
        for (size_t k = 0; k < hexes.size(); ++k)
            if (hexes[k] == e)
                return static_cast<int>(k);
        return kNone;
    };
    for (int k = 0; k < 16; ++k)
    {
        const CUISelectable& hex = select->world.GetComponent<CUISelectable>(hexes[static_cast<size_t>(k)]);
        EXPECT_EQ(index(hex.up), links[k][0]) << "hex " << k << " up";
        EXPECT_EQ(index(hex.down), links[k][1]) << "hex " << k << " down";
        EXPECT_EQ(index(hex.left), links[k][2]) << "hex " << k << " left";
        EXPECT_EQ(index(hex.right), links[k][3]) << "hex " << k << " right";
    }
}

TEST_F(RoundScreensTest, RightAndLeftOnTheVariantCycleTheRobots)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    select->AssignDeviceToFreePanel(100);
    UIPlayerSelect& panel = *select->FindPanel(100);
    const auto send = [&](const char* action) { select->HandleInput(100, Actions({action})); };
    // The focus starts on READY, and two steps down lead to the variant entry. Right and Left
    // change the robot just while that entry has the focus.
    send("ACTION_Down");
    send("ACTION_Down");
    ASSERT_EQ(panel.GetFocused(), panel.GetVariantEntry());
    EXPECT_TRUE(select->world.GetComponent<CRender>(panel.GetArrowLeft()).visible);
    std::vector<int32_t> seen;
    for (int i = 0; i < 3; ++i)
    {
        send("ACTION_Right");
        seen.push_back(panel.GetVariant());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0})) << "Ronin, Shinobi, Oni, Ronin";
    send("ACTION_Left");
    EXPECT_EQ(panel.GetVariant(), 2) << "Left from Ronin is Oni";
    // Neither call may change the variant, which Left has just set to 2.
    panel.SetVariant(3);
    panel.SetVariant(-1); // would index before the variant names
    EXPECT_EQ(panel.GetVariant(), 2) << "variants outside 0-2 are ignored";
    send("ACTION_Down");
    EXPECT_EQ(panel.GetFocused(), panel.GetParts()[0]);
    // The arrows belong to the focused variant entry, so moving on to the first part hides them.
    EXPECT_FALSE(select->world.GetComponent<CRender>(panel.GetArrowLeft()).visible);
}

TEST_F(RoundScreensTest, EachStateShowsItsPartsOfThePanel)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    UIPlayerSelect& panel = *select->GetPanels()[2];
    X::Space& s = select->world;
    const auto visible = [&](X::Entity e) { return s.GetComponent<CRender>(e).visible; };
    const auto frameAlpha = [&] { return s.GetComponent<CUniformsForward>(panel.GetFrame()).colour.a; };
    // What a panel must show in one state. A null caption means the text is hidden, so its content
    // is not compared.
    struct Row
    {
        int32_t state;
        bool pressToJoin, readyEntry, parts, readyText;
        float frameAlpha;
        const char* readyCaption;
    };
    // The states are walked there and back, free to ready and down again, because each change has
    // to undo what the one before it showed or hid.
    for (const Row& row : {Row{UIPlayerSelect::kFree, true, false, false, false, 0.3f, nullptr},
                           Row{UIPlayerSelect::kJoined, false, true, true, true, 0.5f, "READY?"},
                           Row{UIPlayerSelect::kReady, false, false, false, true, 1.0f, "READY"},
                           Row{UIPlayerSelect::kJoined, false, true, true, true, 0.5f, "READY?"},
                           Row{UIPlayerSelect::kFree, true, false, false, false, 0.3f, nullptr}})
    {
        SCOPED_TRACE(row.state);
        panel.SetState(row.state);
        EXPECT_EQ(visible(panel.GetPressToJoin()), row.pressToJoin);
        EXPECT_EQ(visible(panel.GetEntries()[0]), row.readyEntry);
        EXPECT_EQ(visible(panel.GetParts()[0]), row.parts);
        EXPECT_EQ(visible(panel.GetReadyText()), row.readyText);
        EXPECT_FLOAT_EQ(frameAlpha(), row.frameAlpha);
        if (row.readyCaption != nullptr)
        {
            EXPECT_EQ(s.GetComponent<CTextBox>(panel.GetReadyText()).text, row.readyCaption);
        }
        if (row.state == UIPlayerSelect::kJoined)
        {
            EXPECT_EQ(panel.GetFocused(), panel.GetEntries()[0]) << "READY is focused";
        }
        if (row.state == UIPlayerSelect::kReady)
        {
            // The panel keeps palette indices from 0 to 15, while the shader colour runs from 0 to
            // 1, hence the lookup and the division by 255.
            const PlayerColours::Rgb& first = PlayerPalette[static_cast<size_t>(panel.GetColours()[0])];
            EXPECT_FLOAT_EQ(s.GetComponent<CUniformsForward>(panel.GetFrame()).colour.r, first[0] / 255.0f)
                << "a ready frame wears part 0's colour";
        }
    }
}

TEST_F(RoundScreensTest, FocusingAHexRecoloursBothTexturesAtOnceAndBackKeepsIt)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    select->AssignDeviceToFreePanel(100);
    UIPlayerSelect& panel = *select->FindPanel(100);
    const auto send = [&](const char* action) { select->HandleInput(100, Actions({action})); };

    // From the first frame, the damaged look is the same recolouring as the whole one.
    const auto expectRecoloured = [&](const Image& shown, std::string_view indexedName, std::string_view colouredName)
    {
        std::set<std::string> warned;
        // Loads the sheets independently of the panel and recolours them with the panel's present
        // choices, so the comparison notices a texture that was not refreshed after a colour
        // change.
        const UIPlayerSelect::SheetPair pair =
            UIPlayerSelect::LoadSheetPair(std::string(indexedName), std::string(colouredName), warned);
        // A placeholder on both sides could match without the real sheets having been read, so it
        // ends the check. An assertion in a lambda leaves just the lambda; the test goes on with
        // the failure recorded.
        ASSERT_FALSE(pair.placeholder);
        Image expected = Image::CreateBlank(pair.indexed.GetWidth(), pair.indexed.GetHeight(), 4);
        pair.indexed.ApplyPlayerPalette(pair.coloured, expected, panel.GetColours());
        // The sizes are compared first, since the byte comparison below reads four bytes for each
        // pixel of the expected image from both.
        ASSERT_EQ(shown.GetWidth(), expected.GetWidth());
        EXPECT_EQ(std::memcmp(shown.GetPixels(), expected.GetPixels(), static_cast<size_t>(expected.GetPixelCount()) * 4),
                  0);
    };
    expectRecoloured(panel.GetDamagedImage(), PlayerContent::kRonin.damagedIndexed,
                     PlayerContent::kRonin.damagedColored);

    // Whoever draws the robot refers to its texture by slot, so a recolouring has to refill that
    // texture and not make another.
    const int32_t slotBefore = panel.GetFullHealthTexture()->GetSlot();
    // Down passes READY and the variant and ends on the first part; Accept there opens that part's
    // colour grid.
    for (const char* action : {"ACTION_Down", "ACTION_Down", "ACTION_Down", "ACTION_Accept"})
        send(action);
    ASSERT_EQ(select->world.GetComponent<CUIContext>(panel.GetRootContext()).GetActiveLeaf(), panel.GetColoursContext());
    EXPECT_EQ(panel.GetFocused(), panel.GetHexes()[0]) << "the grid opens on the part's colour";
    send("ACTION_Right");
    send("ACTION_Down");
    // The grid opened on hex 0; Right leads to 1, and Down from 1 leads to 6. Moving the focus is
    // enough to choose a colour, without an Accept.
    EXPECT_EQ(panel.GetColours()[0], 6) << "hex 1, then down to hex 6";
    expectRecoloured(panel.GetFullHealthImage(), PlayerContent::kRonin.indexed, PlayerContent::kRonin.colored);
    expectRecoloured(panel.GetDamagedImage(), PlayerContent::kRonin.damagedIndexed,
                     PlayerContent::kRonin.damagedColored);
    EXPECT_EQ(panel.GetFullHealthTexture()->GetSlot(), slotBefore) << "the same texture, refilled";

    send("ACTION_Back");
    EXPECT_EQ(panel.GetFocused(), panel.GetParts()[0]) << "back to the parts";
    EXPECT_EQ(panel.GetColours()[0], 6) << "the last focused colour stays";
    send("ACTION_Accept");
    // Reopening starts at hex 6 and not at 0, so opening the grid does not itself change the
    // colour.
    EXPECT_EQ(panel.GetFocused(), panel.GetHexes()[6]) << "reopened on the part's current colour";
}

TEST_F(RoundScreensTest, TheMatchKeepsThePanelsTexturesAfterThePlayerSelectIsGone)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    select->AssignDeviceToFreePanel(100);
    select->AssignDeviceToFreePanel(101);
    select->FindPanel(101)->SetVariant(2);
    select->FindPanel(100)->SetState(UIPlayerSelect::kReady);
    select->FindPanel(101)->SetState(UIPlayerSelect::kReady);
    // About 1.33 s: the one-second countdown and the exit slide after it, so the scene has been
    // popped and its panels handed over.
    Frames(80);
    ASSERT_EQ(Top<PlayerSelectScene>(), nullptr) << "the select is gone";
    ASSERT_EQ(mode->players.size(), 2u);
    EXPECT_EQ(mode->players[1].variant, 2);
    EXPECT_EQ(mode->targetScore, 5u);
    // Scores are keyed by device, while the join order counts from 0, so the second player has
    // order 1.
    EXPECT_EQ(mode->scores.at(101).joinOrder, 1);
    // The score keeps the colour itself and not its index: this is palette entry 0, the default
    // first colour of the first panel.
    EXPECT_EQ(mode->scores.at(100).colour, (std::array<int32_t, 3>{206, 32, 56}));
    for (const PlayerInfo& player : mode->players)
    {
        ASSERT_TRUE(player.fullHealthTexture);
        ASSERT_TRUE(player.damagedTexture);
        // Under ASan a texture pointing at freed pixels fails here.
        player.fullHealthTexture->Rebuild();
        player.damagedTexture->Rebuild();
        // The score refers to the portrait by slot number and does not own it; the texture held by
        // the player is what keeps that slot filled.
        EXPECT_EQ(mode->scores.at(player.id).portraitTexture, player.fullHealthTexture->GetSlot());
    }
}

TEST_F(RoundScreensTest, APlayerSelectPushedAgainGivesThePresentPlayersTheirPanelsBack)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    // Makes the record of a player as a finished match would leave it, with the fields a panel is
    // restored from.
    const auto player = [](int32_t id, int32_t variant, std::array<int32_t, 4> colours, bool present)
    {
        PlayerInfo info;
        info.id = id;
        info.variant = variant;
        info.colourSlots = colours;
        info.present = present;
        return info;
    };
    const PlayerInfo a = player(100, 1, {3, 4, 5, 6}, true);
    const PlayerInfo gone = player(101, 2, {1, 1, 1, 1}, false);
    const PlayerInfo b = player(102, 2, {9, 8, 7, 6}, true);
    // As after EXIT TO MENU: the popped select hands over its (empty)
    // panels first, then the players of the match stand in the mode again.
    struct Restore
    {
        KorvaneGameMode* mode;
        std::vector<PlayerInfo> players;
    } restore{mode, {a, gone, b}};
    const Delegate::EventHandle handle = engine->sceneManager.onScenePopping.Subscribe(
        &restore, +[](Restore* r, IScene*) { r->mode->players = r->players; }, 10);
    SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<PlayerSelectScene>());
    Frame();
    // Unsubscribed as soon as the swap is done, or each later pop would write the old players into
    // the mode through a pointer to a local.
    engine->sceneManager.onScenePopping.Unsubscribe(handle);
    select = Top<PlayerSelectScene>();
    ASSERT_NE(select, nullptr);
    ASSERT_NE(select->FindPanel(100), nullptr);
    EXPECT_EQ(select->FindPanel(100)->GetSlot(), 0);
    EXPECT_EQ(select->FindPanel(101), nullptr);
    // The player who has left gets no panel and leaves no gap: the third record moves up to panel
    // 1.
    EXPECT_EQ(select->FindPanel(102)->GetSlot(), 1);
    EXPECT_EQ(select->FindPanel(102)->GetVariant(), 2);
    EXPECT_EQ(select->FindPanel(102)->GetColours(), (Image::PaletteSelection{9, 8, 7, 6}));
}

TEST_F(RoundScreensTest, AVariantWithoutUsableSheetsShowsAPlaceholder)
{
    PlayerSelectScene* select = StartMatch(); // the registry is up
    ASSERT_NE(select, nullptr);
    std::set<std::string> warned;
    // Neither sheet is registered under these names. The name also lands in the set, which lets a
    // caller keep track of what has been reported.
    const UIPlayerSelect::SheetPair missing =
        UIPlayerSelect::LoadSheetPair("ClassicMode:Nobody:Indexed", "ClassicMode:Nobody:Colored", warned);
    EXPECT_TRUE(missing.placeholder);
    EXPECT_TRUE(warned.contains("ClassicMode:Nobody:Indexed"));
    // Both sheets exist here, but they belong to different things, a robot and a shuriken, so they
    // cannot be used as a pair.
    const UIPlayerSelect::SheetPair mismatched = UIPlayerSelect::LoadSheetPair(
        std::string(PlayerContent::kRonin.indexed), std::string(PlayerContent::kShurikenColored), warned);
    EXPECT_TRUE(mismatched.placeholder);
    // A placeholder recolours like a sheet, inside its own pixels.
    Image out = Image::CreateBlank(mismatched.indexed.GetWidth(), mismatched.indexed.GetHeight(), 4);
    EXPECT_NO_THROW(mismatched.indexed.ApplyPlayerPalette(mismatched.coloured, out, {0, 0, 0, 0}));
}

// ---------------------------------------------------------------- controls

TEST_F(RoundScreensTest, ControlsIgnoreInputUntilTheFadeEndsAndStopTheMusicWhenTheExitEnds)
{
    // The three points fit a cubic ease in and out: 4 times 0.25 cubed is 0.0625, the halves meet
    // at 0.5, and 0.75 mirrors the first point as 1 - 0.0625.
    EXPECT_FLOAT_EQ(ControlsScene::FadeAlpha(0.25f), 0.0625f);
    EXPECT_FLOAT_EQ(ControlsScene::FadeAlpha(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ControlsScene::FadeAlpha(0.75f), 0.9375f);

    Audio::StartMenuMusic();
    ASSERT_TRUE(Audio::startMenuMusicFlag);
    int finished = 0;
    // The scene is made and updated by hand, never pushed, so each step is an Update of kStep and
    // nothing else feeds it input. The counter is declared before it and so outlives the
    // subscription.
    auto controls = std::make_unique<ControlsScene>();
    const Delegate::EventHandle handle =
        controls->onNext.Subscribe(&finished, +[](int* count) { ++*count; });
    // Accept is sent for about 0.67 s, which ends inside the fade: the picture has begun to show,
    // and still none of the presses may count.
    for (int i = 0; i < 40; ++i)
    {
        controls->HandleInput(Actions({"ACTION_Accept"}));
        controls->Update(kStep);
    }
    EXPECT_FALSE(controls->IsLeaving()) << "the enter slide and the fade take input from no one";
    EXPECT_GT(controls->world.GetComponent<CUniformsForward>(controls->GetPicture()).colour.a, 0.0f);
    for (int i = 0; i < 40; ++i)
        controls->Update(kStep);
    ASSERT_TRUE(controls->IsReady());
    EXPECT_NEAR(controls->world.GetComponent<CUniformsForward>(controls->GetPicture()).colour.a, 1.0f, 1e-4f);

    // The log is emptied here so that a stop found at the end can only come from the exit.
    KSound::ClearActivityLog();
    controls->HandleInput(Actions({"ACTION_Back"})); // Back goes forwards too
    controls->Update(kStep);
    EXPECT_TRUE(controls->IsLeaving());
    EXPECT_TRUE(Audio::startMenuMusicFlag) << "the music plays on while the exit slides";
    // A third of a second covers the exit slide. The single count shows that the scene announces
    // its end once, though updates go on after it.
    for (int i = 0; i < 20; ++i)
        controls->Update(kStep);
    EXPECT_FALSE(Audio::startMenuMusicFlag);
    EXPECT_EQ(finished, 1);
    bool stopped = false;
    for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
        stopped |= record.kind == KSound::Activity::StopEvent && record.id == Audio::kMenuMusicEvent;
    EXPECT_TRUE(stopped);
    controls->onNext.Unsubscribe(handle);
}

// ---------------------------------------------------------------- tally

PlayerScore Score(int32_t id, int32_t joinOrder, uint32_t previous, uint32_t score)
{
    PlayerScore record;
    record.id = id;
    record.joinOrder = joinOrder;
    record.previousScore = previous;
    record.score = score;
    record.colour = {PlayerPalette[static_cast<size_t>(joinOrder * 7 % 16)][0],
                     PlayerPalette[static_cast<size_t>(joinOrder * 7 % 16)][1],
                     PlayerPalette[static_cast<size_t>(joinOrder * 7 % 16)][2]};
    return record;
}

// Counts how a tally ended: finished when it goes on to the winner, back when it returns to the
// match for another round.
struct TallyEvents
{
    int finished = 0;
    int back = 0;
};

// Builds a tally without a game mode. The records, target and winner must be set before BuildUI,
// which builds the screen from them. The caller's events are referred to by pointer, so they have
// to outlive the tally.
std::unique_ptr<ScoreTallyScene> MakeTally(std::vector<PlayerScore> records, uint32_t target, int32_t winner,
                                           TallyEvents& events)
{
    auto tally = std::make_unique<ScoreTallyScene>();
    tally->records = std::move(records);
    tally->target = target;
    tally->winnerId = winner;
    tally->BuildUI();
    (void)tally->onNext.Subscribe(&events, +[](TallyEvents* e) { ++e->finished; });
    (void)tally->onBack.Subscribe(&events, +[](TallyEvents* e) { ++e->back; });
    return tally;
}

TEST_F(RoundScreensTest, TheTallyCountsOneTickPerPointAtItsPacingThenWaitsForInput)
{
    TallyEvents events;
    // Two counted: 0 to 3 and 1 to 2; d = 2, F = 2.5 / 2.75.
    std::unique_ptr<ScoreTallyScene> tally =
        MakeTally({Score(4, 0, 0, 3), Score(7, 1, 1, 2), Score(9, 2, 2, 2)}, 10, -1, events);
    EXPECT_FLOAT_EQ(Audio::GetRTPC(TallyPlan::kLeaderParameter), 66.0f);
    int frames = 0;
    // Accept is sent on each frame to show that it is ignored until input opens. The limit of 600
    // frames keeps a tally that never opens from hanging the test.
    while (!tally->IsInputEnabled() && frames < 600)
    {
        tally->HandleInput(Actions({"ACTION_Accept"}));
        tally->Update(kStep);
        ++frames;
    }
    ASSERT_TRUE(tally->IsInputEnabled());
    // Three ticks for the player going from 0 to 3 and one for the player going from 1 to 2. The
    // third, at 2 before and after, adds none.
    EXPECT_EQ(CountPosted(ScoreTallyScene::kTickEvent), 3u + 1u);
    EXPECT_EQ(events.back + events.finished, 0) << "early input is ignored";
    // Enter slide, then max(1, d + 0.5) = 2.5 s; a frame per phase boundary comes on top.
    EXPECT_NEAR(frames * kStep, 0.2f + 2.5f, 0.25f);
    X::Space& s = tally->world;
    EXPECT_EQ(s.GetComponent<CTextBox>(tally->GetPortraits()[0]->GetTopText()).text, "3 / 10");
    EXPECT_EQ(s.GetComponent<CTextBox>(tally->GetPortraits()[1]->GetTopText()).text, "2 / 10");
    EXPECT_EQ(s.GetComponent<CTextBox>(tally->GetPortraits()[0]->GetBottomText()).text, "P1");
    EXPECT_NEAR(tally->GetPortraits()[0]->GetPosition().y, 40.0f, 4.0f) << "the leader is lifted";
    EXPECT_FLOAT_EQ(tally->GetPortraits()[1]->GetPosition().y, 0.0f);

    // No one has won, so a press leads to the next round and raises onBack, not onNext.
    tally->HandleInput(Actions({"ACTION_Start"}));
    for (int i = 0; i < 20; ++i)
        tally->Update(kStep);
    EXPECT_EQ(events.back, 1) << "on to the next round";
    EXPECT_EQ(events.finished, 0);
}

TEST_F(RoundScreensTest, TheLeadersPlaceSetsTheTallysGameParameter)
{
    // Indexed by the leader's place among the players. The first value is the same 66 the
    // three-player tally above expects for a leader in the first place.
    const uint32_t expected[] = {66, 17, 36, 87};
    for (int leader = 0; leader < 4; ++leader)
    {
        TallyEvents events;
        std::vector<PlayerScore> records;
        // One player has 2 and the rest 0, so the leader is never in doubt, and the target of 15
        // keeps the match from counting as won.
        for (int k = 0; k < 4; ++k)
            records.push_back(Score(k, k, 0, k == leader ? 2u : 0u));
        std::unique_ptr<ScoreTallyScene> tally = MakeTally(records, 15, -1, events);
        EXPECT_FLOAT_EQ(Audio::GetRTPC(TallyPlan::kLeaderParameter), static_cast<float>(expected[leader]));
    }
}

TEST_F(RoundScreensTest, AWonMatchLeavesForTheWinnerByItselfAndShowsStreakLabels)
{
    TallyEvents events;
    PlayerScore streaker = Score(4, 0, 2, 3);
    // A streak of 3 that is now 0 is a broken one, which decides the label text checked below.
    streaker.streak = 0;
    streaker.previousStreak = 3;
    std::unique_ptr<ScoreTallyScene> tally =
        MakeTally({streaker, Score(7, 1, 5, 5), Score(9, 2, 1, 2)}, 5, 7, events);
    EXPECT_TRUE(tally->GetPlan().matchWon);
    // No input is sent at all; the tally has to leave by its own timing within 200 steps.
    for (int i = 0; i < 200 && events.finished == 0; ++i)
        tally->Update(kStep);
    EXPECT_EQ(events.finished, 1);
    EXPECT_EQ(events.back, 0);
    EXPECT_EQ(CountPosted(ScoreTallyScene::kTickEvent), 0u) << "nothing counts once the match is won";
    EXPECT_EQ(CountPosted(ScoreTallyScene::kStreakEvent), 1u);
    X::Space& s = tally->world;
    const CTextBox& label = s.GetComponent<CTextBox>(tally->GetPortraits()[0]->GetStreakText());
    EXPECT_EQ(label.text, "STREAK BROKEN");
    EXPECT_GE(label.fontSize, 10.0f);
    EXPECT_LT(label.fontSize, 13.0f) << "shrunk from 20 towards 10";
    // The prompt is still built for a won match and just hidden, so code that reaches for it finds
    // an object.
    EXPECT_FALSE(tally->GetPrompt() == nullptr);
    EXPECT_FALSE(s.GetComponent<CRender>(tally->GetPrompt()->GetText()).visible) << "no prompt for a won match";
}

// ---------------------------------------------------------------- captures

TEST_F(RoundScreensTest, CaptureOfThePlayerSelectWithTwoPanelsOneReadyAndRecoloured)
{
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    select->AssignDeviceToFreePanel(100);
    select->AssignDeviceToFreePanel(101);
    UIPlayerSelect& second = *select->FindPanel(101);
    second.SetVariant(2);
    // Gives the four parts the colours 3, 8, 13 and 2, all different, so a part drawn with another
    // part's colour would show in the picture.
    for (int part = 0; part < 4; ++part)
        second.SetColour(part, (part * 5 + 3) % 16, false);
    select->FindPanel(100)->SetState(UIPlayerSelect::kReady);
    Frames(4, true);
    EXPECT_TRUE(Golden::MatchesGolden(Shared().grabber->LastFrame(), "PlayerSelectTwoPanels", {8, 400}));
}

TEST_F(RoundScreensTest, CaptureOfATallyMidCount)
{
    ASSERT_NE(StartMatch(), nullptr);
    SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
    // The popped select still writes its empty panels into the mode, so the scores are filled in
    // only after this frame.
    Frame();
    mode->scores.clear();
    // Owns the portrait textures. The scores below carry just their slot numbers, so this vector
    // has to stay alive while the tally is drawn.
    std::vector<RecolouredTexture> robots;
    for (int k = 0; k < 3; ++k)
    {
        const PlayerContent::RobotSheets& sheets = PlayerContent::kRobots[static_cast<size_t>(k)];
        robots.push_back(MakeRecolouredTexture(sheets.indexed, sheets.colored, GetDefaultPaletteChoices()[k]));
        // Each player gains two points, 0 to 2, 1 to 3 and 2 to 4, so there is counting left to
        // catch in the middle.
        mode->scores[k] = Score(k, k, static_cast<uint32_t>(k), static_cast<uint32_t>(k + 2));
        mode->scores[k].portraitTexture = robots.back().texture->GetSlot();
    }
    mode->targetScore = 10;
    // Unlike the tallies made by hand above, this one is pushed through the scene manager and
    // takes its records from the mode's scores.
    SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ScoreTallyScene>());
    Frame();
    ScoreTallyScene* tally = Top<ScoreTallyScene>();
    ASSERT_NE(tally, nullptr);
    ASSERT_EQ(tally->records.size(), 3u);
    // Waits for the count to reach its second step rather than for a fixed time, so the captured
    // moment keeps its place in the count if the slide before it changes length.
    for (int i = 0; i < 200 && tally->GetCountIndex() < 1; ++i)
        Frame();
    Frames(20, true);
    EXPECT_TRUE(Golden::MatchesGolden(Shared().grabber->LastFrame(), "ScoreTallyMidCount", {8, 400}));
    SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
    Frame();
    engine->DrawFrame(); // no frame in flight shows the robots any more
}

// ---------------------------------------------------------------- a whole match

TEST_F(RoundScreensTest, AScriptedMatchPassesPlayerSelectControlsArenaTallyAndWinner)
{
    // Another program on the same display may take the window's focus, which
    // pauses a round; such a pause is closed at once.
    const auto frame = [this]
    {
        Frame();
        if (PauseScene* pause = Top<PauseScene>())
        {
            pause->Close();
            Frame();
        }
    };
    PlayerSelectScene* select = StartMatch();
    ASSERT_NE(select, nullptr);
    VirtualController& first = Plug();
    VirtualController& second = Plug();
    // The pads join one after the other, so the first is the first player. The second press falls
    // on READY, which has the focus after joining.
    for (VirtualController* pad : {&first, &second})
    {
        Press(*pad, SDL_CONTROLLER_BUTTON_A); // join
        Press(*pad, SDL_CONTROLLER_BUTTON_A); // READY
    }
    for (int i = 0; i < 90 && Top<ControlsScene>() == nullptr; ++i)
        frame();
    ControlsScene* controls = Top<ControlsScene>();
    ASSERT_NE(controls, nullptr);
    ASSERT_EQ(mode->players.size(), 2u);
    // About 1.33 s, as long as the controls test allows for the slide and the fade; an earlier
    // press would be ignored.
    Frames(80);
    Press(first, SDL_CONTROLLER_BUTTON_A);
    for (int i = 0; i < 40 && Top<ArenaScene>() == nullptr; ++i)
        frame();
    ArenaScene* arena = Top<ArenaScene>();
    ASSERT_NE(arena, nullptr);

    // The first round ends with nobody scoring: the tally waits for a player.
    for (int i = 0; i < 300 && !arena->IsRoundRunning(); ++i)
        frame();
    arena->SetTimeLimit(0.0f);
    for (int i = 0; i < 200 && Top<ScoreTallyScene>() == nullptr; ++i)
        frame();
    ScoreTallyScene* tally = Top<ScoreTallyScene>();
    ASSERT_NE(tally, nullptr);
    EXPECT_EQ(mode->roundsPlayed, 1);
    EXPECT_EQ(tally->records.size(), 2u);
    for (int i = 0; i < 120 && !tally->IsInputEnabled(); ++i)
        frame();
    // Either player may close the tally, so the second pad is used here after the first closed the
    // controls.
    Press(second, SDL_CONTROLLER_BUTTON_A);
    for (int i = 0; i < 40 && Top<ArenaScene>() == nullptr; ++i)
        frame();
    // The next round has an arena of its own, so the old pointer must not be used again.
    arena = Top<ArenaScene>();
    ASSERT_NE(arena, nullptr);

    // The second round: the first player stood on match point and survives it.
    const int32_t winner = Slot(first);
    // Both scores are set to the target, as if that point had been won in an earlier round.
    // Reaching the target does not win by itself; the round still to come has to decide it.
    mode->scores.at(winner).previousScore = mode->targetScore;
    mode->scores.at(winner).score = mode->targetScore;
    for (int i = 0; i < 300 && !arena->IsRoundRunning(); ++i)
        frame();
    arena->SetTimeLimit(0.0f);
    for (int i = 0; i < 200 && Top<ScoreTallyScene>() == nullptr; ++i)
        frame();
    tally = Top<ScoreTallyScene>();
    ASSERT_NE(tally, nullptr);
    EXPECT_EQ(tally->winnerId, winner);
    // No button is pressed from here on: a won tally has to bring up the winner scene unaided.
    for (int i = 0; i < 200 && Top<WinnerScene>() == nullptr; ++i)
        frame();
    WinnerScene* winnerScene = Top<WinnerScene>();
    ASSERT_NE(winnerScene, nullptr) << "the tally went on by itself";
    // Asserted, not just expected, because front on an empty list would be undefined.
    ASSERT_FALSE(winnerScene->rows.empty());
    EXPECT_EQ(winnerScene->rows.front().id, winner);
}
} // namespace
