// The level editor on the real program, reached from the main menu's LEVEL
// EDITOR row and driven by the mouse and the keys alone: the pointer paints
// and erases cells, the arrows, Enter and Escape work the panels and the
// dialogs, the save-as dialog is typed into. The stories read the editor and
// the level to decide and to check, never to move them. Each story starts
// from the program's own start-up in a process of its own (the program runs
// in one shard per story), which keeps every entry short:
// - paint, erase and place spawn points, save under a new name, change the
//   level and load the saved one back: its tiles are the ones saved;
// - validation and TEST LEVEL refuse a level of three spawn points;
// - a level of four, validated, is test-played: a match runs on it, and the
//   pause's exit brings back the editor with the level as it was;
// - a save into a level folder that cannot be written shows the reason and
//   loses nothing: the file on disk and the edited level stay as they were.

#include "Game/EndToEnd/MatchScenario.h"
#include "Game/LevelEditor/CameraController.h"
#include "Game/LevelEditor/EditorPopups.h"
#include "Game/LevelEditor/LevelEditorLoadScene.h"
#include "Game/LevelEditor/LevelEditorSaveAsScene.h"
#include "Game/LevelEditor/LevelEditorScene.h"
#include "Game/LevelEditor/LevelEditorTestScene.h"
#include "Game/LevelEditor/LevelEditorValidationScene.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/PlatformTile.h"
#include "Game/Levels/SpawnPointTile.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/Support/GoldenImage.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/UIModal.h"
#include "Game/UI/UIVirtualCursor.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace EndToEnd;

// Cell to tile type, over every layer.
using Cells = std::map<std::pair<int32_t, int32_t>, uint32_t>;

// These are masks, not button numbers: MouseButtons takes the whole state of the mouse at once, so
// passing kLeft holds the left button alone and passing 0 lets go of everything.
constexpr uint32_t kLeft = SDL_BUTTON_LMASK;
constexpr uint32_t kRight = SDL_BUTTON_RMASK;
constexpr Golden::Tolerance kPictureTolerance{8, 400};

// The values are positions in the operations panel's button group, which FocusOperation compares
// with the place of the focused button. They have to follow the order of the panel's buttons: a
// button added or moved there shifts the numbers here.
enum Operation
{
    kSaveLevel = 0,
    kValidateLevel = 1,
    kNewLevel = 2,
    kLoadLevel = 3,
    kTestLevel = 4,
};

std::string Text(glm::ivec2 cell)
{
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

// The entity has to belong to the space passed in: the editor's world for the texts of its
// pop-ups, the validation scene's own world for its indicator.
std::string TextOf(X::Space& space, X::Entity entity)
{
    return space.GetComponent<CTextBox>(entity).text;
}

// Every line of a pop-up's message fits inside its window.
bool LinesFit(const std::string& message)
{
    // The message is cut at its line breaks and each piece measured in bytes; a line of exactly
    // kPopupLineLength still fits. An empty message has no lines and passes, so a caller must
    // check separately that the text is there.
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > LevelEditor::kPopupLineLength)
            return false;
    return true;
}

std::string Bytes(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on disk, so two reads can be compared for equality.
    // A file that cannot be opened reads as an empty string, which is why the story first checks
    // that the file exists.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The pictures of each story's named moments: KORVANE_CAPTURE_DIR when set,
// else the build's "EndToEnd/LevelEditor".
std::filesystem::path PictureDir()
{
    // A variable that is set but empty counts as unset; otherwise the pictures would land in the
    // working directory.
    if (const char* dir = std::getenv("KORVANE_CAPTURE_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    const char* binary = std::getenv("KORVANE_BINARY_DIR");
    // Without a build directory in the environment the pictures go below the system's temporary
    // folder, so a picture always has a path to be written to.
    return std::filesystem::path(binary != nullptr ? binary : std::filesystem::temp_directory_path().string()) /
           "EndToEnd" / "LevelEditor";
}

// The steps of the editor stories. A step's name is made when its list is built, but its body runs
// later, during Play, so anything that depends on the screen or the level has to be read inside
// the lambda. Reading it while the list is built would give the state before the first step of
// that list.
class LevelEditorTest : public MatchScenario
{
  protected:
    void SetUp() override
    {
        MatchScenario::SetUp();
        hands.InstallMouse();
    }

    void TearDown() override
    {
        // Runs before the base takes the program down, and also when an assertion ended the story
        // early, so a folder made read-only or filled with blockers is restored either way. After
        // a story that blocked nothing, or has already unblocked, the call does nothing.
        UnblockSaves();
        MatchScenario::TearDown();
    }

    LevelEditorScene* Editor() const
    {
        // Null whenever another scene lies on top, a dialog or the arena for instance. A step that
        // dereferences the result has to come after one that waited for the editor, such as
        // EditorReady.
        return dynamic_cast<LevelEditorScene*>(game.engine->sceneManager.GetTopScene());
    }
    // The level hangs on the engine, not on the editor's scene, so it can be read while a dialog
    // is on top: the stories check gameModes with the validation scene still open.
    LevelEditor::Data& Level() const { return *game.engine->levelData; }

    static Cells CellsOf(const LevelEditor::Data& data)
    {
        // Layers are walked in order into one map, so where two layers hold the same cell the
        // later one's type stays and the cell counts once. A column without tiles leaves no entry,
        // so two levels with the same tiles compare equal even if one keeps empty columns.
        Cells cells;
        for (const LevelEditor::Layer& layer : data.layers)
            for (const auto& [x, column] : layer.cells)
                for (const auto& [y, tile] : column)
                    cells[{x, y}] = tile.type;
        return cells;
    }

    static Cells CellsOf(const Tiles::Tilemap& map)
    {
        // The same flat form for the arena's map, whose layers store the type itself rather than a
        // tile holding it. With both in one form, an edited level and the map a match is played on
        // can be compared with ==.
        Cells cells;
        for (const LevelFile::Layer& layer : map.layers)
            for (const auto& [x, column] : layer.cells)
                for (const auto& [y, type] : column)
                    cells[{x, y}] = type;
        return cells;
    }

    static size_t CountOf(const Cells& cells, uint32_t type)
    {
        return static_cast<size_t>(
            std::count_if(cells.begin(), cells.end(), [type](const auto& cell) { return cell.second == type; }));
    }

    // The editor's grid shows exactly these cells.
    bool GridShows(const Cells& cells)
    {
        LevelEditorScene* editor = Editor();
        if (editor == nullptr)
            return false;
        // The test goes both ways. Each grid cell must be visible exactly when the level holds it,
        // and the number shown must equal the number of cells. The count catches a level cell
        // outside the grid, which the walk never meets: with 5 cells of which one lies outside,
        // only 4 are shown and the check fails.
        size_t shown = 0;
        bool all = true;
        editor->GetGrid().ForEach(
            [&](X::Space& space, LevelEditor::Grid::Cell& cell, std::pair<int32_t, int32_t> at)
            {
                const bool visible = space.GetComponent<CRender>(cell.tile).visible;
                shown += visible ? 1 : 0;
                // ForEach is given no way to stop early, so a mismatch is remembered in this flag,
                // which never turns true again.
                all = all && (visible == (cells.count({at.first, at.second}) == 1));
            });
        return all && shown == cells.size();
    }

    // A key down for one turn and up for one, as a quick hand taps.
    static Step Tap(SDL_Scancode key)
    {
        return {"tap", [key](PlayerHands& hands, std::string&)
                {
                    hands.Press(key);
                    return true;
                }};
    }

    static std::vector<Step> Taps(SDL_Scancode key, int times)
    {
        // Copies of one step suffice because it captures nothing but the key: each run presses
        // anew.
        return std::vector<Step>(static_cast<size_t>(times), Tap(key));
    }

    // For use inside a running step, where the number of taps follows from what the screen shows
    // and cannot be laid down in the list beforehand.
    void TapNow(SDL_Scancode key) { hands.Press(key); }

    // Taps until the condition holds, for screens that take input only
    // after a while.
    static Step TapUntil(const std::string& what, Button button, std::function<bool()> done, int tries = 60)
    {
        return {"tap until " + what, [button, done = std::move(done), tries](PlayerHands& hands, std::string& why)
                {
                    // The condition is read before each tap, so nothing is pressed when it already
                    // holds, and no further tap follows the one that worked. That matters on the
                    // player select screen, where the same button first joins and then readies.
                    // With 60 tries the step gives up after 120 turns.
                    for (int i = 0; i < tries && !done(); ++i)
                    {
                        button.Set(hands, true);
                        hands.Turn();
                        button.Set(hands, false);
                        hands.Turn();
                    }
                    // Asked once more after the loop, since the last tap may be the one that
                    // brought it about. The button is up again by now in either case, so the next
                    // step starts with it released.
                    if (done())
                        return true;
                    why = "not so after " + std::to_string(tries) + " taps";
                    return false;
                }};
    }

    Step EditorReady()
    {
        return WaitUntil("the editor takes input again",
                         [this]
                         {
                             // All three have to hold: no dialog lies above the editor, its
                             // entrance is over and its input is unblocked. It follows each return
                             // from a dialog, because a key tapped before that could be lost and
                             // the following ones would then act on the wrong panel.
                             LevelEditorScene* editor = Editor();
                             return editor != nullptr && !editor->IsEntering() && !editor->IsInputBlocked();
                         });
    }

    template <typename T> Step DialogReady(const std::string& name)
    {
        return WaitUntil("\"" + name + "\" has slid in",
                         [this]
                         {
                             // The cast checks the type of the scene on top, while the name serves
                             // only the step's description. T and the name therefore have to be
                             // kept in agreement by the caller.
                             auto* dialog = dynamic_cast<T*>(game.engine->sceneManager.GetTopScene());
                             return dialog != nullptr && !dialog->IsEntering();
                         });
    }

    // From the intro through the main menu's LEVEL EDITOR row.
    std::vector<Step> ToTheEditor()
    {
        const Button enter = Key(SDL_SCANCODE_RETURN);
        return {
            WaitForScene("Intro Scene"),
            WaitUntil("the pad is open", [this] { return hands.Opened(*pad); }),
            Wait(20),
            Hold(enter),
            Hold(enter),
            Hold(enter),
            Hold(enter), // through the intro's cards
            WaitForScene("Game Main Menu Scene"),
            WaitUntil("the menu takes input",
                      [this]
                      {
                          // The menu can be the top scene while it still blocks input. A Down lost
                          // in that time would leave the focus where it was, and the Return after
                          // it would choose another row.
                          auto* menu = dynamic_cast<GameMainMenuScene*>(game.engine->sceneManager.GetTopScene());
                          return menu != nullptr && !menu->IsInputBlocked();
                      }),
            Tap(SDL_SCANCODE_DOWN), // LEVEL EDITOR
            Tap(SDL_SCANCODE_RETURN),
            WaitForScene("Level Editor"),
            EditorReady(),
        };
    }

    // The validation scene's verdict on the focused mode.
    std::string Indicator() const
    {
        // With any other scene on top the answer is an empty string, so an expectation on the
        // verdict fails with its own message instead of dereferencing null.
        auto* validation = dynamic_cast<LevelEditorValidationScene*>(game.engine->sceneManager.GetTopScene());
        return validation != nullptr ? TextOf(validation->world, validation->GetIndicatorText()) : std::string();
    }

    // The pointer over the middle of a grid cell, and the cursor there.
    Step PointAtCell(glm::ivec2 cell)
    {
        return {"point at cell " + Text(cell),
                [this, cell](PlayerHands& hands, std::string& why) { return PointNow(hands, cell, why); }};
    }

    // The pointing itself, apart from its step, so that Click and Drag can aim and check within a
    // step of their own. On failure it says why and no button has been pressed.
    bool PointNow(PlayerHands& hands, glm::ivec2 cell, std::string& why)
    {
        LevelEditorScene* editor = Editor();
        if (editor == nullptr)
        {
            why = "the editor is not on top";
            return false;
        }
        // Cell (5, 2) gives (5.5, 2.5) times the cell size, the middle of the cell, where a small
        // rounding cannot tip the cursor into a neighbour. Taking away the camera's position turns
        // the place in the world into the place on the screen that the pointer needs.
        const glm::vec2 world = (glm::vec2(cell) + 0.5f) * LevelEditorScene::kCellSize;
        hands.PointAt(world - editor->GetCamera().GetPosition());
        hands.Turn(); // the cursor moves in the scene's update, after the frame's input
        hands.Turn();
        // Read back from the cursor rather than taken for granted: if the camera or the screen's
        // edge kept it elsewhere, the click would change a different cell and the story would fail
        // much later, far from the cause.
        const glm::ivec2 under = editor->GetGrid().WorldToCell(editor->GetCursor().GetPosition());
        if (under != cell)
        {
            why = "the cursor lies over " + Text(under);
            return false;
        }
        return true;
    }

    // A click of the mouse button over a cell.
    Step Click(uint32_t button, glm::ivec2 cell)
    {
        return {std::string(button == kLeft ? "left" : "right") + " click on " + Text(cell),
                [this, button, cell](PlayerHands& hands, std::string& why)
                {
                    // The aim comes first, with no button down, so the way to the cell paints and
                    // erases nothing.
                    if (!PointNow(hands, cell, why))
                        return false;
                    // Pressed for one turn and released for one, so that two clicks in a row reach
                    // the editor as two presses and not as one long one that drags between the
                    // cells.
                    hands.MouseButtons(button);
                    hands.Turn();
                    hands.MouseButtons(0);
                    hands.Turn();
                    return true;
                }};
    }

    // The left button held from one cell to another along a row, a cell a frame.
    Step Drag(glm::ivec2 from, int toColumn)
    {
        // Works to the right only: with toColumn at or left of the start, the loop does not run
        // and just the first cell is painted. From column 8 to 14 it presses on 8 and then moves
        // six times, which makes seven cells.
        return {"drag from " + Text(from) + " to column " + std::to_string(toColumn),
                [this, from, toColumn](PlayerHands& hands, std::string& why)
                {
                    if (!PointNow(hands, from, why))
                        return false;
                    hands.MouseButtons(kLeft);
                    hands.Turn();
                    // PointNow has just found the editor on top, and the loop below relies on its
                    // staying there while the button is held.
                    LevelEditorScene* editor = Editor();
                    for (int x = from.x + 1; x <= toColumn; ++x)
                    {
                        // The pointer moves one cell a turn so that none is jumped over. Unlike
                        // PointNow this does not read the cursor back; the story checks the
                        // painted cells afterwards.
                        const glm::vec2 world = (glm::vec2(x, from.y) + 0.5f) * LevelEditorScene::kCellSize;
                        hands.PointAt(world - editor->GetCamera().GetPosition());
                        hands.Turn();
                    }
                    // The cursor follows the pointer late, so the button has to stay down for this
                    // turn as well. Released at once, the last column could stay unpainted.
                    hands.Turn(); // paints where the cursor came last
                    hands.MouseButtons(0);
                    hands.Turn();
                    return true;
                }};
    }

    // The operations panel open with the focus on one of its buttons, by
    // the arrows: Right from the grid opens it, Up and Down move in it.
    Step FocusOperation(int index)
    {
        return {"focus operation " + std::to_string(index), [this, index](PlayerHands&, std::string& why)
                {
                    LevelEditorScene* editor = Editor();
                    if (editor == nullptr)
                    {
                        why = "the editor is not on top";
                        return false;
                    }
                    const X::Entity panel = editor->Context("eUIOps_Out");
                    // Right is tapped only if the panel does not have the focus yet. It may still
                    // have it after a dialog opened from it has closed, and there a second Right
                    // would not mean opening it.
                    if (editor->ActiveLeaf() != panel)
                        TapNow(SDL_SCANCODE_RIGHT);
                    if (editor->ActiveLeaf() != panel)
                    {
                        why = "Right did not open the operations panel";
                        return false;
                    }
                    // As many passes as there are buttons are enough. Each pass looks before it
                    // taps, and the longest way between two of n buttons is n - 1 taps, so the
                    // last pass still sees the focus arrive. From SAVE LEVEL at 0 to TEST LEVEL at
                    // 4 there are four Downs, and the fifth pass returns true.
                    const std::vector<X::Entity>& buttons = editor->OpsGroup().GetMembers();
                    for (int step = 0; step < static_cast<int>(buttons.size()); ++step)
                    {
                        const X::Entity focused = editor->world.GetComponent<CUIContext>(panel).focused;
                        // The focus is read again in each pass, so the step does not depend on
                        // where it lay when the panel opened. If the focused entity is none of the
                        // buttons, the position equals their number and the step taps Up.
                        const auto at = std::find(buttons.begin(), buttons.end(), focused) - buttons.begin();
                        if (at == index)
                            return true;
                        TapNow(at < index ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP);
                    }
                    why = "the focus did not reach the button";
                    return false;
                }};
    }

    // Up opens the tile panel, Right moves to the next type, Enter takes it.
    std::vector<Step> ChooseSpawnPoint()
    {
        // Has to begin with the focus on the grid and the brush one type before the spawn point,
        // as it is in a freshly opened editor once the controls card is closed.
        std::vector<Step> steps = {Tap(SDL_SCANCODE_UP)};
        // Checked before the next key because Right means something else on the grid: it would
        // open the operations panel, and the Return after it would press a button there.
        steps.push_back(Expect("the tile panel is open",
                               [this] { return Editor()->ActiveLeaf() == Editor()->Context("eUITiles"); }));
        steps.push_back(Tap(SDL_SCANCODE_RIGHT));
        steps.push_back(Tap(SDL_SCANCODE_RETURN));
        steps.push_back(Expect("the spawn point is the brush, placing, and the grid has the focus again",
                               [this]
                               {
                                   // The panel's selection and the level's own brush are both
                                   // checked, since the clicks that follow depend on the two
                                   // agreeing. The tool matters after an erasure: the first story
                                   // comes here with the level in kRemoveMode, and choosing a type
                                   // has to bring it back to placing.
                                   return Editor()->IsSpawnPointSelected() && Editor()->IsGridFocused() &&
                                          Level().brush == SpawnPointTile().GetTypeId() &&
                                          Level().tool == LevelEditor::kPlaceMode;
                               }));
        return steps;
    }

    // SAVE LEVEL, SAVE AS; the level has no chosen mode yet, so the
    // invalid-state warning comes first and CONTINUE goes on.
    std::vector<Step> ToTheSaveAsDialog()
    {
        // The sub-list opens with its focus on SAVE, so a single Down reaches SAVE AS. A caller
        // must not have ticked a mode: without the warning the expectation below fails, and its
        // Return would have gone to the dialog instead.
        return {
            FocusOperation(kSaveLevel),
            Tap(SDL_SCANCODE_RETURN),
            Expect("the save sub-list is open",
                   [this] { return Editor()->ActiveLeaf() == Editor()->Context("eUIOps_Save"); }),
            Tap(SDL_SCANCODE_DOWN), // SAVE AS
            Tap(SDL_SCANCODE_RETURN),
            Expect("the invalid-state warning is shown",
                   [this]
                   {
                       UIModal& modal = Editor()->GetSaveModal();
                       return TextOf(Editor()->world, modal.GetMessage()) == LevelEditor::kInvalidSaveMessage;
                   }),
            Tap(SDL_SCANCODE_RETURN), // CONTINUE
            WaitForScene("Level Editor SaveAs Scene"),
            DialogReady<LevelEditorSaveAsScene>("Level Editor SaveAs Scene"),
        };
    }

    // The presented image now, kept under the moment's name; compared with
    // the golden of that name when `golden` is set.
    Step Picture(const std::string& moment, bool golden = false)
    {
        return {"picture \"" + moment + "\"", [this, moment, golden](PlayerHands&, std::string& why)
                {
                    // Added at the first picture and used again for the later ones. The fixture
                    // only keeps the pointer and never deletes the grabber it handed to the
                    // engine.
                    if (grabber == nullptr)
                        grabber = static_cast<SceneCapture::FrameGrabber*>(
                            game.engine->AddRenderingContext(new SceneCapture::FrameGrabber(*game.engine)));
                    // Rendering is called directly, without a turn of the hands, so no key or
                    // pointer input is played between the step before and the picture. A new
                    // grabber gets a second render if the first leaves its count below two; for
                    // later pictures the count is already there and one render does.
                    Game::Render(game);
                    if (grabber->framesGrabbed < 2)
                        Game::Render(game);
                    const Golden::Pixels pixels = grabber->LastFrame();
                    // Written before the comparison, so that a picture that does not match its
                    // golden is still there to be looked at.
                    Golden::WritePng(PictureDir() / (moment + ".png"), pixels);
                    if (!golden)
                        return true;
                    const testing::AssertionResult match = Golden::MatchesGolden(pixels, moment, kPictureTolerance);
                    if (!match)
                        why = match.message();
                    // The result of an assertion converts to bool only explicitly, hence the cast
                    // in the return.
                    return static_cast<bool>(match);
                }};
    }

    // Makes the level folder refuse new files. A read-only folder does that
    // unless the test runs with the right to write anywhere (as root). Then
    // the names the save's atomic write tries in turn for its temporary file
    // ("<file>.tmp-<process>-<n>", beside the file) are taken by folders
    // first, so that it finds none free and fails as a full folder would.
    void BlockSaves(const std::string& levelName)
    {
        // Noted before the folder's mode is changed, so that UnblockSaves can restore it even when
        // an assertion below leaves this method halfway.
        blockedFolder = LevelFiles::GetFolder();
        ASSERT_EQ(::chmod(blockedFolder.c_str(), 0555), 0);
        const std::filesystem::path probe = blockedFolder / "probe";
        // The stream is a temporary that is closed by the end of the condition, so the probe can
        // be removed right after. If it could be created, the read-only mode holds nothing back
        // here and the names have to be blocked instead.
        if (std::ofstream(probe).good())
        {
            std::filesystem::remove(probe);
            ASSERT_EQ(::chmod(blockedFolder.c_str(), 0755), 0);
            // The program runs inside the test's own process, so getpid gives the number its
            // temporary files carry. For MYLEVEL in process 1234 the names run from
            // "MYLEVEL.lvl.tmp-1234-0" to "MYLEVEL.lvl.tmp-1234-1999".
            const std::string stem = levelName + ".lvl.tmp-" + std::to_string(::getpid()) + "-";
            for (int counter = 0; counter < 2000; ++counter)
            {
                blockers.push_back(blockedFolder / (stem + std::to_string(counter)));
                // A folder rather than a file: no process can open a folder for writing, whatever
                // its rights. Starting from 0 also covers the numbers that earlier saves of the
                // same story have used up and freed again.
                std::filesystem::create_directory(blockers.back());
            }
        }
    }

    void UnblockSaves()
    {
        // The folder's path doubles as the mark that a block is in force; empty means there is
        // nothing to undo, which lets both a story and TearDown call this.
        if (blockedFolder.empty())
            return;
        ::chmod(blockedFolder.c_str(), 0755);
        // Only after the folder is writable again, since removing an entry needs the right to
        // write in the folder that holds it.
        for (const std::filesystem::path& blocker : blockers)
            std::filesystem::remove(blocker);
        blockers.clear();
        blockedFolder.clear();
    }

    SceneCapture::FrameGrabber* grabber = nullptr;
    // Empty as long as saves are not blocked.
    std::filesystem::path blockedFolder;
    std::vector<std::filesystem::path> blockers;
};

TEST_F(LevelEditorTest, PaintEraseAndPlaceSpawnsSaveUnderANewNameAndLoadItBack)
{
    ASSERT_TRUE(Play(hands, ToTheEditor()));
    const uint32_t platform = PlatformTile().GetTypeId();
    const uint32_t spawn = SpawnPointTile().GetTypeId();
    // A copy taken before the first stroke, so the painting can be measured against the level the
    // editor started with.
    const Cells frame = CellsOf(Level());
    // Filled by a step while the story plays and read by later ones, so the lambdas hold it by
    // reference.
    Cells saved;

    ASSERT_TRUE(
        Play(hands,
             {
                 Expect("the first visit opens the controls card", [this] { return Editor()->IsCardFocused(); }),
                 Expect("the level of the start-up is shown", [&] { return GridShows(frame); }),
                 Tap(SDL_SCANCODE_ESCAPE),
                 Expect("Escape closes the card", [this] { return Editor()->IsGridFocused(); }),
                 Drag({8, 8}, 14),
                 Drag({25, 8}, 31),
                 Expect("a held press painted every cell it crossed",
                        [&]
                        {
                            const Cells cells = CellsOf(Level());
                            // Two drags of seven cells each, columns 8 to 14 and 25 to 31. The
                            // size check after the loop adds that exactly these 14 are new: a
                            // stray cell would make it larger, and a cell that was already there
                            // would make it smaller.
                            for (const int x : {8, 9, 10, 11, 12, 13, 14, 25, 26, 27, 28, 29, 30, 31})
                            {
                                const auto found = cells.find({x, 8});
                                if (found == cells.end() || found->second != platform)
                                    return false;
                            }
                            return cells.size() == frame.size() + 14 && GridShows(cells);
                        }),
                 Click(kRight, {11, 8}),
                 Expect("the right button erased the cell and keeps removing",
                        [this]
                        {
                            // The tool stays on removing after the button is released, so a left
                            // click now would not paint. ChooseSpawnPoint sets it back before the
                            // spawn points are placed.
                            return CellsOf(Level()).count({11, 8}) == 0 && Level().tool == LevelEditor::kRemoveMode &&
                                   GridShows(CellsOf(Level()));
                        }),
                 PointAtCell({28, 8}),
                 Tap(SDL_SCANCODE_BACKSPACE),
                 Expect("Backspace erased the cell under the cursor",
                        [this] {
                            return CellsOf(Level()).count({28, 8}) == 0 && GridShows(CellsOf(Level()));
                        }),
             }));
    ASSERT_TRUE(Play(hands, ChooseSpawnPoint()));
    // Exactly four, so the count also shows that the level of the start-up brought no spawn points
    // of its own and that no click fell on a cell already taken by another.
    ASSERT_TRUE(Play(hands,
                     {
                         Click(kLeft, {5, 2}),
                         Click(kLeft, {34, 2}),
                         Click(kLeft, {10, 9}),
                         Click(kLeft, {29, 9}),
                         Expect("four spawn points stand in the level",
                                [&] { return CountOf(CellsOf(Level()), spawn) == 4 && GridShows(CellsOf(Level())); }),
                         Picture("EditorPainted"),
                     }));

    // A new name: MYLEVEL erased down to its first letter, then typed over.
    ASSERT_TRUE(Play(hands, ToTheSaveAsDialog()));
    // Seven taps for the seven letters of MYLEVEL. They leave the first letter standing, and the B
    // typed next replaces it.
    std::vector<Step> naming = Taps(SDL_SCANCODE_BACKSPACE, 7);
    for (const SDL_Scancode letter : {SDL_SCANCODE_B, SDL_SCANCODE_A, SDL_SCANCODE_Y})
        naming.push_back(Tap(letter));
    naming.push_back(Expect("the name reads BAY",
                            [this]
                            {
                                auto* saveAs =
                                    dynamic_cast<LevelEditorSaveAsScene*>(game.engine->sceneManager.GetTopScene());
                                // The dialog's name carries one blank behind the last letter
                                // typed. The file and the level's name checked after the save are
                                // without it.
                                return saveAs != nullptr && saveAs->GetName().Get() == "BAY ";
                            }));
    naming.push_back(Picture("EditorSaveAsTyped"));
    naming.push_back(Tap(SDL_SCANCODE_RETURN)); // to SAVE
    naming.push_back(Tap(SDL_SCANCODE_RETURN)); // SAVE
    naming.push_back(EditorReady());
    naming.push_back(Expect("the level is saved locally under its new name",
                            [&]
                            {
                                // Taken right after the save and before the next click, so it
                                // holds what the file should hold, and the load can be told from
                                // an editor that merely kept its tiles.
                                saved = CellsOf(Level());
                                return std::filesystem::is_regular_file(LevelFiles::GetFolder() / "BAY.lvl") &&
                                       Level().name == "BAY" && Level().category == "Local";
                            }));
    ASSERT_TRUE(Play(hands, naming));

    // One spawn point more after the save, which the load takes away again.
    ASSERT_TRUE(Play(hands,
                     {
                         Click(kLeft, {20, 14}),
                         Expect("the level now differs from the saved one", [&] { return CellsOf(Level()) != saved; }),
                         FocusOperation(kLoadLevel),
                         Tap(SDL_SCANCODE_RETURN),
                         WaitForScene("Level Editor Load Scene"),
                         DialogReady<LevelEditorLoadScene>("Level Editor Load Scene"),
                         Tap(SDL_SCANCODE_RIGHT), // the Local category
                         Tap(SDL_SCANCODE_DOWN),  // its first level
                         Expect("BAY is the level chosen",
                                [this]
                                {
                                    auto* load =
                                        dynamic_cast<LevelEditorLoadScene*>(game.engine->sceneManager.GetTopScene());
                                    // Category 1 is Local, one Right from where the dialog starts.
                                    // The check comes before Return, since the keys reach BAY only
                                    // if it is the first level of its category.
                                    return load != nullptr && load->GetCurrentCategory() == 1 &&
                                           load->GetSelectedLevel() == "BAY";
                                }),
                         Tap(SDL_SCANCODE_RETURN),
                         EditorReady(),
                         Expect("the loaded level has the tiles saved, and the grid shows them",
                                [&] { return CellsOf(Level()) == saved && GridShows(saved); }),
                         Expect("the loaded level keeps its name and category",
                                [this] { return Level().name == "BAY" && Level().category == "Local"; }),
                         WaitUntil("the operations panel has slid away", [this]
                                   { return Editor()->GetTimers()[LevelEditor::PanelTimer::OpsOut].IsFinished(); }),
                         Picture("EndToEndLevelEditorLoadedBack", true),
                     }));
}

// The level is one spawn point short of the four that the next story validates. It stays the same
// through both refusals, so validation and TEST LEVEL judge the same tiles.
TEST_F(LevelEditorTest, ValidationAndTestLevelRefuseALevelOfThreeSpawnPoints)
{
    ASSERT_TRUE(Play(hands, ToTheEditor()));
    // The card has the focus on the first visit, and each story is a first visit in its own
    // process. Without this Escape the Up that opens the tile panel would go to the card.
    ASSERT_TRUE(Play(hands, {Tap(SDL_SCANCODE_ESCAPE)})); // the controls card
    ASSERT_TRUE(Play(hands, ChooseSpawnPoint()));
    ASSERT_TRUE(Play(hands,
                     {
                         Click(kLeft, {5, 2}),
                         Click(kLeft, {34, 2}),
                         Click(kLeft, {20, 2}),
                         FocusOperation(kValidateLevel),
                         Tap(SDL_SCANCODE_RETURN),
                         WaitForScene("Level Editor Validation Scene"),
                         DialogReady<LevelEditorValidationScene>("Level Editor Validation Scene"),
                         Expect("three spawn points do not meet the requirements",
                                [this] { return Indicator() == "Requirements NOT Met"; }),
                         Tap(SDL_SCANCODE_RETURN), // tick CLASSIC DEATHMATCH
                         Expect("the mode is not ticked", [this] { return Level().gameModes == 0u; }),
                         Picture("EndToEndLevelEditorValidationRefused", true),
                         Tap(SDL_SCANCODE_ESCAPE),
                         EditorReady(),
                         FocusOperation(kTestLevel),
                         Tap(SDL_SCANCODE_RETURN),
                         Expect("TEST LEVEL refuses the level with its warning and only OK",
                                [this]
                                {
                                    // The warning is a pop-up within the editor's scene, not a
                                    // scene of its own, so the editor is still on top here. One
                                    // button in use means there is no way to go on regardless, and
                                    // not leaving means no change to the test scene has begun
                                    // behind the pop-up.
                                    LevelEditorScene& editor = *Editor();
                                    UIModal& modal = editor.GetTestModal();
                                    return TextOf(editor.world, modal.GetTitle()) == LevelEditor::kWarningTitle &&
                                           TextOf(editor.world, modal.GetMessage()) ==
                                               LevelEditor::kInvalidTestMessage &&
                                           modal.GetButtonsInUse() == 1 && !editor.IsLeaving();
                                }),
                         Wait(20), // the pop-up has popped in
                         Picture("EditorTestRefused"),
                         Tap(SDL_SCANCODE_RETURN), // OK
                         Expect("OK gives the focus back to the operations, and nothing was started",
                                [this]
                                {
                                    // A stack of one scene shows that nothing was pushed over the
                                    // editor, and the flag that the level was not marked for test
                                    // play either.
                                    return Editor()->ActiveLeaf() == Editor()->Context("eUIOps_Out") &&
                                           !Level().testPlay && game.engine->sceneManager.GetStack().size() == 1;
                                }),
                     }));
}

TEST_F(LevelEditorTest, ATestPlayRunsAMatchOnTheLevelAndItsPauseExitReturnsToTheEditorWithTheLevel)
{
    ASSERT_TRUE(Play(hands, ToTheEditor()));
    ASSERT_TRUE(Play(hands, {Tap(SDL_SCANCODE_ESCAPE)})); // the controls card
    ASSERT_TRUE(Play(hands, ChooseSpawnPoint()));
    ASSERT_TRUE(Play(
        hands,
        {
            Click(kLeft, {5, 2}),
            Click(kLeft, {14, 2}),
            Click(kLeft, {25, 2}),
            Click(kLeft, {34, 2}),
            FocusOperation(kValidateLevel),
            Tap(SDL_SCANCODE_RETURN),
            WaitForScene("Level Editor Validation Scene"),
            DialogReady<LevelEditorValidationScene>("Level Editor Validation Scene"),
            Expect("four spawn points meet the requirements", [this] { return Indicator() == "Requirements Met"; }),
            Tap(SDL_SCANCODE_RETURN),
            Expect("CLASSIC DEATHMATCH is ticked", [this] { return Level().gameModes == 1u; }),
            Tap(SDL_SCANCODE_ESCAPE),
            EditorReady(),
        }));

    // Copied after the validation and before the match. It is compared twice: with the map the
    // arena plays and with the level the editor shows on return.
    const Cells tested = CellsOf(Level());
    const Button enter = Key(SDL_SCANCODE_RETURN);
    const Button padA = Pad(*pad, SDL_CONTROLLER_BUTTON_A);
    // Counts 0 while another scene is on top, so a tap that comes too early is simply repeated.
    // The pad has to join first: its step waits for a count of exactly 1, the keyboard's for 2.
    const auto joined = [this]
    {
        auto* select = dynamic_cast<PlayerSelectScene*>(game.engine->sceneManager.GetTopScene());
        return select != nullptr ? select->GetJoinedCount() : size_t{0};
    };
    ASSERT_TRUE(
        Play(hands,
             {
                 FocusOperation(kTestLevel),
                 Tap(SDL_SCANCODE_RETURN),
                 WaitForScene("Level Editor Test Scene"),
                 DialogReady<LevelEditorTestScene>("Level Editor Test Scene"),
                 Expect("the ticked mode is offered",
                        [this]
                        {
                            // One entry, for the one mode ticked, so the Return that follows can
                            // choose nothing else.
                            auto* test = dynamic_cast<LevelEditorTestScene*>(game.engine->sceneManager.GetTopScene());
                            return test != nullptr && test->GetEntries().size() == 1 &&
                                   test->GetEntries().front().label == "CLASSIC DEATHMATCH";
                        }),
                 Tap(SDL_SCANCODE_RETURN),
                 WaitForScene("Player Select Scene"),
                 Expect("the level is in test play",
                        [this] { return Level().testPlay && game.engine->levelRegistry->testing; }),
                 TapUntil("the pad has joined", padA, [&] { return joined() == 1; }),
                 TapUntil("the keyboard has joined", enter, [&] { return joined() == 2; }),
                 Hold(padA),  // READY
                 Hold(enter), // READY
             }));
    ASSERT_TRUE(Play(hands, PassTheControls()));
    ASSERT_TRUE(
        Play(hands,
             {
                 Expect("the arena plays the edited level",
                        [&]
                        {
                            // The story never saves the level, so what has to reach the arena is
                            // the edited level itself, unsaved. A missing map counts as a failure.
                            Tiles::Tilemap* map = Arena()->GetTileMap();
                            return map != nullptr && CellsOf(*map) == tested;
                        }),
                 WaitUntil("both players stand in the arena", [this] { return PlayerAt(true) && PlayerAt(false); }),
                 WaitUntil(
                     "the round runs", [this] { return Arena()->IsRoundRunning(); }, 8.0f),
                 Picture("EditorTestPlayArena"),
                 Hold(Key(SDL_SCANCODE_P)),
                 WaitForScene("Pause Scene"),
             }));
    // Starts from the pause scene that the step before waited for, and has to end in the editor
    // rather than in the main menu.
    ASSERT_TRUE(Play(hands, ExitThroughThePauseMenu("Level Editor")));
    ASSERT_TRUE(
        Play(hands,
             {
                 EditorReady(),
                 Expect("the test play has ended and only the editor is on the stack",
                        [this]
                        {
                            // Both marks were seen set on the player select screen, one on the
                            // level and one on the registry, and both have to be down again, or
                            // the editor would go on as if a test were running.
                            return !Level().testPlay && !game.engine->levelRegistry->testing &&
                                   game.engine->sceneManager.GetStack().size() == 1;
                        }),
                 Expect("the editor shows the level as it was tested",
                        [&] { return CellsOf(Level()) == tested && Level().gameModes == 1u && GridShows(tested); }),
                 Expect("a later visit starts on the grid", [this] { return Editor()->IsGridFocused(); }),
             }));
}

TEST_F(LevelEditorTest, ASaveThatCannotBeWrittenShowsItsErrorAndLosesNothing)
{
    ASSERT_TRUE(Play(hands, ToTheEditor()));
    ASSERT_TRUE(Play(hands, {Tap(SDL_SCANCODE_ESCAPE)})); // the controls card
    ASSERT_TRUE(Play(hands, ChooseSpawnPoint()));
    ASSERT_TRUE(Play(hands, {Click(kLeft, {12, 6})}));
    ASSERT_TRUE(Play(hands, ToTheSaveAsDialog()));
    // The name the save-as dialog offers is kept in this story, so the file's name is known before
    // anything is saved.
    const std::filesystem::path file = LevelFiles::GetFolder() / "MYLEVEL.lvl";
    ASSERT_TRUE(Play(hands,
                     {
                         Tap(SDL_SCANCODE_RETURN), // to SAVE, under the name offered
                         Tap(SDL_SCANCODE_RETURN), // SAVE
                         EditorReady(),
                         Expect("MYLEVEL is saved", [&] { return std::filesystem::is_regular_file(file); }),
                     }));
    // Read while the folder still accepts writes and after a save that went through. There has to
    // be an earlier file, or the story could not show that a failed save leaves it alone.
    const std::string before = Bytes(file);
    // An assertion inside BlockSaves returns only from BlockSaves. The wrapper ends the story too,
    // which would otherwise go on with saves that still work.
    ASSERT_NO_FATAL_FAILURE(BlockSaves("MYLEVEL"));
    Cells edited;
    ASSERT_TRUE(Play(hands,
                     {
                         Click(kLeft, {20, 6}),
                         Expect("two spawn points",
                                [&]
                                {
                                    // Kept before the save is tried, to compare with afterwards.
                                    // With two spawn points against the one in the file, the level
                                    // and the disk now differ, so neither later check can pass by
                                    // the two being the same.
                                    edited = CellsOf(Level());
                                    return CountOf(edited, SpawnPointTile().GetTypeId()) == 2;
                                }),
                         FocusOperation(kSaveLevel),
                         Tap(SDL_SCANCODE_RETURN), // the save sub-list
                         Tap(SDL_SCANCODE_RETURN), // SAVE
                         Expect("the named level without a mode is warned about first",
                                [this] {
                                    // The level has its name from the first save, so SAVE needs no
                                    // dialog and CONTINUE goes straight on to writing. The missing
                                    // mode is still warned about on each save.
                                    return TextOf(Editor()->world, Editor()->GetSaveModal().GetMessage()) ==
                                           LevelEditor::kInvalidSaveMessage;
                                }),
                         Wait(20), // the pop-up has popped in
                         Picture("EditorInvalidSaveWarning"),
                         Tap(SDL_SCANCODE_RETURN), // CONTINUE
                         Expect("the failed save shows its error with the reason, in lines that fit",
                                [&]
                                {
                                    // The warning and the error use the same pop-up, so the title
                                    // tells them apart. The message has to name the file, which
                                    // also rules out an empty text passing LinesFit, and the
                                    // pop-up must hold the focus, so that the Return below presses
                                    // its OK.
                                    LevelEditorScene& editor = *Editor();
                                    UIModal& modal = editor.GetSaveModal();
                                    const std::string message = TextOf(editor.world, modal.GetMessage());
                                    return TextOf(editor.world, modal.GetTitle()) == LevelEditor::kErrorTitle &&
                                           message.find("MYLEVEL.lvl") != std::string::npos && LinesFit(message) &&
                                           editor.world.GetComponent<CUIContext>(modal.GetContext()).IsActiveLeaf();
                                }),
                         Wait(20), // the pop-up has popped in
                         Picture("EditorSaveFailed"),
                         Expect("the file on disk is the one saved before", [&] { return Bytes(file) == before; }),
                         Expect("the edited level is kept, under its name",
                                [&]
                                {
                                    return CellsOf(Level()) == edited && Level().name == "MYLEVEL" &&
                                           Level().category == "Local" && GridShows(edited);
                                }),
                         Tap(SDL_SCANCODE_RETURN), // OK
                         Expect("OK gives the focus back to the save sub-list",
                                [this] { return Editor()->ActiveLeaf() == Editor()->Context("eUIOps_Save"); }),
                     }));

    // Undone in the middle of the story, so that the same save can be tried again; the call in
    // TearDown then finds nothing left to do.
    UnblockSaves();
    // The focus is still on SAVE in the sub-list after OK, so the first Return saves again without
    // opening the panel, and the warning about the mode comes once more.
    ASSERT_TRUE(Play(
        hands,
        {
            Tap(SDL_SCANCODE_RETURN), // SAVE again
            Tap(SDL_SCANCODE_RETURN), // CONTINUE
            Expect("the save now goes through and closes the operations", [this] { return Editor()->IsGridFocused(); }),
            Expect("the file holds the edited level",
                   [&]
                   {
                       // Read back from the disk into a level and a registry of their own, so the
                       // comparison cannot be met by what the editor holds in memory. The bytes
                       // are compared first: a file that had not changed since the first save ends
                       // the check there.
                       LevelRegistry registry;
                       LevelEditor::Data reread{registry};
                       return Bytes(file) != before && reread.Load("MYLEVEL", "Local") && CellsOf(reread) == edited;
                   }),
        }));
}
} // namespace
