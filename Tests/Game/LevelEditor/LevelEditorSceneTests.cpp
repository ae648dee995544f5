// The level editor and its dialogs on the real program: one engine for the
// whole test program, built by Game::Startup as the game builds it (Xvfb,
// lavapipe, the validation layer), on a copy of the asset tree with its own
// save folder and local level folder. Keys come from a FakeInputStateSource
// behind the engine's input manager and SDL key events, the pointer from a
// fake installed as the process-wide mouse. The main menu lives in a library
// above the editor, so a stand-in is registered under its name.

#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/KSound.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Game/LevelEditor/CameraController.h"
#include "Game/LevelEditor/EditorPopups.h"
#include "Game/LevelEditor/FirstVisit.h"
#include "Game/LevelEditor/LevelEditorLoadScene.h"
#include "Game/LevelEditor/LevelEditorNewScene.h"
#include "Game/LevelEditor/LevelEditorSaveAsScene.h"
#include "Game/LevelEditor/LevelEditorScene.h"
#include "Game/LevelEditor/LevelEditorSceneNames.h"
#include "Game/LevelEditor/LevelEditorTestScene.h"
#include "Game/LevelEditor/LevelEditorValidationScene.h"
#include "Game/LevelEditor/SaveAsName.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/PlatformTile.h"
#include "Game/Levels/SpawnPointTile.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/GameMatchSetup.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/PauseScene.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Engine/Core/SharedProgramGame.h"
#include "Game/UI/FakeMouse.h"
#include "Game/UI/MouseSource.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIModal.h"
#include "Game/UI/UIVirtualCursor.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// An empty scene is enough here, because the exit test only checks that this type has reached the
// top of the stack. The Scene base supplies the Create function that SetUp registers as its
// factory.
class StandInMainMenu : public Scene<StandInMainMenu>
{
};

// Each call asks for the same named program, so every test works on one engine, one key source and
// one asset root. Whatever a test changes there lasts until SetUp or TearDown puts it back.
ProgramProbe::SharedGame& Shared()
{
    return ProgramProbe::Shared("korvane-level-editor");
}

// Looks only in the first layer, whose cells are keyed by column and then by row. The lookups use
// find, so asking about an empty cell adds nothing. The type is written only when a tile is found;
// on false the caller's variable keeps its old value.
bool Placed(const LevelEditor::Data& data, glm::ivec2 cell, uint32_t* type = nullptr)
{
    if (data.layers.empty())
        return false;
    const auto column = data.layers.front().cells.find(cell.x);
    if (column == data.layers.front().cells.end())
        return false;
    const auto found = column->second.find(cell.y);
    if (found == column->second.end())
        return false;
    if (type != nullptr)
        *type = found->second.type;
    return true;
}

// Adds up the sizes of the columns in the first layer. It needs at least one layer, where Placed
// answers false without one.
size_t TileCount(const LevelEditor::Data& data)
{
    size_t count = 0;
    for (const auto& [x, column] : data.layers.front().cells)
        count += column.size();
    return count;
}

// The engine, its level data and its scene registry outlive each test, so this fixture gives every
// test the same start and undoes its changes afterwards. Scene changes are queued, which is why
// the helpers run a frame before they look at the stack.
class LevelEditorSceneTest : public GpuTest::Test
{
  protected:
    // The order matters: the mouse, folder, level data and main menu must all be in place before
    // the last line runs a frame, since that frame already uses them.
    void SetUp() override
    {
        engine = Shared().game.engine;
        keys = Shared().keys;
        SetDefaultMouseSource(&mouse);
        localFolder = Shared().root.Path() / "Levels" / "Local";
        // Levels saved by an earlier test would otherwise appear in the load list or trigger the
        // overwrite question. Removing a folder that isn't there is not an error.
        std::filesystem::remove_all(localFolder);
        LevelFiles::SetFolder(localFolder);
        LevelEditor::Data& data = Data();
        // The level is put back to its default frame, and then name, category and game modes are
        // emptied, so a test that needs a nameable, playable level must fill these in itself.
        data.Reset(true);
        data.ResetToDefault();
        data.name.clear();
        data.category.clear();
        data.gameModes = 0;
        data.testPlay = false;
        // After this the controls card stays shut and OpenEditor leaves the focus on the grid,
        // which most key presses below rely on. The first-visit test undoes it with
        // ResetFirstVisitForTests.
        LevelEditor::ClearFirstVisit();
        realMainMenu = engine->sceneManager.FindSceneByName(LevelEditorSceneNames::kMainMenu);
        engine->sceneManager.RegisterScene(SceneId::Of<StandInMainMenu>(),
                                           {"Game Main Menu Scene", &Scene<StandInMainMenu>::Create});
        Frame();
    }

    // Scenes go first, while the fake mouse and keys they read are still installed. Only then is
    // the match stopped and the shared state put back.
    void TearDown() override
    {
        // The replacement is only queued here; the frames that follow carry it out, so no scene of
        // this test is left on the stack for the next one.
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        Frame();
        GameMatch::StopMatch(*engine);
        engine->sceneManager.RegisterScene(SceneId::Of<StandInMainMenu>(), {"Stand-in", nullptr});
        if (realMainMenu.type != nullptr)
            engine->sceneManager.RegisterScene(realMainMenu, *engine->sceneManager.FindSceneInfo(realMainMenu));
        // Takes back the blocked folder of tests that called BlockLevelFolder.
        LevelFiles::SetFolder(localFolder);
        // The fake is a member of the fixture and dies with it, so the process-wide pointer must
        // be dropped before that.
        SetDefaultMouseSource(nullptr);
        // A test that stopped early may have left a key or button held, and the next test would
        // start with it pressed.
        std::fill(keys->keys.begin(), keys->keys.end(), 0);
        keys->mouseButtons = 0;
        KSound::ClearActivityLog();
    }

    // The editor, its dialogs and the tests all work on this one object, so a change made here is
    // seen by the next scene that opens.
    LevelEditor::Data& Data() { return *engine->levelData; }
    // A frame runs the scene queue and the input; the tests move a scene's
    // time with its own Update. Each frame steps by one fixed millisecond,
    // about what one takes on a quiet machine, so a loaded machine (whose
    // frames take far longer) no longer moves a fade or a scroll in a capture.
    void Frame()
    {
        engine->fixedDeltaTime = 0.001f;
        engine->Update();
        // The setting belongs to the shared engine, so the fixed step is taken away again once the
        // frame is done.
        engine->fixedDeltaTime = 0.0f;
    }

    // Frames until the predicate holds; false after five seconds. The frame
    // takes its time step from the clock, so the slides take their real time.
    bool FramesUntil(const std::function<bool()>& done)
    {
        // The limit is on real time, not on the number of frames. Each turn goes through Frame, so
        // its one-millisecond step applies here too.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the first frame, so nothing runs if it already holds. It
        // is also tested after the last frame and before the deadline, so a late success still
        // counts.
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Frame();
        }
        return true;
    }

    // Null when the stack's top scene is of another type, which lets tests use it both to fetch a
    // scene and to wait for one. The pointer is good only while that scene stays on the stack.
    template <typename T> T* Top() { return dynamic_cast<T*>(engine->sceneManager.GetTopScene()); }

    // Replaces the whole stack, so references to an earlier editor must not be used after this
    // call. The checks are EXPECT and not ASSERT because a function that returns a value cannot
    // contain a fatal assertion.
    LevelEditorScene& OpenEditor()
    {
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<LevelEditorScene>());
        Frame();
        LevelEditorScene* editor = Top<LevelEditorScene>();
        EXPECT_NE(editor, nullptr);
        EXPECT_TRUE(FramesUntil([&] { return !editor->IsEntering(); }));
        Frame(); // the cursor's first update places it without taking the focus
        return *editor;
    }

    // Pushes a dialog over the editor and waits until it has slid in.
    template <typename T> T& OpenDialog()
    {
        // Pushed straight onto the stack, without going through the editor's own buttons. Some
        // tests therefore open a dialog with no editor beneath it.
        SceneManager::PushScene(&engine->sceneManager, SceneId::Of<T>());
        Frame();
        T* dialog = Top<T>();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(FramesUntil([&] { return !dialog->IsEntering(); }));
        return *dialog;
    }

    // Frames until the dialog has gone and the editor has slid back in.
    void ReturnToEditor(LevelEditorScene& editor)
    {
        // Compares addresses, so a newly built editor would not pass: it must be the one that was
        // there before the dialog. A fatal failure here ends only this helper, not the calling
        // test.
        ASSERT_TRUE(FramesUntil([&] { return Top<LevelEditorScene>() == &editor && !editor.IsInputBlocked(); }));
    }

    // Sets the key's state and leaves it so until the next call for that key; no frame runs here.
    void Hold(SDL_Scancode scancode, bool down)
    {
        ASSERT_TRUE(ProgramProbe::PushKey(*keys, scancode, down)) << SDL_GetError();
    }

    // One frame sees the key down and one sees it up, so two calls in a row for the same key count
    // as two presses. A press thus always advances the engine by two frames.
    void Press(SDL_Scancode scancode)
    {
        Hold(scancode, true);
        Frame();
        Hold(scancode, false);
        Frame();
    }

    // The pointer over a world position of the editor's grid.
    void PointAt(LevelEditorScene& editor, glm::vec2 world)
    {
        // The pointer is set in UI coordinates, so the camera's position is taken off the world
        // position. The result depends on where the camera stands at the moment of the call.
        mouse.MoveToUI(world - editor.GetCamera().GetPosition());
        Frame(); // the cursor moves in the scene's update, after the frame's input
        Frame();
    }

    void PointAtCell(LevelEditorScene& editor, glm::ivec2 cell)
    {
        // The half moves the target from the cell's corner to its middle: cell {20, 12} becomes
        // 20.5 and 12.5 cell sizes. That keeps the pointer clear of the borders, where rounding
        // could pick a neighbour.
        PointAt(editor, (glm::vec2(cell) + 0.5f) * LevelEditorScene::kCellSize);
    }

    // The argument is the complete set of held buttons, not a change to it: 1 is the left button,
    // 4 the right, and 0 lets go of everything. Both fakes get the same value, since the pointer
    // and the input manager read separate sources.
    void MouseButtons(uint32_t buttons)
    {
        mouse.buttons = buttons;
        keys->mouseButtons = buttons;
        Frame();
    }

    static std::string TextOf(X::Space& space, X::Entity entity) { return space.GetComponent<CTextBox>(entity).text; }

    // Counts the accept events posted since the log was last cleared, so a test clears the log
    // just before the press it measures. The condition adds 1 or 0 for each record.
    static size_t AcceptSounds()
    {
        size_t count = 0;
        for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
            count += record.kind == KSound::Activity::PostEvent && record.id == UI::kAcceptedEvent;
        return count;
    }

    // Four spawn points: the deathmatch modes are allowed.
    void PlaceSpawnPoints()
    {
        // PlaceTile places whatever the brush holds, and the brush stays on the spawn point
        // afterwards. Opening an editor sets it back to the platform.
        Data().brush = SpawnPointTile().GetTypeId();
        for (int x : {5, 10, 15, 20})
            Data().PlaceTile({x, 4});
    }

    // A regular file where the level folder should be: it can be neither
    // made nor read, whoever runs the test (root included).
    void BlockLevelFolder()
    {
        // The level folder is set to a path below this regular file, so no such directory can
        // exist. A test that wants to save again must set localFolder itself; otherwise TearDown
        // does it.
        const std::filesystem::path blocked = Shared().root.Path() / "Blocked";
        TestSupport::WriteText(blocked, "not a folder");
        LevelFiles::SetFolder(blocked / "Local");
    }

    // Borrowed from the shared program, like the keys below; the fixture never deletes either.
    Engine* engine = nullptr;
    FakeInputStateSource* keys = nullptr;
    FakeMouse mouse;
    // The scene that held the main menu's name before SetUp took it over, kept so that TearDown
    // can give the name back.
    SceneId realMainMenu;
    std::filesystem::path localFolder;
};

// ---- Registry and start ------------------------------------------------------

TEST_F(LevelEditorSceneTest, StartupRegistersTheEditorAndItsFiveDialogsByName)
{
    // The names are written out instead of taken from the name constants, so a change to a
    // registered name shows up here.
    const std::pair<std::string_view, SceneId> rows[] = {
        {"Level Editor", SceneId::Of<LevelEditorScene>()},
        {"Level Editor New Scene", SceneId::Of<LevelEditorNewScene>()},
        {"Level Editor Validation Scene", SceneId::Of<LevelEditorValidationScene>()},
        {"Level Editor Load Scene", SceneId::Of<LevelEditorLoadScene>()},
        {"Level Editor SaveAs Scene", SceneId::Of<LevelEditorSaveAsScene>()},
        {"Level Editor Test Scene", SceneId::Of<LevelEditorTestScene>()},
    };
    for (const auto& [name, scene] : rows)
        EXPECT_EQ(engine->sceneManager.FindSceneByName(name), scene) << name;
}

TEST_F(LevelEditorSceneTest, AnEditorStartsOnThePlatformAtTheCameraStartAndOpensTheCardOnlyOnTheFirstVisit)
{
    LevelEditor::ResetFirstVisitForTests();
    // A leftover remove mode is planted so that the check for place mode below proves the editor
    // resets it on opening.
    Data().tool = LevelEditor::kRemoveMode;
    LevelEditorScene& first = OpenEditor();
    EXPECT_TRUE(first.IsCardFocused()) << "the first visit of a run opens the controls card";
    EXPECT_EQ(first.GetCurrentTile(), 1);
    EXPECT_EQ(Data().brush, PlatformTile().GetTypeId());
    EXPECT_EQ(Data().tool, LevelEditor::kPlaceMode);
    EXPECT_EQ(first.GetCamera().GetPosition(), LevelEditorScene::kCameraStart);
    // The window reaches two places to either side of the current tile 1, from -1 to 3. Its ends
    // may lie outside the list of swatches, and all four are inside it.
    EXPECT_EQ(first.GetTileWindow().first, -1);
    EXPECT_EQ(first.GetTileWindow().last, 3);
    for (const X::Entity swatch : first.TilesGroup().GetMembers())
        EXPECT_TRUE(first.world.GetComponent<CRender>(swatch).visible) << "all four swatches show";

    LevelEditorScene& second = OpenEditor();
    EXPECT_TRUE(second.IsGridFocused()) << "later visits start on the grid";
    EXPECT_FALSE(second.IsCardFocused());
}

// ---- Painting ----------------------------------------------------------------

TEST_F(LevelEditorSceneTest, TheMousePaintsUnderTheCursorAndAHeldPressPaintsEveryCellItCrosses)
{
    LevelEditorScene& editor = OpenEditor();
    const uint32_t platform = PlatformTile().GetTypeId();
    // Checks go to both the level data and the tile's render component, because a paint has to
    // change the two together.
    PointAtCell(editor, {10, 10});
    MouseButtons(1);
    uint32_t type = 0;
    ASSERT_TRUE(Placed(Data(), {10, 10}, &type));
    EXPECT_EQ(type, platform);
    EXPECT_TRUE(editor.world.GetComponent<CRender>(editor.GetGrid().At({10, 10}).tile).visible);
    EXPECT_TRUE(editor.IsPainting());

    // The button is still down from the press above, so moving the pointer alone must paint. The
    // second move is diagonal.
    PointAtCell(editor, {11, 10});
    PointAtCell(editor, {12, 11});
    EXPECT_TRUE(Placed(Data(), {11, 10})) << "a held press paints the cells it crosses";
    EXPECT_TRUE(Placed(Data(), {12, 11}));
    MouseButtons(0);
    EXPECT_FALSE(editor.IsPainting());
    PointAtCell(editor, {14, 11});
    EXPECT_FALSE(Placed(Data(), {14, 11})) << "after the release the cursor paints nothing";

    // The right button removes, and the mode stays at remove for Accept.
    PointAtCell(editor, {11, 10});
    MouseButtons(4);
    MouseButtons(0);
    EXPECT_FALSE(Placed(Data(), {11, 10}));
    EXPECT_FALSE(editor.world.GetComponent<CRender>(editor.GetGrid().At({11, 10}).tile).visible);
    EXPECT_EQ(Data().tool, LevelEditor::kRemoveMode);
    // Cell {12, 11} still holds the tile from the held press. Accept takes it away, and the left
    // press puts it back, which shows the mode change in both directions.
    PointAtCell(editor, {12, 11});
    Press(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(Placed(Data(), {12, 11})) << "Accept keeps removing until a left press";
    MouseButtons(1);
    MouseButtons(0);
    EXPECT_EQ(Data().tool, LevelEditor::kPlaceMode);
    EXPECT_TRUE(Placed(Data(), {12, 11}));
}

TEST_F(LevelEditorSceneTest, APressLessThanACellLeftOfTheGridPaintsColumnZeroAndFurtherOutNothing)
{
    LevelEditorScene& editor = OpenEditor();
    // Emptied after the editor has opened, so that the count at the end covers only what these
    // presses painted.
    Data().Reset(true);
    // Here x = -5 is less than one cell outside and still counts as column 0, while y = 30 falls
    // in row 2. At x = -13 the pointer is more than a cell outside.
    PointAt(editor, {-5.0f, 30.0f});
    MouseButtons(1);
    MouseButtons(0);
    EXPECT_TRUE(Placed(Data(), {0, 2}));
    PointAt(editor, {-13.0f, 30.0f});
    MouseButtons(1);
    MouseButtons(0);
    EXPECT_EQ(TileCount(Data()), 1u);
}

TEST_F(LevelEditorSceneTest, ChoosingTheSpawnPointDimsTheCursorAndCarriesTheMarker)
{
    LevelEditorScene& editor = OpenEditor();
    PointAtCell(editor, {20, 12});
    editor.SelectTile(2);
    EXPECT_TRUE(editor.IsSpawnPointSelected());
    EXPECT_EQ(Data().brush, SpawnPointTile().GetTypeId());
    EXPECT_TRUE(editor.world.GetComponent<CRender>(editor.GetSpawnMarker()).visible);
    // The marker shows as soon as the tile is chosen, but the cursor's alpha is read only after
    // the frames that this move runs.
    PointAtCell(editor, {21, 12});
    EXPECT_FLOAT_EQ(editor.GetCursor().GetAlpha(), 0.3f);
    editor.SelectTile(0);
    EXPECT_FALSE(editor.world.GetComponent<CRender>(editor.GetSpawnMarker()).visible);
    PointAtCell(editor, {22, 12});
    EXPECT_FLOAT_EQ(editor.GetCursor().GetAlpha(), 1.0f);
}

// ---- Panels and focus --------------------------------------------------------

TEST_F(LevelEditorSceneTest, BackOnTheGridFocusesExitAndBackAgainClosesTheOperations)
{
    LevelEditorScene& editor = OpenEditor();
    ASSERT_TRUE(editor.IsGridFocused());
    // Back on the grid does not leave the editor: it opens the operations panel with the focus on
    // its last button, so leaving takes a further Accept.
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(editor.ActiveLeaf(), editor.Context("eUIOps_Out"));
    EXPECT_EQ(editor.world.GetComponent<CUIContext>(editor.Context("eUIOps_Out")).focused,
              editor.OpsGroup().GetMembers().back())
        << "EXIT has the focus";
    EXPECT_FALSE(editor.GetTimers()[LevelEditor::PanelTimer::OpsOut].IsReversed()) << "the panel slides out";
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(editor.IsGridFocused());
    EXPECT_TRUE(editor.GetTimers()[LevelEditor::PanelTimer::OpsOut].IsReversed());

    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(editor.ActiveLeaf(), editor.Context("eUITiles")) << "Up on the grid opens the tile panel";
    // With the panel open the window is one place wider at each end than at the start: -2 to 4
    // instead of -1 to 3, still centred on tile 1.
    EXPECT_EQ(editor.GetTileWindow().first, -2);
    EXPECT_EQ(editor.GetTileWindow().last, 4);
}

TEST_F(LevelEditorSceneTest, InputStaysBlockedFromTheLeaveUntilTheReturnHasSlidIn)
{
    LevelEditorScene& editor = OpenEditor();
    Press(SDL_SCANCODE_RIGHT); // the operations panel
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_DOWN); // NEW LEVEL
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return Top<LevelEditorNewScene>() != nullptr; }));
    EXPECT_TRUE(editor.IsInputBlocked());
    EXPECT_FALSE(editor.world.GetComponent<CRender>(editor.OpsGroup().GetMembers()[0]).visible)
        << "the operation buttons hide while away";
    // The count is taken before the press, so the check holds whatever the default frame contains.
    const size_t before = TileCount(Data());
    PointAtCell(editor, {20, 12});
    MouseButtons(1);
    MouseButtons(0);
    EXPECT_EQ(TileCount(Data()), before) << "the editor under the dialog ignores presses";

    Press(SDL_SCANCODE_ESCAPE); // Back in the dialog
    ReturnToEditor(editor);
    EXPECT_EQ(engine->sceneManager.GetStack().size(), 1u) << "the dialog has gone";
    EXPECT_TRUE(editor.world.GetComponent<CRender>(editor.OpsGroup().GetMembers()[0]).visible);
    EXPECT_TRUE(editor.IsGridFocused()) << "the return closed the operations panel";
}

TEST_F(LevelEditorSceneTest, ExitGoesToTheMainMenuByItsRegisteredName)
{
    OpenEditor();
    Press(SDL_SCANCODE_ESCAPE); // focuses EXIT
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(FramesUntil([&] { return Top<StandInMainMenu>() != nullptr; }));
}

// ---- Pop-ups and saving --------------------------------------------------------

TEST_F(LevelEditorSceneTest, SaveWarnsWithoutANameAndAFailedSaveShowsTheReasonAndKeepsThePanelOpen)
{
    LevelEditorScene& editor = OpenEditor();
    Press(SDL_SCANCODE_RIGHT);
    Press(SDL_SCANCODE_RETURN); // SAVE LEVEL opens the save sub-list
    ASSERT_EQ(editor.ActiveLeaf(), editor.Context("eUIOps_Save"));
    Press(SDL_SCANCODE_RETURN); // SAVE
    UIModal& modal = editor.GetSaveModal();
    EXPECT_EQ(TextOf(editor.world, modal.GetTitle()), "WARNING");
    EXPECT_EQ(TextOf(editor.world, modal.GetMessage()), LevelEditor::kNotNamedMessage);
    Press(SDL_SCANCODE_RETURN); // OK
    // The focus returns to SAVE itself, which is why the later saves need just one more Return.
    EXPECT_EQ(editor.ActiveLeaf(), editor.Context("eUIOps_Save")) << "OK gives the focus back to the save sub-list";

    // Name, category, spawn points and a game mode are all supplied, so only the blocked folder
    // stands in the way. The same data saves without trouble once the folder is set back.
    Data().name = "Mine";
    Data().category = LevelEditor::Data::kLocalCategory;
    PlaceSpawnPoints();
    Data().gameModes = 1;
    BlockLevelFolder();
    Press(SDL_SCANCODE_RETURN); // SAVE, which fails
    EXPECT_EQ(TextOf(editor.world, modal.GetTitle()), "ERROR");
    EXPECT_FALSE(TextOf(editor.world, modal.GetMessage()).empty()) << "the reason is shown";
    EXPECT_FALSE(editor.GetTimers()[LevelEditor::PanelTimer::OpsOut].IsReversed()) << "the panel stays open";
    EXPECT_EQ(Data().name, "Mine");
    Press(SDL_SCANCODE_RETURN); // OK

    LevelFiles::SetFolder(localFolder);
    Press(SDL_SCANCODE_RETURN); // SAVE again, now it works
    EXPECT_TRUE(std::filesystem::exists(localFolder / "Mine.lvl"));
    EXPECT_TRUE(editor.IsGridFocused()) << "a save closes the operations panel";
}

TEST_F(LevelEditorSceneTest, TestLevelRefusesAnInvalidLevelWithOnlyOk)
{
    LevelEditorScene& editor = OpenEditor();
    // SetUp leaves the level without game modes, so the request must be refused. It is called
    // directly, and the modal's texts are set by the time it returns.
    editor.OnTestLevel();
    UIModal& modal = editor.GetTestModal();
    EXPECT_EQ(TextOf(editor.world, modal.GetTitle()), "WARNING");
    EXPECT_EQ(TextOf(editor.world, modal.GetMessage()), LevelEditor::kInvalidTestMessage);
    EXPECT_EQ(modal.GetButtonsInUse(), 1);
    EXPECT_FALSE(editor.IsLeaving());
}

// ---- New -------------------------------------------------------------------------

TEST_F(LevelEditorSceneTest, NewLevelAcceptAtOnceIsCancelAndContinueGivesTheDefaultFrame)
{
    LevelEditorScene& editor = OpenEditor();
    Data().brush = PlatformTile().GetTypeId();
    // This tile is the marker for both halves: it survives CANCEL and is gone after CONTINUE.
    Data().PlaceTile({20, 12});

    OpenDialog<LevelEditorNewScene>();
    Press(SDL_SCANCODE_RETURN);
    ReturnToEditor(editor);
    EXPECT_TRUE(Placed(Data(), {20, 12})) << "the focus starts on CANCEL";

    OpenDialog<LevelEditorNewScene>();
    Press(SDL_SCANCODE_LEFT); // CONTINUE
    Press(SDL_SCANCODE_RETURN);
    ReturnToEditor(editor);
    EXPECT_FALSE(Placed(Data(), {20, 12}));
    // A second level with its own registry gives the expected count, so the test needs no fixed
    // number for the default frame.
    LevelRegistry registry;
    LevelEditor::Data fresh{registry};
    fresh.ResetToDefault();
    EXPECT_EQ(TileCount(Data()), TileCount(fresh)) << "the default frame";
}

// ---- Save as ---------------------------------------------------------------------

TEST_F(LevelEditorSceneTest, SaveAsTypesANameSavesItLocallyAndTheLevelTakesIt)
{
    LevelEditorSaveAsScene& saveAs = OpenDialog<LevelEditorSaveAsScene>();
    EXPECT_TRUE(saveAs.IsTyping());
    // The blank at the end is the letter being chosen, and the fields above and below show its
    // neighbours, A and -.
    EXPECT_EQ(TextOf(saveAs.world, saveAs.GetNameField()), "MYLEVEL ");
    EXPECT_EQ(TextOf(saveAs.world, saveAs.GetUpLetter()), "A");
    EXPECT_EQ(TextOf(saveAs.world, saveAs.GetDownLetter()), "-");
    Press(SDL_SCANCODE_W); // types, does not navigate
    Press(SDL_SCANCODE_2);
    // W and 2 go in before the blank, giving MYLEVELW2 and a new blank. The file and the level's
    // name below show that the blank is dropped on saving.
    EXPECT_EQ(saveAs.GetName().Get(), "MYLEVELW2 ");
    Press(SDL_SCANCODE_RETURN); // to SAVE
    EXPECT_FALSE(saveAs.IsTyping());
    Press(SDL_SCANCODE_RETURN); // SAVE
    EXPECT_TRUE(saveAs.IsLeaving());
    EXPECT_TRUE(std::filesystem::exists(localFolder / "MYLEVELW2.lvl"));
    EXPECT_EQ(Data().name, "MYLEVELW2");
    EXPECT_EQ(Data().category, "Local");
}

TEST_F(LevelEditorSceneTest, SaveAsAnExistingNameAsksAndAFailedSaveShowsTheReasonAndStays)
{
    Data().name = "Kept";
    Data().category = "Official";
    ASSERT_TRUE(Data().Save("MYLEVEL", "Local"));
    // A successful save also gives the level the saved name and category, so both are set again.
    // Otherwise the checks at the end could not tell a failed save from a finished one.
    Data().name = "Kept";
    Data().category = "Official";
    LevelEditorSaveAsScene& saveAs = OpenDialog<LevelEditorSaveAsScene>();
    // The dialog suggests MYLEVEL, the name saved above, so the question appears without any
    // typing.
    saveAs.ValidateName();
    EXPECT_EQ(TextOf(saveAs.world, saveAs.GetDialog().GetMessage()), LevelEditor::kOverwriteMessage);
    Press(SDL_SCANCODE_RIGHT); // CANCEL in the dialog
    Press(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(saveAs.IsLeaving());

    BlockLevelFolder();
    saveAs.ValidateName();
    EXPECT_EQ(TextOf(saveAs.world, saveAs.GetDialog().GetTitle()), "ERROR");
    EXPECT_FALSE(TextOf(saveAs.world, saveAs.GetDialog().GetMessage()).empty());
    // Saving is also called directly, past the name check, so both ways into a failing save are
    // covered.
    saveAs.SaveLevel();
    EXPECT_EQ(TextOf(saveAs.world, saveAs.GetDialog().GetTitle()), "ERROR");
    EXPECT_FALSE(saveAs.IsLeaving()) << "a failed save keeps the dialog open";
    EXPECT_EQ(Data().name, "Kept");
    EXPECT_EQ(Data().category, "Official");
}

// ---- Load ------------------------------------------------------------------------

TEST_F(LevelEditorSceneTest, LoadListsTheOfficialLevelsAndALongLocalListScrollsAtTheSeventhRow)
{
    // Eight levels are two more than the six rows that fit, so the list has to scroll. They are
    // saved before the dialog opens.
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(Data().Save("Local" + std::to_string(i), "Local"));
    LevelEditorLoadScene& load = OpenDialog<LevelEditorLoadScene>();
    EXPECT_EQ(TextOf(load.world, load.GetCategorySelector()), "OFFICIAL");
    EXPECT_EQ(load.GetLevelNames(0).size(), 6u);
    EXPECT_FALSE(load.world.GetComponent<CRender>(load.GetArrowDown()).visible) << "six rows need no scrolling";

    Press(SDL_SCANCODE_RIGHT); // the selector changes category
    ASSERT_EQ(load.GetCurrentCategory(), 1);
    ASSERT_EQ(load.GetLevelNames(1).size(), 8u);
    EXPECT_TRUE(load.world.GetComponent<CRender>(load.GetArrowDown()).visible);
    for (int i = 0; i < 7; ++i)
        Press(SDL_SCANCODE_DOWN); // the selector, then rows 0 to 6
    // Both ends count: rows 1 to 6 are six rows. Reaching row 6, the seventh, moves the window by
    // one, so row 1 takes the top place and the up arrow appears for row 0.
    EXPECT_EQ(load.GetWindow().GetFirst(), 1);
    EXPECT_EQ(load.GetWindow().GetLast(), 6);
    EXPECT_EQ(load.world.GetComponent<CTransform>(load.GetButtonRoot(1)).GetPosition().y, 230.0f);
    EXPECT_TRUE(load.world.GetComponent<CRender>(load.GetArrowUp()).visible);
    EXPECT_EQ(load.GetSelectedLevel(), load.GetLevelNames(1)[6]);

    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(load.IsLeaving());
    EXPECT_EQ(Data().name, load.GetLevelNames(1)[6]);
}

TEST_F(LevelEditorSceneTest, MovingFromAListIntoAnEmptyCategoryFocusesTheSelector)
{
    LevelEditorLoadScene& load = OpenDialog<LevelEditorLoadScene>();
    ASSERT_TRUE(load.GetLevelNames(1).empty()) << "no local levels";
    Press(SDL_SCANCODE_DOWN); // the first official level
    ASSERT_EQ(load.GetSelectedLevel(), load.GetLevelNames(0).front());
    Press(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(load.GetCurrentCategory(), 1);
    // The selector's own component names the context it belongs to, and that context records which
    // entity has the focus.
    const CUIContext& root = load.world.GetComponent<CUIContext>(
        load.world.GetComponent<CUISelectable>(load.GetCategorySelector()).context);
    EXPECT_EQ(root.focused, load.GetCategorySelector());
    EXPECT_FALSE(load.world.GetComponent<CRender>(load.GetArrowDown()).visible);
}

TEST_F(LevelEditorSceneTest, ALocalFolderThatCannotBeReadListsNoLocalLevelsAndTheOfficialOnesStill)
{
    BlockLevelFolder();
    LevelEditorLoadScene& load = OpenDialog<LevelEditorLoadScene>();
    EXPECT_TRUE(load.GetLevelNames(1).empty());
    EXPECT_EQ(load.GetLevelNames(0).size(), 6u);
}

TEST_F(LevelEditorSceneTest, ALevelThatCannotBeLoadedShowsItsErrorCodeAndTheLevelStays)
{
    // SetUp removed the folder, so it must exist again before the file can be written.
    std::filesystem::create_directories(localFolder);
    TestSupport::WriteText(localFolder / "Broken.lvl", "not a level");
    Data().name = "Before";
    LevelEditorLoadScene& load = OpenDialog<LevelEditorLoadScene>();
    Press(SDL_SCANCODE_RIGHT);
    Press(SDL_SCANCODE_DOWN);
    ASSERT_EQ(load.GetSelectedLevel(), "Broken");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(load.IsLeaving());
    EXPECT_EQ(TextOf(load.world, load.GetErrorModal().GetTitle()), "ERROR");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the code after it open.
    EXPECT_EQ(TextOf(load.world, load.GetErrorModal().GetMessage()).rfind("ERROR CODE: ", 0), 0u);
    EXPECT_EQ(Data().name, "Before");
    Press(SDL_SCANCODE_RETURN); // OK
    EXPECT_EQ(load.world.GetComponent<CUIContext>(load.GetErrorModal().GetContext()).focused, X::NullEntity);
}

// ---- Validation and test -----------------------------------------------------------

TEST_F(LevelEditorSceneTest, ValidationTicksOnlyTheAllowedModesAndARefusedTickIsSilent)
{
    PlaceSpawnPoints();
    // The modes are bits: 1 is Classic Deathmatch and 4 is Oddball. With four spawn points but no
    // oddball spawn, masking turns 4 into 0.
    Data().gameModes = 4; // Oddball, not allowed without an oddball spawn
    LevelEditorValidationScene& validation = OpenDialog<LevelEditorValidationScene>();
    EXPECT_EQ(Data().gameModes, 0u) << "the scene masks the set as it opens";
    EXPECT_EQ(TextOf(validation.world, validation.GetIndicatorText()), "Requirements Met");

    KSound::ClearActivityLog();
    Press(SDL_SCANCODE_RETURN); // Classic Deathmatch
    EXPECT_EQ(Data().gameModes, 1u);
    EXPECT_EQ(AcceptSounds(), 1u);
    // The first row has the focus, so Up goes round to the last one. The set must stay at 1 after
    // the refused tick there.
    Press(SDL_SCANCODE_UP); // wraps to Oddball
    EXPECT_EQ(TextOf(validation.world, validation.GetIndicatorText()), "Requirements NOT Met");
    KSound::ClearActivityLog();
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Data().gameModes, 1u);
    EXPECT_EQ(AcceptSounds(), 0u) << "a refused tick plays nothing";
}

TEST_F(LevelEditorSceneTest, TheTestDialogOffersTheSupportedModesInOrderWithTheHelpTextBelow)
{
    // Each row is a mode set and the number of entries expected: 5 is bits 1 and 4, so two
    // entries. No spawn points are placed, so the dialog offers the set as it stands, without
    // masking it.
    const std::pair<uint32_t, size_t> rows[] = {{1, 1}, {5, 2}, {7, 3}};
    for (const auto& [set, offered] : rows)
    {
        Data().gameModes = set;
        LevelEditorTestScene& test = OpenDialog<LevelEditorTestScene>();
        ASSERT_EQ(test.GetEntries().size(), offered) << set;
        EXPECT_EQ(test.GetEntries().front().label, "CLASSIC DEATHMATCH");
        // An entry's mode is the number of its bit and not its row: in set 5 the second entry is
        // bit 2, since bit 1 is not set.
        if (offered == 2)
            EXPECT_EQ(test.GetEntries()[1].mode, 2);
        // The text moves down 40 for each entry, to -40, -80 and -120. With three entries it is
        // hidden.
        EXPECT_EQ(test.world.GetComponent<CTransform>(test.GetHelpText()).GetPosition().y,
                  -40.0f * static_cast<float>(offered));
        EXPECT_EQ(test.world.GetComponent<CRender>(test.GetHelpText()).visible, offered < 3);
        Press(SDL_SCANCODE_ESCAPE);
        // The dialog must be gone before the next round pushes another; the reference taken above
        // ends with it.
        ASSERT_TRUE(FramesUntil([&] { return Top<LevelEditorTestScene>() == nullptr; }));
    }
}

TEST_F(LevelEditorSceneTest, TestLevelPlaysTheLevelAndThePauseExitBringsBackAFreshEditor)
{
    LevelEditorScene& editor = OpenEditor();
    PlaceSpawnPoints();
    Data().gameModes = 1;
    editor.OnTestLevel();
    ASSERT_TRUE(FramesUntil([&] { return Top<LevelEditorTestScene>() != nullptr; }));
    LevelEditorTestScene& test = *Top<LevelEditorTestScene>();
    ASSERT_TRUE(FramesUntil([&] { return !test.IsEntering(); }));
    Press(SDL_SCANCODE_RETURN);
    // The choice is already made, so this press during the slide out must not cancel it.
    Press(SDL_SCANCODE_ESCAPE); // Back during the exit still starts the test
    ASSERT_TRUE(FramesUntil([&] { return Data().testPlay; }));
    ASSERT_TRUE(engine->levelRegistry->testing);
    Frame();
    EXPECT_EQ(Top<LevelEditorScene>(), nullptr) << "the mode's first scene replaced the editor";

    SceneManager::PushScene(&engine->sceneManager, SceneId::Of<PauseScene>());
    Frame();
    PauseScene* pause = Top<PauseScene>();
    ASSERT_NE(pause, nullptr);
    pause->Confirm();
    ASSERT_TRUE(FramesUntil([&] { return Top<LevelEditorScene>() != nullptr; }));
    // Leaving the pause scene has to end the test play in both places that record it, the level
    // data and the registry.
    EXPECT_FALSE(Data().testPlay);
    EXPECT_FALSE(engine->levelRegistry->testing);
    EXPECT_EQ(engine->sceneManager.GetStack().size(), 1u) << "every scene was replaced";
    LevelEditorScene& fresh = *Top<LevelEditorScene>();
    EXPECT_TRUE(Placed(Data(), {5, 4}));
    EXPECT_TRUE(fresh.world.GetComponent<CRender>(fresh.GetGrid().At({5, 4}).tile).visible)
        << "the fresh editor shows the tested level";
    for (int i = 0; i < 10; ++i)
        Frame(); // the mode stays current without an arena and finds none
}

TEST_F(LevelEditorSceneTest, TheWinnersContinueAfterATestPlayBringsBackTheEditorInsteadOfANewMatch)
{
    PlaceSpawnPoints();
    Data().gameModes = 1;
    Data().SubmitForTest();
    // Mode 0 is the first bit of the set above. The level has to be submitted first, and the mode
    // becomes current only in the frame that follows.
    Data().StartTestPlay(0);
    Frame(); // the holder applies the test's mode
    auto* mode = dynamic_cast<KorvaneGameMode*>(engine->gameModeHolder->GetCurrentMode());
    ASSERT_NE(mode, nullptr);
    SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<WinnerScene>());
    Frame();
    WinnerScene* winner = Top<WinnerScene>();
    ASSERT_NE(winner, nullptr);
    // Continue needs a mode to act on; the list of results may stay empty.
    winner->SetResults({}, *mode);
    winner->Continue();
    // Read before any frame runs: Continue ends the test play at once, while the change of scene
    // waits for the next frame.
    EXPECT_FALSE(Data().testPlay);
    Frame();
    EXPECT_NE(Top<LevelEditorScene>(), nullptr);
    EXPECT_EQ(engine->gameModeHolder->GetPendingMode(), nullptr) << "no new match was asked for";
}

// ---- Pictures at the program's 1280 x 720 ----------------------------------------

class LevelEditorPictureTest : public LevelEditorSceneTest
{
  protected:
    Golden::Pixels Capture(int frames = 2) { return ProgramProbe::Capture(Shared(), frames); }

    // The arena is mirrored left to right: the columns of each pair add up to 39, as in 6 and 33
    // or 17 and 22. The brush is set for each tile because PlaceTile takes its type from there, so
    // the last one stays selected.
    void PaintArena()
    {
        const std::pair<glm::ivec2, uint32_t> painted[] = {
            {{6, 6}, PlatformTile().GetTypeId()},   {{7, 6}, PlatformTile().GetTypeId()},
            {{8, 6}, PlatformTile().GetTypeId()},   {{31, 6}, PlatformTile().GetTypeId()},
            {{32, 6}, PlatformTile().GetTypeId()},  {{33, 6}, PlatformTile().GetTypeId()},
            {{17, 11}, PlatformTile().GetTypeId()}, {{18, 11}, PlatformTile().GetTypeId()},
            {{19, 11}, PlatformTile().GetTypeId()}, {{20, 11}, PlatformTile().GetTypeId()},
            {{21, 11}, PlatformTile().GetTypeId()}, {{22, 11}, PlatformTile().GetTypeId()},
            {{4, 2}, SpawnPointTile().GetTypeId()}, {{35, 2}, SpawnPointTile().GetTypeId()},
            {{7, 7}, SpawnPointTile().GetTypeId()}, {{32, 7}, SpawnPointTile().GetTypeId()},
        };
        for (const auto& [cell, type] : painted)
        {
            Data().brush = type;
            Data().PlaceTile(cell);
        }
    }
};

TEST_F(LevelEditorPictureTest, TheEditorWithAPaintedLevelAndTheTilePanelOpen)
{
    // Painted before the editor opens, so that the new editor shows the tiles and then sets the
    // brush back to the platform.
    PaintArena();
    LevelEditorScene& editor = OpenEditor();
    Press(SDL_SCANCODE_UP); // the tile panel
    PointAt(editor, {150.0f, 120.0f});
    // The slide must have finished, or the picture would depend on how far the panel had come.
    ASSERT_TRUE(FramesUntil([&] { return editor.GetTimers()[LevelEditor::PanelTimer::Tiles].IsFinished(); }));
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "LevelEditorScenePainted", {8, 400}));
}

TEST_F(LevelEditorPictureTest, TheLoadList)
{
    // The editor is opened first so that the picture shows it beneath the dialog.
    OpenEditor();
    OpenDialog<LevelEditorLoadScene>();
    Press(SDL_SCANCODE_DOWN);
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "LevelEditorLoadList", {8, 400}));
}

TEST_F(LevelEditorPictureTest, TheSaveAsDialogWhileTyping)
{
    OpenEditor();
    OpenDialog<LevelEditorSaveAsScene>();
    Press(SDL_SCANCODE_UP);
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "LevelEditorSaveAs", {8, 400}));
}

TEST_F(LevelEditorPictureTest, TheValidationDialog)
{
    // Without the spawn points the dialog would mask mode 1 away as it opens, and the picture
    // would show no tick.
    PlaceSpawnPoints();
    Data().gameModes = 1;
    OpenEditor();
    OpenDialog<LevelEditorValidationScene>();
    EXPECT_TRUE(Golden::MatchesGolden(Capture(), "LevelEditorValidation", {8, 400}));
}
} // namespace
