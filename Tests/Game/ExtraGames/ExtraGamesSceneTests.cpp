// The three games on the real program: one engine per test program, built by
// Game::Startup as the game builds it (Xvfb, lavapipe, the validation layer),
// on a copy of the asset tree with its own save folder. Keys come from a
// FakeInputStateSource behind the engine's input manager and SDL key events,
// pads from SDL virtual controllers, the mouse from a fake installed as the
// process-wide mouse. The front end is not in this library, so a stand-in
// scene is registered under the main menu's name where a test needs it.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Core/SharedProgramGame.h"
#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/Assets/CSerializedData.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/KSound.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Engine/Source/Serialization/NBTWriter.h"
#include "Game/ExtraGames/MinesweeperGameScene.h"
#include "Game/ExtraGames/MinesweeperMenuScene.h"
#include "Game/ExtraGames/PongScene.h"
#include "Game/ExtraGames/SceneByName.h"
#include "Game/ExtraGames/TicTacToeScene.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/MouseSource.h"
#include "Game/UI/UIHelpers.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace
{
// Has no behaviour of its own. Tests recognise it with a dynamic_cast on the top scene, which
// proves that a game really left for the scene registered under the main menu's name.
class StandInMainMenu : public Scene<StandInMainMenu>
{
};

// Tests write these fields and the next Frame reads them. The position is in window pixels with y
// down, and buttons is an SDL mask: 1 is left, 4 is right, and 1 | 4 is both at once.
class FakeMouse : public MouseSource
{
  public:
    int32_t x = 0;
    int32_t y = 0;
    uint32_t buttons = 0;
    // At 640 x 360 one window pixel is one UI unit, so tests that keep this size need no scaling.
    // Click sets 1280 x 720 and doubles its coordinates instead.
    glm::ivec2 size{640, 360};

    glm::ivec2 RelativeMotion() override { return {0, 0}; }
    uint32_t State(int32_t& outX, int32_t& outY) override
    {
        outX = x;
        outY = y;
        return buttons;
    }
    glm::ivec2 WindowSize() override { return size; }
};

// Every fixture goes through this one name, so all tests share one engine, one key source and one
// save folder. Whatever a test changes there has to be undone in TearDown.
ProgramProbe::SharedGame& Shared()
{
    return ProgramProbe::Shared("korvane-extra-games");
}

class ExtraGamesTest : public GpuTest::Test
{
  protected:
    void SetUp() override
    {
        engine = Shared().game.engine;
        keys = Shared().keys;
        // The engine side keeps a pointer to a member of this fixture, so TearDown must clear it
        // before the fixture is destroyed.
        SetDefaultMouseSource(&mouse);
        Frame();
    }

    void TearDown() override
    {
        // The pads go first, so the two frames below already run without them and the next test
        // does not start with this test's controllers.
        pads.clear();
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        Frame();
        // Give the main menu's name back to whoever held it before the test.
        engine->sceneManager.RegisterScene(SceneId::Of<StandInMainMenu>(), {"Stand-in", nullptr});
        if (realMainMenu.type != nullptr)
            engine->sceneManager.RegisterScene(realMainMenu, *engine->sceneManager.FindSceneInfo(realMainMenu));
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
        // The fixed step holds for this one Update only. Zero is put back because the engine
        // outlives the test.
        engine->fixedDeltaTime = 0.0f;
    }

    // Replacing scenes only queues the change; the Frame after it carries it out. The stack must
    // then hold exactly the new scene. The function returns void because the ASSERT macros need
    // that.
    void Open(std::string_view name)
    {
        ASSERT_TRUE(ExtraGames::ReplaceScenesByName(engine->sceneManager, name)) << name;
        Frame();
        ASSERT_EQ(engine->sceneManager.GetStack().size(), 1u);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Do not use the
    // reference after a frame that may have replaced the scene.
    template <typename T> T& Top()
    {
        T* scene = dynamic_cast<T*>(engine->sceneManager.GetTopScene());
        EXPECT_NE(scene, nullptr);
        return *scene;
    }

    void RegisterStandInMainMenu()
    {
        realMainMenu = engine->sceneManager.FindSceneByName(ExtraGames::kMainMenuSceneName);
        engine->sceneManager.RegisterScene(SceneId::Of<StandInMainMenu>(),
                                           {"Game Main Menu Scene", &Scene<StandInMainMenu>::Create});
    }

    // The key stays down through every following Frame until it is released with a second call.
    // Nothing reacts to the change before the next Frame.
    void Hold(SDL_Scancode scancode, bool down)
    {
        ASSERT_TRUE(ProgramProbe::PushKey(*keys, scancode, down)) << SDL_GetError();
    }

    // The second frame, with the key up, is what makes a following Press of the same key count as
    // a new press and not as one long hold.
    void Press(SDL_Scancode scancode)
    {
        Hold(scancode, true);
        Frame();
        Hold(scancode, false);
        Frame();
    }

    // The two frames give the engine time to notice the pad and assign it a device id. The
    // reference stays valid when more pads are added, because the vector holds pointers and not
    // the controllers themselves.
    VirtualController& Plug()
    {
        pads.push_back(std::make_unique<VirtualController>());
        Frame();
        Frame();
        return *pads.back();
    }

    // Returns the ids posted on the global object since the log was last cleared, in order, then
    // clears the whole log. Stop records are dropped too, so a test that needs those must read the
    // log itself. Calling it and ignoring the result discards earlier sounds.
    static std::vector<uint64_t> PostedEvents()
    {
        std::vector<uint64_t> events;
        for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
            if (record.kind == KSound::Activity::PostEvent && record.target == Audio::kGlobalObject)
                events.push_back(record.id);
        KSound::ClearActivityLog();
        return events;
    }

    Engine* engine = nullptr;
    FakeInputStateSource* keys = nullptr;
    FakeMouse mouse;
    // The scene that held the main menu's name before RegisterStandInMainMenu took it; TearDown
    // uses it to restore the registry.
    SceneId realMainMenu;
    std::vector<std::unique_ptr<VirtualController>> pads;
};

// The scene's y axis points up, so a larger result is higher on screen. This is the reverse of the
// mouse's window pixels.
float Y(X::Space& space, X::Entity entity)
{
    return space.GetComponent<CTransform>(entity).GetPosition().y;
}

// ---- Registry ------------------------------------------------------------

TEST_F(ExtraGamesTest, StartupRegistersTheFourScenesByName)
{
    for (const char* name : {"TicTacToe Scene", "Minesweeper Menu", "Minesweeper Game", "Pong Scene"})
        EXPECT_NE(engine->sceneManager.FindSceneByName(name).type, nullptr) << name;
    // The loop proves only that each name leads to some scene; this also proves that the name
    // leads to the right type.
    EXPECT_EQ(engine->sceneManager.FindSceneByName("Pong Scene"), SceneId::Of<PongScene>());
}

// A scene named by a name nobody registered (the main menu while the front
// end is not built) must leave the game on screen, not an empty stack.
TEST_F(ExtraGamesTest, ASceneNamedButNotRegisteredKeepsTheCurrentScene)
{
    Open("Pong Scene");
    EXPECT_FALSE(ExtraGames::ReplaceScenesByName(engine->sceneManager, "No Such Scene"));
    EXPECT_FALSE(ExtraGames::PushSceneByName(engine->sceneManager, "No Such Scene"));
    // A change queued by mistake would show only after a frame has run the queue, so the stack is
    // checked after this and not straight after the calls.
    Frame();
    ASSERT_EQ(engine->sceneManager.GetStack().size(), 1u);
    EXPECT_NE(dynamic_cast<PongScene*>(engine->sceneManager.GetTopScene()), nullptr);
    // Runs only when nobody holds the main menu's name. With a main menu registered, Escape would
    // rightly leave Pong and the check inside would not apply.
    if (engine->sceneManager.FindSceneByName(ExtraGames::kMainMenuSceneName).type == nullptr)
    {
        Press(SDL_SCANCODE_ESCAPE); // Back, with no main menu to go to
        Frame();
        EXPECT_NE(dynamic_cast<PongScene*>(engine->sceneManager.GetTopScene()), nullptr);
    }
}

// ---- Pong ----------------------------------------------------------------

TEST_F(ExtraGamesTest, PongKeyboardMovesItsPaddleUpAndBackReturnsToTheMainMenu)
{
    RegisterStandInMainMenu();
    Open("Pong Scene");
    PongScene& pong = Top<PongScene>();
    const auto* input = static_cast<Input::WindowsInputManager*>(Input::InputManager::Get());
    // The paddle follows the device id: 1 drives the left one, and otherwise the keyboard is
    // expected on the right. The test asks for the id because it depends on which devices are
    // present.
    const X::Entity paddle = input->GetKeyboardDeviceId() == 1 ? pong.leftPaddle : pong.rightPaddle;
    const float before = Y(pong.world, paddle);
    // Five frames of one millisecond give 5 ms of movement. That is little, so the test compares
    // only the direction and not a distance.
    Hold(SDL_SCANCODE_W, true);
    for (int i = 0; i < 5; ++i)
        Frame();
    Hold(SDL_SCANCODE_W, false);
    Frame();
    EXPECT_GT(Y(pong.world, paddle), before) << "W moves the paddle up";

    Press(SDL_SCANCODE_ESCAPE);
    Frame();
    EXPECT_NE(dynamic_cast<StandInMainMenu*>(engine->sceneManager.GetTopScene()), nullptr);
}

// A pad connected during Pong gets the context and moves its paddle; when
// Pong goes, every device's stack is as it was before Pong.
TEST_F(ExtraGamesTest, APadPluggedInDuringPongMovesItsPaddleAndLeavesOtherStacksIntact)
{
    auto* input = Input::InputManager::Get();
    // Context stack depth for each device before Pong opens. It serves twice: an id missing here
    // must be the late pad, and the depths must be the same again once Pong is gone.
    std::map<int32_t, size_t> depths;
    for (int32_t id : input->GetDeviceIds())
        depths[id] = input->GetDevice(id)->GetContextStack().size();

    Open("Pong Scene");
    PongScene& pong = Top<PongScene>();
    VirtualController& pad = Plug();
    const std::vector<int32_t> ids = input->GetDeviceIds();
    int32_t padId = -1;
    for (int32_t id : ids)
        if (!depths.contains(id))
            padId = id;
    ASSERT_NE(padId, -1);
    ASSERT_FALSE(input->GetDevice(padId)->GetContextStack().empty()) << "the late pad got the context";
    // Id 1 plays left and ids 0 and 2 play right. A pad with id 3, for example, would have no
    // paddle, and the check below stops the test before a null entity is used.
    const X::Entity paddle = padId == 1                   ? pong.leftPaddle
                             : (padId == 0 || padId == 2) ? pong.rightPaddle
                                                          : X::NullEntity;
    ASSERT_FALSE(paddle.IsNull()) << "pad id " << padId;
    const float before = Y(pong.world, paddle);
    // SDL reports a stick pushed up as a negative value, while the paddle's y grows upward. The
    // test therefore also covers the change of sign.
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768); // stick up
    for (int i = 0; i < 5; ++i)
        Frame();
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frame();
    EXPECT_GT(Y(pong.world, paddle), before) << "the stick pushed up moves the paddle up";

    // The pad has no depth from before Pong, so it is measured while Pong still runs. With a depth
    // of 1 here, 0 must remain afterwards.
    const size_t padDepthInPong = input->GetDevice(padId)->GetContextStack().size();
    SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
    Frame();
    for (const auto& [id, depth] : depths)
        EXPECT_EQ(input->GetDevice(id)->GetContextStack().size(), depth) << "device " << id;
    EXPECT_EQ(input->GetDevice(padId)->GetContextStack().size(), padDepthInPong - 1) << "only Pong's context goes";
}

TEST_F(ExtraGamesTest, NineAllGoesOnAndTheTenthPointEndsTheGameThenTheMainMenuComes)
{
    RegisterStandInMainMenu();
    Open("Pong Scene");
    PongScene& pong = Top<PongScene>();
    EXPECT_FALSE(Audio::startMenuMusicFlag) << "Pong stopped the menu music";
    // Starting at 8 to 9 needs only two points to cover both cases: the first makes 9 to 9, the
    // second 10 to 9.
    pong.leftScore = 8;
    pong.rightScore = 9;
    CTransform& ball = pong.world.GetComponent<CTransform>(pong.ball);
    // A ball this close to the right border of the 640-wide field gives the point to the left
    // player. The scene's own Update is called so that the test chooses the time step.
    ball.SetPosition({635.0f, 100.0f});
    pong.Update(0.01f);
    EXPECT_EQ(pong.leftScore, 9);
    EXPECT_FALSE(pong.gameOver) << "9 to 9 goes on";
    // The ball is put at the border again so that the next step scores once more and 9 becomes 10.
    ball.SetPosition({635.0f, 100.0f});
    pong.Update(0.01f);
    EXPECT_EQ(pong.leftScore, 10);
    EXPECT_TRUE(pong.gameOver);
    EXPECT_EQ(pong.world.GetComponent<CTextBox>(pong.leftScoreText).text, "10");

    const glm::vec2 frozen = ball.GetPosition();
    const float paddle = Y(pong.world, pong.rightPaddle);
    Hold(SDL_SCANCODE_W, true);
    Frame();
    Hold(SDL_SCANCODE_W, false);
    pong.Update(1.0f);
    EXPECT_EQ(ball.GetPosition(), frozen);
    EXPECT_EQ(Y(pong.world, pong.rightPaddle), paddle) << "input is ignored after the end";
    // Press runs two frames, so a scene change queued by Escape would already have replaced Pong
    // when the top scene is compared.
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(engine->sceneManager.GetTopScene(), &pong) << "Back is ignored after the end";

    // Cleared here so that a stop record found below can come only from the way out of the scene.
    KSound::ClearActivityLog();
    // With the 1.0 s above, 5.5 s of Update have passed since the end, by which time Pong must
    // have queued the main menu. The Frame then makes the switch, and pong must not be used after
    // it.
    pong.Update(4.5f);
    Frame();
    EXPECT_NE(dynamic_cast<StandInMainMenu*>(engine->sceneManager.GetTopScene()), nullptr);
    // The log is read directly because PostedEvents keeps only posted events and would throw the
    // stop record away.
    bool musicStopped = false;
    for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
        musicStopped |= record.kind == KSound::Activity::StopEvent && record.id == PongScene::kMusicEvent;
    EXPECT_TRUE(musicStopped) << "the Pong music stops with the scene";
}

// ---- Minesweeper -----------------------------------------------------------

TEST_F(ExtraGamesTest, MinesweeperFirstClickFloodsAndRightWinsOverLeft)
{
    Open("Minesweeper Game");
    Minesweeper::GameScene& scene = Top<Minesweeper::GameScene>();
    // The mines are placed by the first click, so seeding after Open and before that click is what
    // makes the board repeatable.
    Minesweeper::Random().seed(5);

    // The middle of the window falls on the board: (320 - 170) / 18.75 = 8 across and (360 - 180 -
    // 30) / 18.75 = 8 up.
    mouse.x = 320;
    mouse.y = 180;
    mouse.size = {0, 0};
    mouse.buttons = 1;
    Frame();
    EXPECT_FALSE(scene.minesPlaced) << "a minimised window does nothing";
    // Releasing the button for a frame makes the press below a new click rather than the
    // continuation of the ignored one.
    mouse.buttons = 0;
    Frame();

    mouse.size = {640, 360};
    mouse.buttons = 1;
    Frame();
    mouse.buttons = 0;
    Frame();
    ASSERT_TRUE(scene.minesPlaced);
    int open = 0;
    for (const Minesweeper::Cell& cell : scene.board->cells)
        if (cell.state == Minesweeper::kOpen)
        {
            ++open;
            const CTextBox& text = scene.world.GetComponent<CTextBox>(cell.entity);
            // An open cell shows its number only when that is above zero: with 2 mines around it
            // the text is filled, with 0 it stays empty.
            EXPECT_EQ(text.text.empty(), cell.adjacentMines == 0);
            EXPECT_EQ(scene.world.GetComponent<CUniformsForward>(cell.entity).textureName, "Minesweeper:CellOpen");
        }
    EXPECT_GE(open, 9) << "the first click opens at least its 3 x 3 block";

    // Both buttons on a covered cell in one frame: the flag wins.
    const Minesweeper::Cell* covered = nullptr;
    // Without a break this keeps the last covered cell. The pointer leads into the live board, so
    // covered->state below shows each later change without a new search.
    for (const Minesweeper::Cell& cell : scene.board->cells)
        if (cell.state == Minesweeper::kCovered)
            covered = &cell;
    ASSERT_NE(covered, nullptr);
    // Turns a cell into a window pixel at its centre. Column 0, row 0 gives x = 170 + 9.375, cut
    // to 179, and y = 360 - 39.375, cut to 320. Rows count upward while the mouse's y counts down,
    // hence the subtraction from 360.
    mouse.x = static_cast<int32_t>(170.0f + 18.75f * (static_cast<float>(covered->column) + 0.5f));
    mouse.y = static_cast<int32_t>(360.0f - (30.0f + 18.75f * (static_cast<float>(covered->row) + 0.5f)));
    mouse.buttons = 1 | 4;
    Frame();
    mouse.buttons = 0;
    Frame();
    EXPECT_EQ(covered->state, Minesweeper::kFlagged);
    EXPECT_EQ(scene.world.GetComponent<CUniformsForward>(covered->entity).textureName, "Minesweeper:CellFlag");
    mouse.buttons = 1;
    Frame();
    mouse.buttons = 0;
    Frame();
    EXPECT_EQ(covered->state, Minesweeper::kFlagged) << "a left click on a flag does nothing";
}

// ---- Minesweeper menu ------------------------------------------------------

class MinesweeperMenuTest : public ExtraGamesTest
{
  protected:
    // The files lie in the shared save folder and outlive a scene, so a file left behind would be
    // seen by later tests.
    std::filesystem::path SavedFile(const char* name)
    {
        return Shared().root.Path() / "SaveData" / "SerializedData" / "MinesweeperMenu" / name;
    }

    // Writes a CTransform record holding a version and a data compound. Only the version and x
    // vary, since the cases judge the background by its x. Call it before Open, so that the menu
    // finds the file when it is built.
    void WriteBackground(int version, float x)
    {
        ImNBT::Writer writer;
        writer.BeginCompound("CTransform");
        writer.WriteInt("version", version);
        writer.BeginCompound("data");
        writer.WriteFloat("x", x);
        writer.WriteFloat("y", 40.0f);
        writer.EndCompound();
        writer.EndCompound();
        writer.EndAllScopes();
        // An empty name gives a path that ends in a separator, and its parent_path is the
        // MinesweeperMenu folder itself. The folder must exist before the file can be saved.
        std::filesystem::create_directories(SavedFile("").parent_path());
        ASSERT_TRUE(writer.SaveToFile(SavedFile("Background.nbt").string()));
    }

    // Gives a default entity when no name matches and the last match when several do.
    X::Entity Named(X::Space& space, const std::string& name)
    {
        X::Entity found;
        X::Internal::Query<CName>::ForEach(space,
                                           [&](X::Entity entity, CName& entityName)
                                           {
                                               if (entityName.name == name)
                                                   found = entity;
                                           });
        return found;
    }

    void TearDown() override
    {
        // A record left here would move the background in later tests, the menu's picture among
        // them. Removing a file that does not exist is no error.
        std::filesystem::remove(SavedFile("Background.nbt"));
        ExtraGamesTest::TearDown();
    }
};

TEST_F(MinesweeperMenuTest, FocusSwitchesBothWaysWithOnlyThisFramesPresses)
{
    // The log is cleared before Open so that the check below sees exactly the sounds of opening
    // the menu.
    KSound::ClearActivityLog();
    Open("Minesweeper Menu");
    Minesweeper::MenuScene& menu = Top<Minesweeper::MenuScene>();
    EXPECT_TRUE(PostedEvents().empty()) << "the first focus is silent";
    const X::Entity play = Named(menu.world, "Play Button");
    const X::Entity exit = Named(menu.world, "Exit Button");
    CUIContext& context = menu.world.GetComponent<CUIContext>(menu.contextRoot);
    EXPECT_EQ(context.focused, play);

    // Down moves from Play to Exit and Up moves back, so after the loop Play has the focus again.
    // The context is a reference, so each read gives the current focus.
    for (SDL_Scancode key : {SDL_SCANCODE_DOWN, SDL_SCANCODE_UP})
    {
        const X::Entity from = context.focused;
        Hold(key, true);
        Frame();
        EXPECT_NE(context.focused, from) << SDL_GetScancodeName(key) << " switches";
        EXPECT_EQ(PostedEvents(), std::vector<uint64_t>{UI::kFocusMovedEvent});
        Frame();
        Frame();
        EXPECT_NE(context.focused, from) << "holding does not repeat";
        Hold(key, false);
        Frame();
    }
    (void)exit;
    // The flair has no focus of its own; it must stand level with the button that has it.
    EXPECT_EQ(menu.world.GetComponent<CTransform>(menu.flairRoot).GetPosition().y,
              menu.world.GetComponent<CTransform>(context.focused).GetPosition().y);
}

TEST_F(MinesweeperMenuTest, ASavedBackgroundMovesItWhileBadRecordsKeepTheDefault)
{
    struct Case
    {
        const char* name;
        bool write;
        int version;
        float x;
        // 320 is the default. A refused record must leave exactly that, even where it holds 100.
        float expectedX;
    };
    const Case cases[] = {
        {"a saved record moves it", true, 0, 100.0f, 100.0f},
        {"no file keeps the default", false, 0, 0.0f, 320.0f},
        {"a version without a reader keeps the default", true, 2, 100.0f, 320.0f},
        {"NaN keeps the default", true, 0, std::numeric_limits<float>::quiet_NaN(), 320.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts without a file. Otherwise the second case would read the record of the
        // first and find 100 instead of 320.
        std::filesystem::remove(SavedFile("Background.nbt"));
        if (c.write)
            WriteBackground(c.version, c.x);
        Open("Minesweeper Menu");
        Minesweeper::MenuScene& menu = Top<Minesweeper::MenuScene>();
        const CTransform& background = menu.world.GetComponent<CTransform>(Named(menu.world, "Background"));
        EXPECT_FLOAT_EQ(background.GetPosition().x, c.expectedX);
        const CTransform& logo = menu.world.GetComponent<CTransform>(Named(menu.world, "Logo"));
        EXPECT_FLOAT_EQ(logo.GetPosition().y, 279.0f) << "the logo has no file";
        // Leaving the menu makes the next pass build a new one, which looks for the saved record
        // again.
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
    }
}

// ---- TicTacToe -------------------------------------------------------------

TEST_F(ExtraGamesTest, TicTacToeXWinsARowAndTheNextAcceptClearsTheBoard)
{
    RegisterStandInMainMenu();
    Open("TicTacToe Scene");
    TicTacToeScene& game = Top<TicTacToeScene>();
    CUIContext& context = game.world.GetComponent<CUIContext>(game.contextRoot);
    EXPECT_EQ(context.focused, game.cells[0]);
    Press(SDL_SCANCODE_LEFT);
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(context.focused, game.cells[0]) << "navigation stops at the borders";

    // X top-left, O below, X top-middle, O centre, X top-right.
    const SDL_Scancode moves[] = {SDL_SCANCODE_RETURN, SDL_SCANCODE_DOWN,   SDL_SCANCODE_RETURN, SDL_SCANCODE_UP,
                                  SDL_SCANCODE_RIGHT,  SDL_SCANCODE_RETURN, SDL_SCANCODE_DOWN,   SDL_SCANCODE_RETURN,
                                  SDL_SCANCODE_UP,     SDL_SCANCODE_RIGHT,  SDL_SCANCODE_RETURN};
    // Cells count row by row from the top left, with -1 for X and 1 for O. The marks land on 0, 3,
    // 1, 4 and 2, so X fills the top row while O holds 3 and 4.
    for (SDL_Scancode key : moves)
        Press(key);
    EXPECT_EQ(game.board.cells, (std::array<int, 9>{-1, -1, -1, 1, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(game.world.GetComponent<CRender>(game.xMarks[2]).visible);
    Press(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(context.focused, game.cells[2]) << "right from the right column stays";

    KSound::ClearActivityLog();
    // The focus is on cell 2, which is taken, yet this accept is not refused: once the game is won
    // it starts a new one. It places no mark, and X begins although O would have been next.
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(game.board.cells, (std::array<int, 9>{}));
    EXPECT_EQ(game.board.currentPlayer, TicTacToe::kX);
    EXPECT_FALSE(game.world.GetComponent<CRender>(game.xMarks[0]).visible);

    Press(SDL_SCANCODE_ESCAPE);
    Frame();
    EXPECT_NE(dynamic_cast<StandInMainMenu*>(engine->sceneManager.GetTopScene()), nullptr);
}
TEST_F(ExtraGamesTest, TicTacToeAnOccupiedCellIsSilentAndUnchanged)
{
    Open("TicTacToe Scene");
    TicTacToeScene& game = Top<TicTacToeScene>();
    // Throws away the sounds of opening the scene, so the next call returns those of the first
    // accept alone.
    PostedEvents();
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(PostedEvents(), std::vector<uint64_t>{UI::kAcceptedEvent});
    // The focus has not moved, so this hits cell 0 again. O does not lose the turn by it: the
    // current player is still O and the X stays.
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(PostedEvents().empty()) << "accepting an occupied cell plays nothing";
    EXPECT_EQ(game.board.cells, (std::array<int, 9>{-1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(game.board.currentPlayer, TicTacToe::kO);
    EXPECT_FALSE(game.world.GetComponent<CRender>(game.oMarks[0]).visible);
}

TEST_F(MinesweeperMenuTest, ExitAsksForConfirmationAndPlayOpensTheBoard)
{
    Open("Minesweeper Menu");
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    Frame();
    // The expected result depends on whether an exit confirmation is registered in this program,
    // so both outcomes are covered.
    if (engine->sceneManager.FindSceneByName(ExtraGames::kExitConfirmationSceneName).type == nullptr)
        EXPECT_NE(dynamic_cast<Minesweeper::MenuScene*>(engine->sceneManager.GetTopScene()), nullptr)
            << "no exit confirmation is registered: the menu stays";
    else
        ASSERT_EQ(engine->sceneManager.GetStack().size(), 2u) << "the confirmation is pushed over the menu";
    // Takes the confirmation away so that the keys below reach the menu again. Focus is still on
    // Exit there, which is why one Up leads to Play.
    if (engine->sceneManager.GetStack().size() == 2u)
    {
        SceneManager::PopScene(&engine->sceneManager);
        Frame();
    }
    Press(SDL_SCANCODE_UP);
    Press(SDL_SCANCODE_RETURN);
    Frame();
    // Play replaces the menu, while the confirmation was pushed over it; one scene on the stack
    // tells the two apart.
    ASSERT_EQ(engine->sceneManager.GetStack().size(), 1u);
    EXPECT_NE(dynamic_cast<Minesweeper::GameScene*>(engine->sceneManager.GetTopScene()), nullptr);
}

// ---- Pictures at the program's 1280 x 720 ---------------------------------

class ExtraGamesPictureTest : public ExtraGamesTest
{
  protected:
    Golden::Pixels Capture(int frames = 2) { return ProgramProbe::Capture(Shared(), frames); }

    // The button is a mask, 1 for left and 4 for right. Click(5, 9, 1) gives x = 2 * 273.125, cut
    // to 546, and y = 720 - 2 * 208.125, cut to 303. Aiming at the centre keeps the cut-off
    // fraction from reaching a neighbouring cell.
    void Click(int column, int row, uint32_t button)
    {
        // The window is 1280 x 720: two pixels per UI unit, y down.
        mouse.size = {1280, 720};
        mouse.x = static_cast<int32_t>(2.0f * (170.0f + 18.75f * (static_cast<float>(column) + 0.5f)));
        mouse.y = static_cast<int32_t>(720.0f - 2.0f * (30.0f + 18.75f * (static_cast<float>(row) + 0.5f)));
        mouse.buttons = button;
        Frame();
        mouse.buttons = 0;
        Frame();
    }
};

TEST_F(ExtraGamesPictureTest, PongMidRally)
{
    // Seeded before Open, so that values drawn from std::rand while the scene is built are the
    // same on each run.
    std::srand(11);
    Open("Pong Scene");
    PongScene& pong = Top<PongScene>();
    pong.leftScore = 3;
    pong.rightScore = 5;
    // The texts are set by hand because the scores above are written straight into the fields,
    // without a point being played.
    pong.world.GetComponent<CTextBox>(pong.leftScoreText).SetText("3");
    pong.world.GetComponent<CTextBox>(pong.rightScoreText).SetText("5");
    pong.world.GetComponent<CTransform>(pong.leftPaddle).SetPosition({160.0f, 230.0f});
    pong.world.GetComponent<CTransform>(pong.rightPaddle).SetPosition({480.0f, 120.0f});
    pong.world.GetComponent<CTransform>(pong.ball).SetPosition({372.0f, 151.0f});
    pong.world.GetComponent<CBall>(pong.ball) = CBall{0.0f, 0.0f, 0.0f}; // held for the picture
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "ExtraGamesPongMidRally"));
}

TEST_F(ExtraGamesPictureTest, TicTacToeWithARow)
{
    Open("TicTacToe Scene");
    TicTacToeScene& game = Top<TicTacToeScene>();
    // X top-left, O below it, X centre, O top-middle, X bottom-right: a diagonal.
    for (SDL_Scancode key : {SDL_SCANCODE_RETURN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN, SDL_SCANCODE_RIGHT,
                             SDL_SCANCODE_RETURN, SDL_SCANCODE_UP, SDL_SCANCODE_RETURN, SDL_SCANCODE_DOWN,
                             SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN})
        Press(key);
    // A wrong key path fails here with a clear cause instead of as a picture that does not match.
    ASSERT_TRUE(game.board.HasLine());
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "ExtraGamesTicTacToeRow"));
}

TEST_F(ExtraGamesPictureTest, MinesweeperAfterAFloodFill)
{
    Open("Minesweeper Game");
    Minesweeper::GameScene& scene = Top<Minesweeper::GameScene>();
    Minesweeper::Random().seed(21);
    Click(5, 9, 1);
    ASSERT_TRUE(scene.minesPlaced);
    // A flag on a covered cell that borders the opened area, and a number.
    const Minesweeper::Cell* flagged = nullptr;
    // Finds the first mined cell that touches an open one. Neighbours fills up to eight indices
    // and returns how many are valid, since a corner cell has only three. The null check in the
    // inner loop keeps a later match from replacing the first.
    for (const Minesweeper::Cell& cell : scene.board->cells)
    {
        int neighbours[8];
        const int count = scene.board->Neighbours(scene.board->Index(cell.column, cell.row), neighbours);
        for (int i = 0; i < count && flagged == nullptr; ++i)
            if (cell.hasMine && scene.board->cells[static_cast<size_t>(neighbours[i])].state == Minesweeper::kOpen)
                flagged = &cell;
    }
    ASSERT_NE(flagged, nullptr);
    Click(flagged->column, flagged->row, 4);
    // Checked before the capture, so a click that missed its cell is reported as such and not as a
    // different picture.
    ASSERT_EQ(flagged->state, Minesweeper::kFlagged);
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "ExtraGamesMinesweeperBoard"));
}

TEST_F(ExtraGamesPictureTest, MinesweeperMenu)
{
    // The picture shows the default layout, so it needs the save folder to hold no background
    // record.
    Open("Minesweeper Menu");
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "ExtraGamesMinesweeperMenu"));
}
} // namespace
