// The front end on the real program: one engine per test program, built by
// Game::Startup as the game builds it (Xvfb, lavapipe, the validation layer),
// on a copy of the asset tree with its own save folder. Keys come from a
// FakeInputStateSource behind the engine's input manager and SDL key events,
// pads from SDL virtual controllers, the mouse from a fake installed as the
// process-wide mouse, sounds from the sound kit's activity log. The screens
// other libraries build are stood in for under their registered names.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Core/SharedProgramGame.h"
#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/KSound.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Game/Match/MatchContent.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Engine/Source/Core/AnimationLibrary.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Scenes/CreditsScene.h"
#include "Game/Scenes/ExitConfirmationScene.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Game/Scenes/GameModeSelectScene.h"
#include "Game/Scenes/HowToPlayScene.h"
#include "Game/Scenes/IntroScene.h"
#include "Game/Scenes/OptionsScene.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UICredits.h"
#include "Game/UI/UIGameVersion.h"
#include "Game/UI/UISlider.h"
#include "Game/Scenes/RegisterFrontEndScenes.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/MouseSource.h"
#include "Game/UI/UIHelpers.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// One empty type stands in under whatever name a test needs. It has no behaviour of its own, so a
// test that finds it on top knows only that a screen was asked for and created.
class StandInScreen : public Scene<StandInScreen>
{
};

// Plain fields that a test sets and the UI reads through MouseSource. Positions are window pixels
// with y pointing down, so tests that think in UI coordinates go through MoveTo.
class FakeMouse : public MouseSource
{
  public:
    uint32_t buttons = 0;
    glm::ivec2 position{0, 0};
    glm::ivec2 motion{0, 0};
    // Reading the motion also clears it: one MoveTo is reported once, and later reads return zero
    // until the pointer moves again. The position and the buttons, by contrast, stay as they were
    // set.
    glm::ivec2 RelativeMotion() override { return std::exchange(motion, glm::ivec2{0, 0}); }
    uint32_t State(int32_t& outX, int32_t& outY) override
    {
        outX = position.x;
        outY = position.y;
        return buttons;
    }
    glm::ivec2 WindowSize() override { return {1280, 720}; }

    // Moves the pointer onto a point of the 640 x 360 UI space.
    void MoveTo(glm::vec2 ui)
    {
        // The window is twice the UI space in each direction, and its y axis runs the other way.
        // The UI point (320, 260), for example, becomes pixel (640, 200), since 720 - 260 * 2 =
        // 200.
        const glm::ivec2 pixel{static_cast<int>(ui.x * 2.0f), static_cast<int>(720.0f - ui.y * 2.0f)};
        // The difference has to be taken before the position is overwritten, or it would be zero.
        // It replaces any motion that has not been read yet instead of adding to it.
        motion = pixel - position;
        position = pixel;
    }
};

// Every test gets the same running game, so whatever a test leaves behind (scenes, the quit flag,
// volumes, a registered name) is seen by the next one. The fixture and the tests therefore put
// such state back themselves.
ProgramProbe::SharedGame& Shared()
{
    return ProgramProbe::Shared("korvane-front-end");
}

// The fixture borrows the shared engine and its key source, and owns what belongs to one test: the
// fake mouse, the pads and the record of replaced scene names. Tests open a scene, move its time
// with Update and let Frame carry the keys and the scene queue.
class FrontEndTest : public GpuTest::Test
{
  protected:
    void SetUp() override
    {
        engine = Shared().game.engine;
        keys = Shared().keys;
        // The process-wide mouse now points into this fixture object, so TearDown has to take it
        // out again before the object is destroyed.
        SetDefaultMouseSource(&mouse);
        // A replacement is only queued here and takes effect in the frame that follows, so the two
        // lines belong together.
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        // The flag and the sound log are reset after that frame, so nothing that happens while an
        // earlier scene is closed counts towards this test.
        Audio::startMenuMusicFlag = false;
        KSound::ClearActivityLog();
    }

    void TearDown() override
    {
        // The controllers are destroyed first, so that the frames below already run without them.
        pads.clear();
        engine->quit = false; // else the frames below end before the scene queue runs
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        Frame();
        for (const auto& [name, previous] : standIns)
        {
            engine->sceneManager.RegisterScene(SceneId::Of<StandInScreen>(), {"Stand-in", nullptr});
            // A null type means the name was free when StandIn took it, so there is nothing to put
            // back.
            if (previous.type != nullptr)
                engine->sceneManager.RegisterScene(previous, *engine->sceneManager.FindSceneInfo(previous));
        }
        engine->quit = false;
        SetDefaultMouseSource(nullptr);
        KSound::ClearActivityLog();
    }

    // A frame runs the scene queue and the input; the tests move a scene's
    // time with its own Update. Each frame steps by one fixed millisecond,
    // about what one takes on a quiet machine, so a loaded machine (whose
    // frames take far longer) no longer moves a fade or a scroll in a capture.
    void Frame()
    {
        engine->fixedDeltaTime = 0.001f;
        engine->Update();
        // The step goes back to zero, so the fixed millisecond holds only for updates made through
        // this helper.
        engine->fixedDeltaTime = 0.0f;
    }

    // Replaces the whole stack with a new T and runs the one frame that makes the change happen.
    // The scene has then hardly begun its enter transition, so tests that need it to take input
    // call Slide next. The reference is good only while that scene stays on the stack.
    template <typename T> T& Open()
    {
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<T>());
        Frame();
        return Top<T>();
    }

    // Checks the type of the top scene as well as handing it out, so a test that ended up on
    // another screen stops here.
    template <typename T> T& Top()
    {
        T* scene = dynamic_cast<T*>(engine->sceneManager.GetTopScene());
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // with EXPECT and the throw below ends the test; no valid reference could be returned.
        EXPECT_NE(scene, nullptr) << "top is not the scene asked for";
        if (scene == nullptr)
            throw std::runtime_error("top is not the scene asked for");
        return *scene;
    }

    // Runs a transition to its end: the scene's own step with a time longer
    // than it. A leave step then runs in the next frame's update, once, as in
    // the game.
    static void Slide(IScene& scene) { scene.Update(0.25f); }

    void StandIn(std::string_view name)
    {
        // The former holder is looked up before the registration below takes the name; afterwards
        // it could no longer be found by it.
        standIns.emplace_back(std::string(name), engine->sceneManager.FindSceneByName(name));
        engine->sceneManager.RegisterScene(SceneId::Of<StandInScreen>(),
                                           {name.data(), &Scene<StandInScreen>::Create}); // names are literals
    }

    bool TopIsStandIn() const
    {
        return dynamic_cast<StandInScreen*>(engine->sceneManager.GetTopScene()) != nullptr;
    }

    // Only sends the change of the key; no scene sees it until the next Frame. A failed ASSERT
    // leaves this function alone, and the calling test carries on.
    void Hold(SDL_Scancode scancode, bool down)
    {
        ASSERT_TRUE(ProgramProbe::PushKey(*keys, scancode, down)) << SDL_GetError();
    }

    // The key is down for one frame and up for the next, so a second Press of the same key counts
    // as a new press. Together the two frames move the scenes on by 2 ms, far less than the 0.25 s
    // that Slide uses to end a transition.
    void Press(SDL_Scancode scancode)
    {
        Hold(scancode, true);
        Frame();
        Hold(scancode, false);
        Frame();
    }

    // The controllers are held by pointer, so a reference returned here stays valid when a later
    // Plug makes the vector grow. They stay connected until TearDown.
    VirtualController& Plug()
    {
        pads.push_back(std::make_unique<VirtualController>());
        Frame();
        Frame();
        return *pads.back();
    }

    // The events posted, and those stopped, on the global object since the
    // last call.
    struct Sounds
    {
        // Posts are kept only if they were made on the global object, while stops are kept
        // whatever their target was.
        std::vector<uint64_t> posted;
        std::vector<uint64_t> stopped;
        size_t Count(uint64_t id) const { return static_cast<size_t>(std::count(posted.begin(), posted.end(), id)); }
    };
    // Emptying the log makes each call cover the time since the last one. Tests also call it and
    // drop the result, to leave earlier sounds out of the next count.
    static Sounds TakeSounds()
    {
        Sounds sounds;
        for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
        {
            if (record.kind == KSound::Activity::PostEvent && record.target == Audio::kGlobalObject)
                sounds.posted.push_back(record.id);
            else if (record.kind == KSound::Activity::StopEvent)
                sounds.stopped.push_back(record.id);
        }
        KSound::ClearActivityLog();
        return sounds;
    }

    // Turns the focused entity of the menu's UI context into its place in the button group, which
    // runs in the order of GameMainMenuScene::kRows.
    int FocusedRow(GameMainMenuScene& menu)
    {
        const X::Entity focused = menu.world.GetComponent<CUIContext>(menu.GetContextRoot()).focused;
        return menu.GetButtons().IndexOf(focused);
    }

    // The engine and the key source belong to the shared game and are not freed here. The mouse,
    // the pads and the list of names are new for each test.
    Engine* engine = nullptr;
    FakeInputStateSource* keys = nullptr;
    FakeMouse mouse;
    std::vector<std::unique_ptr<VirtualController>> pads;
    // A name and the scene that held it before StandIn took it; TearDown walks this list.
    std::vector<std::pair<std::string, SceneId>> standIns;
};

float Alpha(IScene& scene, X::Entity entity)
{
    return scene.world.GetComponent<CUniformsForward>(entity).colour.a;
}

bool Visible(IScene& scene, X::Entity entity)
{
    return scene.world.GetComponent<CRender>(entity).visible;
}

// ---- Registry --------------------------------------------------------------

TEST_F(FrontEndTest, StartupRegistersTheFrontEndByName)
{
    // The scene ids are compared, not just looked up, so a name tied to the wrong screen fails
    // here as well as a name nobody registered.
    const std::pair<const char*, SceneId> rows[] = {
        {"Intro Scene", SceneId::Of<IntroScene>()},
        {"Game Main Menu Scene", SceneId::Of<GameMainMenuScene>()},
        {"GameMode Select Scene", SceneId::Of<GameModeSelectScene>()},
        {"How To Play Scene", SceneId::Of<HowToPlayScene>()},
        {"Options Scene", SceneId::Of<OptionsScene>()},
        {"Credits Scene", SceneId::Of<CreditsScene>()},
        {"Exit Confirmation Scene", SceneId::Of<ExitConfirmationScene>()},
    };
    for (const auto& [name, scene] : rows)
        EXPECT_EQ(engine->sceneManager.FindSceneByName(name), scene) << name;
}

// ---- Main menu -------------------------------------------------------------

TEST_F(FrontEndTest, MainMenuFocusWrapsAndOnlyTheFirstFocusIsSilent)
{
    GameMainMenuScene& menu = Open<GameMainMenuScene>();
    EXPECT_EQ(FocusedRow(menu), 0);
    Slide(menu);
    // The log was last cleared in SetUp, so this count covers both the opening of the menu and its
    // enter slide.
    EXPECT_EQ(TakeSounds().Count(UI::kFocusMovedEvent), 0u) << "the first focus is silent";

    const int last = static_cast<int>(GameMainMenuScene::kRows.size()) - 1;
    struct Step
    {
        SDL_Scancode key;
        int row;
    };
    // Up from row 0 must land on the last row and Down from there on row 0 again, which tests the
    // wrap in both directions; the last two steps are ordinary moves.
    for (const Step step : {Step{SDL_SCANCODE_UP, last}, Step{SDL_SCANCODE_DOWN, 0}, Step{SDL_SCANCODE_DOWN, 1},
                            Step{SDL_SCANCODE_UP, 0}})
    {
        Press(step.key);
        EXPECT_EQ(FocusedRow(menu), step.row);
        EXPECT_EQ(TakeSounds().Count(UI::kFocusMovedEvent), 1u) << "every later move sounds";
        // The flairs bracket the focused row.
        const X::Entity row = menu.GetButtons().GetMembers()[static_cast<size_t>(step.row)];
        // Both positions are compared exactly, right after the press and without a further Slide,
        // so the flairs have to jump to the row and not glide there.
        EXPECT_EQ(menu.world.GetComponent<CTransform>(menu.GetFlairRoot()).GetPosition(),
                  menu.world.GetComponent<CTransform>(row).GetPosition());
    }
}

// Each replacing row asks for its screen only once the exit has covered the
// menu; a row whose screen nobody registered brings the menu back instead.
TEST_F(FrontEndTest, EachRowLeavesOnlyAfterItsExit)
{
    for (int row = 0; row < static_cast<int>(GameMainMenuScene::kRows.size()); ++row)
    {
        const GameMainMenuScene::Row& entry = GameMainMenuScene::kRows[static_cast<size_t>(row)];
        // This row puts a question above the menu instead of replacing it, so the checks below do
        // not fit it; the tests of the question cover it.
        if (entry.leave == GameMainMenuScene::RowLeave::PushExitQuestion)
            continue;
        SCOPED_TRACE(entry.text);
        // The screen needs a registered name before the row is accepted, because a row without one
        // does not leave at all.
        StandIn(entry.scene);
        GameMainMenuScene& menu = Open<GameMainMenuScene>();
        Slide(menu);
        // A new menu starts with row 0 focused, so pressing Down as many times as the row's index
        // reaches it.
        for (int i = 0; i < row; ++i)
            Press(SDL_SCANCODE_DOWN);
        TakeSounds();
        // The flag is set by hand so that the end of the loop can tell which rows clear it: the
        // credits row must, the others must leave it alone.
        Audio::startMenuMusicFlag = true;
        Press(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(menu.IsLeaving());
        // The press has moved the exit on by only 2 ms, so the menu must still be on top and the
        // request for the next screen still to come.
        EXPECT_EQ(engine->sceneManager.GetTopScene(), &menu) << "nothing is asked before the exit";
        const Sounds before = TakeSounds();
        EXPECT_EQ(before.Count(UI::kAcceptedEvent), 1u);
        EXPECT_EQ(before.Count(MatchContent::kCreditsMusicEvent), 0u);
        // The long step uses up the exit, and the leave step then runs in the next frame, which
        // also works through the scene queue.
        Slide(menu);
        Frame();
        EXPECT_TRUE(TopIsStandIn());
        const Sounds after = TakeSounds();
        // Going to the credits changes the music at the same moment: the menu's stops, the
        // credits' starts and the menu music flag is cleared. For the other rows none of the three
        // may happen.
        const bool credits = entry.leave == GameMainMenuScene::RowLeave::CreditsReplace;
        EXPECT_EQ(after.Count(MatchContent::kCreditsMusicEvent), credits ? 1u : 0u);
        EXPECT_EQ(std::count(after.stopped.begin(), after.stopped.end(), MatchContent::kMenuMusicEvent),
                  credits ? 1 : 0);
        EXPECT_EQ(Audio::startMenuMusicFlag, !credits);
    }
}

// The editor is another library's screen; until it is registered its row
// says so once and the menu neither sounds nor leaves.
TEST_F(FrontEndTest, TheLevelEditorRowWithoutItsScreenDoesNothing)
{
    // The test holds only while the name is free, so it skips itself in a program that links and
    // registers the editor.
    if (engine->sceneManager.FindSceneByName(FrontEnd::kLevelEditorSceneName).type != nullptr)
        GTEST_SKIP() << "the level editor is registered";
    GameMainMenuScene& menu = Open<GameMainMenuScene>();
    Slide(menu);
    Press(SDL_SCANCODE_DOWN);
    TakeSounds();
    // The capture is opened just around the press, so the count of lines below sees what this one
    // press printed and nothing from opening the menu.
    testing::internal::CaptureStderr();
    Press(SDL_SCANCODE_RETURN);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no scene is registered as 'Level Editor'"), std::string::npos) << said;
    // A single line break means the message came once, although the press ran two frames.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(menu.IsLeaving());
    EXPECT_EQ(TakeSounds().Count(UI::kAcceptedEvent), 0u);
    Press(SDL_SCANCODE_DOWN);
    // Two presses of Down from row 0, one before the failed accept and one after it, give row 2:
    // the accept neither moved the focus nor blocked the input.
    EXPECT_EQ(FocusedRow(menu), 2) << "the menu answers on";
}

TEST_F(FrontEndTest, HiddenSequencesCompleteAndAWrongActionResetsThem)
{
    // Turns an action name of a sequence into the arrow key that triggers it. Any name other than
    // the first three gives Right, so this fits only sequences made of the four directions.
    const auto keyOf = [](const char* action)
    {
        const std::string name = action;
        return name == "ACTION_Up"     ? SDL_SCANCODE_UP
               : name == "ACTION_Down" ? SDL_SCANCODE_DOWN
               : name == "ACTION_Left" ? SDL_SCANCODE_LEFT
                                       : SDL_SCANCODE_RIGHT;
    };
    // After the first two steps a key goes in between, then the steps go on
    // from `resumeAt`.
    struct Case
    {
        const char* label;
        std::string_view scene;
        const std::array<const char*, 8>* steps;
        SDL_Scancode between; // SDL_SCANCODE_UNKNOWN: nothing
        // With 2 the sequence simply goes on after its first two steps. With 1 the second step is
        // pressed again, as it would have to be if the key in between had counted as a new first
        // step.
        size_t resumeAt;
        bool completes;
    };
    const auto* pong = &GameMainMenuScene::kPongSequence;
    const auto* ticTacToe = &GameMainMenuScene::kTicTacToeSequence;
    const Case cases[] = {
        {"pong", FrontEnd::kPongSceneName, pong, SDL_SCANCODE_UNKNOWN, 2, true},
        {"tic-tac-toe", FrontEnd::kTicTacToeSceneName, ticTacToe, SDL_SCANCODE_UNKNOWN, 2, true},
        // The breaking action is the sequence's first; were it a new start,
        // the steps that follow would complete the sequence.
        {"pong broken by its first", FrontEnd::kPongSceneName, pong, SDL_SCANCODE_UP, 1, false},
        {"tic-tac-toe broken by its first", FrontEnd::kTicTacToeSceneName, ticTacToe, SDL_SCANCODE_LEFT, 1, false},
        // A cursor key on the keypad carries a range and no action.
        {"pong past a range-only record", FrontEnd::kPongSceneName, pong, SDL_SCANCODE_KP_8, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        StandIn(c.scene);
        GameMainMenuScene& menu = Open<GameMainMenuScene>();
        Slide(menu);
        Press(keyOf((*c.steps)[0]));
        Press(keyOf((*c.steps)[1]));
        // In a broken case this makes ten presses: two steps, the breaking key and then steps 1 to
        // 7. The last eight of them spell the full sequence, so the menu would leave if the
        // breaking key were taken as a start.
        if (c.between != SDL_SCANCODE_UNKNOWN)
            Press(c.between);
        for (size_t i = c.resumeAt; i < c.steps->size(); ++i)
            Press(keyOf((*c.steps)[i]));
        // In a broken case the menu is still open here, and the Open of the next case replaces it.
        EXPECT_EQ(menu.IsLeaving(), c.completes);
        if (c.completes)
        {
            Slide(menu);
            Frame();
            EXPECT_TRUE(TopIsStandIn());
        }
    }
}

// Back opens the question above the menu; the menu ignores everything under
// it, comes back with its enter slide and stays deaf for the block length.
TEST_F(FrontEndTest, BackOpensTheQuestionAndTheMenuIsDeafUnderItAndJustAfter)
{
    GameMainMenuScene& menu = Open<GameMainMenuScene>();
    Slide(menu);
    Press(SDL_SCANCODE_ESCAPE);
    // The block starts with the press itself, before the exit slide has run and the question is
    // there.
    EXPECT_TRUE(menu.IsInputBlocked());
    Slide(menu);
    Frame();
    ExitConfirmationScene& question = Top<ExitConfirmationScene>();
    // The menu stays on the stack below the question, which is why the reference to it can still
    // be used in the rest of the test.
    ASSERT_EQ(engine->sceneManager.GetStack().size(), 2u);
    // The question drops input during its own enter slide. Ending the slide first makes sure that
    // the key below is live, so the menu stays still because it is covered and not because no
    // scene is listening.
    Slide(question);
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(FocusedRow(menu), 0) << "the menu under the question ignores input";

    // Back in the question is the same as NO: it closes and the program goes on.
    Press(SDL_SCANCODE_ESCAPE);
    Slide(question);
    Frame();
    ASSERT_EQ(engine->sceneManager.GetTopScene(), &menu);
    EXPECT_FALSE(engine->quit);
    EXPECT_TRUE(menu.IsInputBlocked());
    menu.Update(0.25f); // the enter slide, which does not count
    for (X::Entity row : menu.GetButtons().GetMembers())
        EXPECT_TRUE(Visible(menu, row)) << "the rows are back";
    // The block is still on after 0.3 s and gone after 0.6 s, so its length lies between the two.
    // The 0.25 s of the enter slide come on top of that.
    menu.Update(0.3f);
    EXPECT_TRUE(menu.IsInputBlocked());
    menu.Update(0.3f);
    // Adds no time but gives the menu one more update, in which a wait that has run out can end.
    menu.Update(0.0f);
    EXPECT_FALSE(menu.IsInputBlocked());
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(FocusedRow(menu), 1);
}

// ---- Exit confirmation -----------------------------------------------------

TEST_F(FrontEndTest, TheQuestionIgnoresItsFirstMomentsAndAcceptAtOnceMeansNo)
{
    GameMainMenuScene& menu = Open<GameMainMenuScene>();
    Slide(menu);
    Press(SDL_SCANCODE_ESCAPE);
    Slide(menu);
    Frame();
    ExitConfirmationScene& question = Top<ExitConfirmationScene>();
    // These two presses take 4 ms in all, so they fall inside the enter slide. Had Left been
    // heard, the focus would be on YES and the Return after it would quit the game.
    Press(SDL_SCANCODE_LEFT);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(question.world.GetComponent<CUIContext>(question.GetContextRoot()).focused, question.GetNo())
        << "input while it slides in is ignored";
    EXPECT_EQ(engine->sceneManager.GetTopScene(), &question);
    Slide(question);
    // With the slide over, the same key is heard. The focus is still on NO, as it was at the
    // start, so accepting closes the question and leaves the quit flag alone.
    Press(SDL_SCANCODE_RETURN);
    Slide(question);
    Frame();
    EXPECT_FALSE(engine->quit);
    EXPECT_EQ(engine->sceneManager.GetStack().size(), 1u) << "NO closes only the question";
    EXPECT_NE(dynamic_cast<GameMainMenuScene*>(engine->sceneManager.GetTopScene()), nullptr);
}

TEST_F(FrontEndTest, LeftAndRightToggleTheAnswersAndYesQuits)
{
    ExitConfirmationScene& question = Open<ExitConfirmationScene>();
    Slide(question);
    const auto focused = [&] { return question.world.GetComponent<CUIContext>(question.GetContextRoot()).focused; };
    const auto pointerX = [&]
    { return question.world.GetComponent<CTransform>(question.GetPointer()).GetPosition().x; };
    // The pointer stands at a fixed offset from the focused answer: 460 is the x of NO, which is
    // focused at the start, and 180 further down is the x of YES.
    EXPECT_EQ(pointerX(), 460.0f + ExitConfirmationScene::kPointerOffset.x);
    // Starting from NO, Left gives YES, Left again gives NO, and Right gives YES. With two answers
    // either key simply changes to the other one.
    for (auto [key, answer] : {std::pair{SDL_SCANCODE_LEFT, question.GetYes()},
                               std::pair{SDL_SCANCODE_LEFT, question.GetNo()},
                               std::pair{SDL_SCANCODE_RIGHT, question.GetYes()}})
    {
        Press(key);
        EXPECT_EQ(focused(), answer);
    }
    EXPECT_EQ(pointerX(), 180.0f + ExitConfirmationScene::kPointerOffset.x);
    Press(SDL_SCANCODE_RETURN);
    // Quitting does not wait for an exit slide; the flag is up as soon as the press is handled.
    // TearDown lowers it again for the tests that follow.
    EXPECT_TRUE(engine->quit);
}

// ---- Intro -----------------------------------------------------------------

// At the game's own pace: each segment is left one update after its time.
TEST_F(FrontEndTest, IntroFadesEachPictureInHoldsAndFadesOut)
{
    IntroScene& intro = Open<IntroScene>();
    struct Row
    {
        float time;
        int picture; // the one visible, -1 for none
        float alpha;
    };
    // Each picture takes 1 s to fade in, 2 s of hold and 1 s to fade out, with a gap of 0.5 s
    // before the next, so the pictures start at 0, 4.5, 9 and 13.5 s. Half of each fade-in is then
    // at 0.5, 5, 9.5 and 14 s, and half of D's fade-out at 13.5 + 1 + 2 + 0.5 = 17 s.
    const Row rows[] = {
        {0.5f, 0, 0.5f},   // half of A's fade-in: e(0.5) = 0.5
        {0.75f, 0, IntroScene::Ease(0.75f)},
        {2.0f, 0, 1.0f},   // the hold
        {3.5f, 0, 0.5f},   // half of A's fade-out
        {4.25f, -1, 0.0f}, // the gap
        {5.0f, 1, 0.5f},   // B fades in
        {9.5f, 2, 0.5f},   // C
        {11.0f, 2, 1.0f},
        {14.0f, 3, 0.5f},  // D
        {17.0f, 3, 0.5f},  // D fades out; no gap after it
    };
    const float frame = 1.0f / 60.0f;
    float time = 0.0f;
    for (const Row& row : rows)
    {
        // Adding 1/60 over and over leaves a small rounding error. The margin keeps the loop from
        // running one more frame when the sum has come out just below the wanted time.
        while (time < row.time - 1e-4f)
        {
            intro.Update(frame);
            time += frame;
        }
        SCOPED_TRACE(::testing::Message() << "t = " << row.time);
        for (int i = 0; i < IntroScene::kPictures; ++i)
            EXPECT_EQ(Visible(intro, intro.GetPicture(i)), i == row.picture) << "picture " << i;
        if (row.picture >= 0)
        {
            // The tolerance allows for segments that end an update late: one frame is about 0.017
            // of a fade that lasts a second.
            EXPECT_NEAR(Alpha(intro, intro.GetPicture(row.picture)), row.alpha, 0.05f);
        }
    }
}

// A long frame (a stall) runs past a segment's end for one update: the
// picture is drawn fully faded in, not beyond.
TEST_F(FrontEndTest, ALongFrameKeepsTheFadeWithinItsRange)
{
    IntroScene& intro = Open<IntroScene>();
    intro.Update(0.9f);
    // The fade-in lasts 1 s and stands at 0.9 s here, so this step takes it to 2.9 s. The fade has
    // to be cut off at its end for the alpha to come out as exactly 1.
    intro.Update(2.0f);
    EXPECT_FLOAT_EQ(Alpha(intro, intro.GetPicture(0)), 1.0f);
}

TEST_F(FrontEndTest, IntroSkipsByItsSegmentAndLeavesFromTheLast)
{
    IntroScene& intro = Open<IntroScene>();
    struct Skip
    {
        int picture; // the picture shown opaque after the skip, -1: leaving
    };
    // The first press comes during A's fade-in and goes straight to B's hold, so a skip passes
    // over both the rest of a picture and the next one's fade-in. The fourth press has no picture
    // left to go to and starts the leave.
    for (const Skip skip : {Skip{1}, Skip{2}, Skip{3}, Skip{-1}})
    {
        Press(SDL_SCANCODE_RETURN);
        if (skip.picture < 0)
        {
            EXPECT_TRUE(intro.IsLeaving());
            break;
        }
        // A picture has four segments (fade-in, hold, fade-out, gap), so the hold of picture n has
        // the index 4n + 1: 5 for B, 9 for C and 13 for D.
        EXPECT_EQ(intro.GetTimeline().GetCurrent(), 4 * skip.picture + 1);
        EXPECT_TRUE(Visible(intro, intro.GetPicture(skip.picture)));
        EXPECT_FLOAT_EQ(Alpha(intro, intro.GetPicture(skip.picture)), 1.0f);
    }
    Press(SDL_SCANCODE_RETURN); // a press while leaving starts nothing again
    Slide(intro);
    Frame();
    EXPECT_NE(dynamic_cast<GameMainMenuScene*>(engine->sceneManager.GetTopScene()), nullptr);
    EXPECT_EQ(engine->sceneManager.GetStack().size(), 1u);
}

// The mouse is one state for every device: with a pad connected, one click
// reaches the intro through two mappers in one frame and must skip once.
TEST_F(FrontEndTest, OneClickWithAPadConnectedSkipsOnce)
{
    Plug();
    IntroScene& intro = Open<IntroScene>();
    // Without a second device the click would go through one mapper only, and the check below
    // would pass without testing anything.
    ASSERT_GE(Input::InputManager::Get()->GetDeviceIds().size(), 2u);
    // This is the button state the input manager reads for its devices, not the one of the
    // FakeMouse that the UI cursor uses.
    keys->mouseButtons = 1;
    Frame();
    keys->mouseButtons = 0;
    Frame();
    // A second skip from the same click would have gone on to the hold of picture C, at index 9.
    EXPECT_EQ(intro.GetTimeline().GetCurrent(), 5) << "one skip: picture B's hold";
}

TEST_F(FrontEndTest, WithoutInputTheIntroLeavesAfterItsPicturesAndTheMusicStartsOnce)
{
    IntroScene& intro = Open<IntroScene>();
    const float frame = 1.0f / 60.0f;
    float time = 0.0f;
    // The bound of 30 s ends the loop if the intro never leaves; the check of the time below then
    // fails.
    while (!intro.IsLeaving() && time < 30.0f)
    {
        intro.Update(frame);
        time += frame;
    }
    // Three pictures with their gaps take 4.5 s each and D, which has no gap after it, takes 4 s:
    // 13.5 + 4 = 17.5 s.
    EXPECT_NEAR(time, 17.5f, 2.5f * frame);
    // From here on a Frame follows each step, because the menu can only take over when the scene
    // queue runs. Once it has, the condition merely compares the address of the intro and does not
    // touch the scene.
    while (engine->sceneManager.GetTopScene() == &intro && time < 30.0f)
    {
        intro.Update(frame);
        time += frame;
        Frame();
    }
    // The leave transition adds 0.2 s to the 17.5 s. The margin is wider than above because each
    // pass also runs a frame of the engine.
    EXPECT_NEAR(time, 17.7f, 4.0f * frame);
    EXPECT_NE(dynamic_cast<GameMainMenuScene*>(engine->sceneManager.GetTopScene()), nullptr);
    EXPECT_EQ(TakeSounds().Count(MatchContent::kMenuMusicEvent), 1u) << "posted once across intro and menu";
}

// ---- Game-mode select ------------------------------------------------------

TEST_F(FrontEndTest, TheDescriptionFollowsTheFocusByKeysAndByCursor)
{
    GameModeSelectScene& select = Open<GameModeSelectScene>();
    Slide(select);
    // Both helpers read the component anew on each call, so they show the state after the latest
    // press.
    const auto description = [&] { return select.world.GetComponent<CTextBox>(select.GetDescription()).text; };
    const auto highlightY = [&] { return select.world.GetComponent<CTransform>(select.GetHighlight()).GetPosition().y; };
    ASSERT_EQ(select.GetRows().size(), 3u);
    EXPECT_EQ(select.GetRows()[1].text, "NEO DEATHMATCH");
    EXPECT_EQ(description(), GetGameModeInfo(0).description);

    struct Step
    {
        SDL_Scancode key;
        int row;
    };
    // No wrap: Down on the last and Up on the first keep the focus.
    for (const Step step : {Step{SDL_SCANCODE_UP, 0}, Step{SDL_SCANCODE_DOWN, 1}, Step{SDL_SCANCODE_DOWN, 2},
                            Step{SDL_SCANCODE_DOWN, 2}, Step{SDL_SCANCODE_UP, 1}})
    {
        // Row 0 stays at 0 on Up and row 2 stays at 2 on Down, so the rows visited are 0, 1, 2, 2,
        // 1. Ending on row 1 means the cursor check below has a real change of focus to show.
        Press(step.key);
        EXPECT_EQ(description(), GetGameModeInfo(step.row).description) << "row " << step.row;
        // The highlight sits at y = 260 for the first row and moves down by one button spacing for
        // each row below it.
        EXPECT_FLOAT_EQ(highlightY(), 260.0f - GameModeSelectScene::kButtonSpacing * static_cast<float>(step.row));
    }

    mouse.MoveTo({320.0f, 260.0f}); // onto the first button
    Frame();
    EXPECT_EQ(description(), GetGameModeInfo(0).description);
    EXPECT_FLOAT_EQ(highlightY(), 260.0f);
}

TEST_F(FrontEndTest, AModeIsAskedForOnlyOnceTheExitEndsAndBackDuringItWins)
{
    std::vector<int> asked;
    // The factory only notes the index it is asked for and builds nothing. It refers to the local
    // list, so it has to be uninstalled before the list goes out of scope at the end of the test.
    InstallGameModeFactory(
        [&asked](int index) -> KorvaneGameMode*
        {
            asked.push_back(index);
            return nullptr;
        });
    struct Case
    {
        const char* label;
        bool backDuringExit;
    };
    for (const Case c : {Case{"the mode", false}, Case{"back wins", true}})
    {
        SCOPED_TRACE(c.label);
        GameModeSelectScene& select = Open<GameModeSelectScene>();
        // A mode the factory does not build leaves the last screen covered,
        // asking on every frame until it is replaced (here, by Open).
        asked.clear();
        Slide(select);
        // Two presses of Down lead from the first row to the third, whose index is the one
        // expected as GameModes::kOddball.
        Press(SDL_SCANCODE_DOWN);
        Press(SDL_SCANCODE_DOWN);
        Press(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(select.IsLeaving());
        if (c.backDuringExit)
            Press(SDL_SCANCODE_ESCAPE);
        // Up to here the exit has moved on by a few milliseconds only, with or without the press
        // of Back.
        EXPECT_TRUE(asked.empty()) << "nothing is asked while the exit runs";
        Slide(select);
        // The one frame after the exit makes exactly one request, which is why the list below
        // holds a single entry. With Back the same frame opens the main menu, and the mode chosen
        // first is dropped.
        Frame();
        if (c.backDuringExit)
        {
            EXPECT_TRUE(asked.empty());
            EXPECT_NE(dynamic_cast<GameMainMenuScene*>(engine->sceneManager.GetTopScene()), nullptr);
        }
        else
            EXPECT_EQ(asked, std::vector<int>{GameModes::kOddball});
    }
    InstallGameModeFactory({});
}

// ---- How to play -----------------------------------------------------------

TEST_F(FrontEndTest, PagesTurnInARingAndOnlyTheFocusedPageShows)
{
    HowToPlayScene& howTo = Open<HowToPlayScene>();
    Slide(howTo);
    struct Step
    {
        SDL_Scancode key;
        int page;
    };
    // There are five pages, so the fifth press of Right comes back from page 4 to page 0, and Left
    // from page 0 goes to page 4.
    const Step steps[] = {{SDL_SCANCODE_RIGHT, 1}, {SDL_SCANCODE_RIGHT, 2}, {SDL_SCANCODE_RIGHT, 3},
                          {SDL_SCANCODE_RIGHT, 4}, {SDL_SCANCODE_RIGHT, 0}, {SDL_SCANCODE_LEFT, 4},
                          {SDL_SCANCODE_LEFT, 3}};
    for (const Step step : steps)
    {
        Press(step.key);
        SCOPED_TRACE(::testing::Message() << "page " << step.page);
        for (int page = 0; page < HowToPlayScene::kPages; ++page)
        {
            const X::Entity picture = howTo.GetPages().GetMembers()[static_cast<size_t>(page)];
            const X::Entity radio = howTo.GetRadios().GetMembers()[static_cast<size_t>(page)];
            EXPECT_EQ(Visible(howTo, picture), page == step.page) << "page " << page;
            // The offset of half a texture switches a radio button to its marked look; the other
            // four must be back at 0.
            EXPECT_FLOAT_EQ(howTo.world.GetComponent<CUniformsForward>(radio).uvOffset.y,
                            page == step.page ? 0.5f : 0.0f);
        }
        // The five clips begin at different frames, so the first frame is enough to tell which
        // clip is playing.
        EXPECT_EQ(howTo.world.GetComponent<CAnimation>(howTo.GetAnimation()).startFrame,
                  howTo.GetClip(step.page).startFrame);
    }
}

TEST_F(FrontEndTest, ComingBackToAPageRestartsItsClip)
{
    HowToPlayScene& howTo = Open<HowToPlayScene>();
    Slide(howTo);
    Press(SDL_SCANCODE_RIGHT);
    Press(SDL_SCANCODE_RIGHT);
    CAnimation& shown = howTo.world.GetComponent<CAnimation>(howTo.GetAnimation());
    // Taken as seconds, 30 steps of 0.03 make 0.9 s. The clip of page 2 lasts 80 + 23 * 20 + 80 =
    // 620 ms, so it has had time to run to its end.
    for (int i = 0; i < 30; ++i)
        shown.StepFrames(0.03f);
    ASSERT_GT(shown.currentFrame, 0) << "the clip has run on";
    // Goes to page 3 and back to page 2, so the clip that has just been played is asked for a
    // second time.
    Press(SDL_SCANCODE_RIGHT);
    Press(SDL_SCANCODE_LEFT);
    const CAnimation& again = howTo.world.GetComponent<CAnimation>(howTo.GetAnimation());
    // Frame 27 is where the clip of page 2 starts in the sheet, while currentFrame counts from the
    // clip's own start, so a restarted clip has 0 there.
    EXPECT_EQ(again.startFrame, 27);
    EXPECT_EQ(again.currentFrame, 0);
    EXPECT_FALSE(again.finished);
}

TEST_F(FrontEndTest, TheClipsHoldTheirEndFramesLongerAndAreInTheLibrary)
{
    HowToPlayScene& howTo = Open<HowToPlayScene>();
    struct Row
    {
        int page;
        int32_t start;
        int32_t frames;
    };
    // The clips share one sheet of 10 x 11 cells and lie one after the other, with one cell left
    // out after each of the first three: 0 to 25, 27 to 51, 53 to 77, 79 to 103 and then the
    // single frame 104. The last one is still inside the 110 cells.
    for (const Row row : {Row{0, 104, 1}, Row{1, 0, 26}, Row{2, 27, 25}, Row{3, 53, 25}, Row{4, 79, 25}})
    {
        SCOPED_TRACE(::testing::Message() << "page " << row.page);
        const CAnimation& clip = howTo.GetClip(row.page);
        EXPECT_EQ(clip.startFrame, row.start);
        EXPECT_EQ(clip.frameCount, row.frames);
        EXPECT_EQ(clip.columns, 10);
        EXPECT_EQ(clip.rows, 11);
        if (row.frames == 1)
        {
            EXPECT_EQ(clip.frameDurationsMs[0], 320) << "the only frame is first and last";
        }
        else
        {
            EXPECT_EQ(clip.frameDurationsMs[0], 80);
            EXPECT_EQ(clip.frameDurationsMs[1], 20);
            // Durations are indexed from the clip's own start, so the last frame of a clip of 25
            // is at index 24.
            EXPECT_EQ(clip.frameDurationsMs[static_cast<size_t>(row.frames - 1)], 80);
        }
        // The library finds a clip by its name together with its texture index, so the index has
        // to come from the clip of the same scene.
        const CAnimation stored =
            AnimationLibrary::Get({"HowTo" + std::to_string(row.page), clip.textureIndex});
        EXPECT_EQ(stored.startFrame, row.start);
        EXPECT_EQ(stored.frameCount, row.frames);
    }
}

// ---- Options ---------------------------------------------------------------

TEST_F(FrontEndTest, VolumesOpenAtTheirParameterStepClampAndRound)
{
    struct Case
    {
        const char* label;
        int row;
        uint32_t start;
        std::vector<SDL_Scancode> keys; // after moving to the row
        float slider;
        float stored;
    };
    // A step is a tenth of the slider, or 10 on the stored scale of 0 to 100. From 50, three steps
    // up give 0.8 and 80; from 100, a step up changes nothing.
    const Case cases[] = {
        {"two steps down from full store 80", 0, 100, {SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT}, 0.8f, 80.0f},
        {"raising at full keeps 100", 0, 100, {SDL_SCANCODE_RIGHT}, 1.0f, 100.0f},
        {"lowering at 0 keeps 0", 1, 0, {SDL_SCANCODE_LEFT}, 0.0f, 0.0f},
        {"three steps up from half", 1, 50, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT}, 0.8f, 80.0f},
        {"seven steps down from 70", 2, 70, std::vector<SDL_Scancode>(7, SDL_SCANCODE_LEFT), 0.0f, 0.0f},
        {"one up from 30", 2, 30, {SDL_SCANCODE_RIGHT}, 0.4f, 40.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // All volumes start from 100, so the check at the end of the case can tell whether the
        // slider touched a parameter that is not its own.
        for (const OptionsScene::VolumeRow& row : OptionsScene::kVolumeRows)
            Audio::SetRTPC(row.parameter, 100);
        const uint32_t parameter = OptionsScene::kVolumeRows[static_cast<size_t>(c.row)].parameter;
        // The start value must be set before the scene opens, because the sliders take their
        // positions from the parameters at that point.
        Audio::SetRTPC(parameter, c.start);
        OptionsScene& options = Open<OptionsScene>();
        EXPECT_FLOAT_EQ(options.GetSlider(c.row).value, static_cast<float>(c.start) / 100.0f);
        Slide(options);
        for (int i = 0; i < c.row; ++i)
            Press(SDL_SCANCODE_DOWN);
        for (SDL_Scancode key : c.keys)
            Press(key);
        // Repeated steps of 0.1 are not exact in floating point, so the slider is compared with a
        // tolerance. The stored volume is rounded to a whole number and can be compared exactly.
        EXPECT_NEAR(options.GetSlider(c.row).value, c.slider, 1e-5f);
        EXPECT_EQ(Audio::GetRTPC(parameter), c.stored);
        for (const OptionsScene::VolumeRow& row : OptionsScene::kVolumeRows)
            if (row.parameter != parameter)
            {
                EXPECT_EQ(Audio::GetRTPC(row.parameter), 100.0f) << row.label << " is left alone";
            }
    }
    // The volumes belong to the shared program and outlive the scene, so they go back to 100 for
    // the tests that follow.
    for (const OptionsScene::VolumeRow& row : OptionsScene::kVolumeRows)
        Audio::SetRTPC(row.parameter, 100);
}

TEST_F(FrontEndTest, TheHiddenParticlesRowIsSkippedAndTheArrowsStepByCursor)
{
    Audio::SetRTPC(Audio::kMusicVolumeParameter, 50);
    OptionsScene& options = Open<OptionsScene>();
    Slide(options);
    const auto focused = [&] { return options.world.GetComponent<CUIContext>(options.GetContextRoot()).focused; };
    const auto pointerY = [&] { return options.world.GetComponent<CTransform>(options.GetPointer()).GetPosition().y; };
    EXPECT_EQ(focused(), options.GetLabel(0));
    EXPECT_FALSE(Visible(options, options.GetParticles()));
    Press(SDL_SCANCODE_UP);
    // The focus wraps upwards here: from the first label it passes the invisible PARTICLES row and
    // stops at the full-screen switch. The Down further below takes the same way back.
    EXPECT_EQ(focused(), options.GetFullScreen()) << "Up from MASTER skips PARTICLES";
    EXPECT_FLOAT_EQ(pointerY(), 86.4f);
    Press(SDL_SCANCODE_LEFT);
    EXPECT_EQ(focused(), options.GetFullScreen()) << "Left on the switch does nothing";
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(focused(), options.GetLabel(0));

    // The music slider's raise arrow, hovered and clicked: one step, and the
    // arrow's own accept sound beside the step's.
    const X::Entity arrow = options.GetSlider(1).GetRightArrow();
    // The position is asked for in world space, as the arrow is part of the slider and its own
    // transform need not be a place on the screen.
    const glm::vec2 at = TransformHandle::MakeInWorld(options.world, arrow).GetWorldPosition();
    mouse.MoveTo(at);
    Frame();
    EXPECT_EQ(focused(), arrow);
    const float before = options.GetSlider(1).value;
    // Hovering has already moved the focus and may have made sounds, so the log is emptied before
    // the click is counted.
    TakeSounds();
    mouse.buttons = 1;
    Frame();
    mouse.buttons = 0;
    Frame();
    // From 0.5 this gives 0.6, and 60 in the parameter. The button was down for one frame and up
    // for the next, and this must count as a single step.
    EXPECT_NEAR(options.GetSlider(1).value, before + 0.1f, 1e-5f);
    EXPECT_EQ(Audio::GetRTPC(Audio::kMusicVolumeParameter), std::round((before + 0.1f) * 100.0f));
    EXPECT_EQ(TakeSounds().Count(UI::kAcceptedEvent), 2u);
    Audio::SetRTPC(Audio::kMusicVolumeParameter, 100);
}

TEST_F(FrontEndTest, TogglingFullScreenTwiceKeepsDrawing)
{
    OptionsScene& options = Open<OptionsScene>();
    Slide(options);
    Press(SDL_SCANCODE_UP);
    ASSERT_EQ(options.world.GetComponent<CUIContext>(options.GetContextRoot()).focused, options.GetFullScreen());
    // Two toggles bring the window back to the mode it started in, so later tests are not
    // affected.
    for (int toggle = 0; toggle < 2; ++toggle)
    {
        Press(SDL_SCANCODE_RETURN);
        for (int frame = 0; frame < 3; ++frame)
        {
            Frame();
            // Frame only updates the engine; the drawing needs its own call. Three rounds after
            // each switch make the renderer go on working with the changed window.
            Game::Render(Shared().game);
        }
    }
    EXPECT_EQ(engine->sceneManager.GetTopScene(), &options);
}

// ---- Credits ---------------------------------------------------------------

TEST_F(FrontEndTest, TheCreditsLeaveAfterTheirTimeAndEveryExitStopsTheMusic)
{
    enum class How
    {
        Time,
        Back,
        AcceptWhileEntering,
    };
    // Three ways out of the credits share the checks at the end: whatever started the leave, the
    // music must be stopped and the main menu must follow.
    for (How how : {How::Time, How::Back, How::AcceptWhileEntering})
    {
        SCOPED_TRACE(static_cast<int>(how));
        CreditsScene& credits = Open<CreditsScene>();
        TakeSounds();
        if (how == How::AcceptWhileEntering)
        {
            Press(SDL_SCANCODE_RETURN);
            EXPECT_TRUE(credits.IsLeaving()) << "accepted during the enter slide";
            // The timer counts down from kDuration. The two frames of the press are 2 ms, within
            // the margin of 0.01, so the value shows that no part of the scroll has been used up.
            EXPECT_GT(credits.GetCredits().GetClock().timer, CreditsScene::kDuration - 0.01f)
                << "the scroll never ran";
        }
        credits.Update(0.25f); // the enter slide
        if (how == How::Time)
        {
            const float frame = 1.0f / 30.0f;
            float time = 0.0f;
            // The bound of 80 s only ends the loop if the scene never leaves; the time is measured
            // from the end of the enter slide.
            while (!credits.IsLeaving() && time < 80.0f)
            {
                credits.Update(frame);
                time += frame;
            }
            EXPECT_NEAR(time, CreditsScene::kDuration, 2.0f * frame);
        }
        else if (how == How::Back)
        {
            credits.Update(1.0f);
            Press(SDL_SCANCODE_ESCAPE);
        }
        ASSERT_TRUE(credits.IsLeaving());
        Slide(credits);
        Frame();
        const Sounds sounds = TakeSounds();
        // One stop is enough and more than one is accepted, because what matters is that no exit
        // leaves the music running.
        EXPECT_GE(std::count(sounds.stopped.begin(), sounds.stopped.end(), MatchContent::kCreditsMusicEvent), 1);
        EXPECT_NE(dynamic_cast<GameMainMenuScene*>(engine->sceneManager.GetTopScene()), nullptr);
    }
}

// ---- Pictures at the program's 1280 x 720 ----------------------------------

class FrontEndPictureTest : public FrontEndTest
{
  protected:
    Golden::Pixels Capture(int frames = 2) { return ProgramProbe::Capture(Shared(), frames); }
};

TEST_F(FrontEndPictureTest, MainMenu)
{
    GameMainMenuScene& menu = Open<GameMainMenuScene>();
    // The background time is a global that runs on from test to test, so it is set to zero to give
    // the moving background the same phase in each picture.
    UI::menuBackgroundTime = 0.0f;
    Slide(menu);
    // A step of zero brings what is drawn up to date after the slide without moving any time.
    menu.Update(0.0f);
    // The version names the commit; the picture keeps one line of its kind.
    menu.world.GetComponent<CTextBox>(menu.GetVersion().GetText()).SetText("build 0000000 (front-end)");
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "FrontEndMainMenu"));
}

TEST_F(FrontEndPictureTest, QuestionOverTheMenu)
{
    GameMainMenuScene& menu = Open<GameMainMenuScene>();
    UI::menuBackgroundTime = 0.0f;
    Slide(menu);
    // The question is pushed directly and not through Back, so the menu does not play its exit and
    // its rows are still in the picture.
    SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ExitConfirmationScene>());
    Frame();
    Slide(Top<ExitConfirmationScene>());
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "FrontEndExitQuestion"));
}

TEST_F(FrontEndPictureTest, ModeSelect)
{
    UI::menuBackgroundTime = 0.0f;
    GameModeSelectScene& select = Open<GameModeSelectScene>();
    Slide(select);
    Press(SDL_SCANCODE_DOWN);
    select.Update(0.0f);
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "FrontEndModeSelect"));
}

TEST_F(FrontEndPictureTest, HowToPlayPage)
{
    HowToPlayScene& howTo = Open<HowToPlayScene>();
    Slide(howTo);
    Press(SDL_SCANCODE_RIGHT);
    // A still frame of the clip: the animation pass steps it while drawing.
    howTo.world.GetComponent<CAnimation>(howTo.GetAnimation()).paused = true;
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "FrontEndHowToPlay"));
}

TEST_F(FrontEndPictureTest, Options)
{
    for (const OptionsScene::VolumeRow& row : OptionsScene::kVolumeRows)
        Audio::SetRTPC(row.parameter, 100);
    // Set before the scene opens, so the music slider starts at 0.6 and the picture shows one
    // slider that differs from the others.
    Audio::SetRTPC(Audio::kMusicVolumeParameter, 60);
    OptionsScene& options = Open<OptionsScene>();
    Slide(options);
    Press(SDL_SCANCODE_DOWN);
    options.Update(0.0f);
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "FrontEndOptions"));
    Audio::SetRTPC(Audio::kMusicVolumeParameter, 100);
}

TEST_F(FrontEndPictureTest, CreditsPartWay)
{
    CreditsScene& credits = Open<CreditsScene>();
    credits.Update(0.25f);
    // Moves the scroll to three tenths of its time in a single step, once the enter slide is over.
    credits.Update(CreditsScene::kDuration * 0.3f);
    credits.Update(0.0f); // a frame shows where the last one left the scroll
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "FrontEndCredits"));
}

TEST_F(FrontEndPictureTest, IntroMidFade)
{
    IntroScene& intro = Open<IntroScene>();
    Press(SDL_SCANCODE_RETURN); // to B's hold
    // The hold lasts 2 s and is left only in the update after it has run out, so the time is given
    // in two steps: the first uses up the hold and the second fades the picture part of the way.
    intro.Update(2.1f);          // into B's fade-out
    intro.Update(0.5f);
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "FrontEndIntroMidFade"));
}
} // namespace
