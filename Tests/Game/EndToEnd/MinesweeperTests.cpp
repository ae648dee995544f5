// Minesweeper on the real program, each board from its own start-up, since
// the board has no way out. No screen leads to the Minesweeper menu (its
// scenes are only entered in the scene registry), so the one step that is not
// a player's is opening it by its registered name from the main menu; its EXIT
// asks the exit question (NO comes back) and whose PLAY opens the board. The
// mouse is a fake behind the process-wide mouse source, as the keys are
// behind the fake key state. One board is lost: a first click that floods,
// a flag put and taken back, and a click on a mine that shows them all. One
// board is won: every cell without a mine opened and every mine flagged. The
// mine field's generator is seeded, as `rand` is, so both boards are the
// same on every run; the clicks read where the mines are, as the player's
// deductions would.

#include "Game/EndToEnd/MatchScenario.h"
#include "Game/EndToEnd/Screenshots.h"
#include "Game/ExtraGames/MinesweeperBoard.h"
#include "Game/ExtraGames/MinesweeperGameScene.h"
#include "Game/ExtraGames/MinesweeperMenuScene.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Game/UI/MouseSource.h"

#include <memory>
#include <string>

namespace
{
using namespace EndToEnd;

constexpr unsigned kBoardSeed = 37;

// The pointer and buttons a player's mouse would give, in the 1280 x 720 window.
class FakeMouse : public MouseSource
{
  public:
    glm::ivec2 RelativeMotion() override { return {0, 0}; }
    uint32_t State(int32_t& x, int32_t& y) override
    {
        x = position.x;
        y = position.y;
        return buttons;
    }
    glm::ivec2 WindowSize() override { return {1280, 720}; }

    glm::ivec2 position{0, 0};
    uint32_t buttons = 0;
};

class MinesweeperScenario : public MatchScenario
{
  protected:
    void SetUp() override
    {
        SetDefaultMouseSource(&mouse);
        MatchScenario::SetUp();
        shots = std::make_unique<Screenshots>(game);
        Minesweeper::Random().seed(kBoardSeed);
    }

    void TearDown() override
    {
        MatchScenario::TearDown();
        SetDefaultMouseSource(nullptr);
    }

    Minesweeper::GameScene* Board() const
    {
        return dynamic_cast<Minesweeper::GameScene*>(game.engine->sceneManager.GetTopScene());
    }

    const Minesweeper::Cell& CellAt(int column, int row) const
    {
        return Board()->board->cells[static_cast<size_t>(Board()->board->Index(column, row))];
    }

    std::string TextureOf(const Minesweeper::Cell& cell) const
    {
        return Board()->world.GetComponent<CUniformsForward>(cell.entity).textureName;
    }

    // A press and release of a mouse button over the middle of a cell, as the
    // board lays its cells: 18.75 units each from (170, 30), two pixels a unit.
    Step Click(int column, int row, uint32_t button)
    {
        return {"click cell (" + std::to_string(column) + ", " + std::to_string(row) + ")",
                [this, column, row, button](PlayerHands& hands, std::string&)
                {
                    mouse.position = {
                        static_cast<int>(2.0f * (170.0f + 18.75f * (static_cast<float>(column) + 0.5f))),
                        static_cast<int>(720.0f - 2.0f * (30.0f + 18.75f * (static_cast<float>(row) + 0.5f)))};
                    mouse.buttons = button;
                    hands.Turn();
                    mouse.buttons = 0;
                    hands.Turn();
                    return true;
                }};
    }

    // A step that clicks, one after the other, every cell `pick` chooses
    // until it chooses none: the board is read after every click.
    Step ClickWhile(std::string what, std::function<const Minesweeper::Cell*()> pick, uint32_t button)
    {
        return {std::move(what), [this, pick = std::move(pick), button](PlayerHands& hands, std::string& why)
                {
                    for (int clicks = 0; clicks <= Minesweeper::kBoardWidth * Minesweeper::kBoardHeight; ++clicks)
                    {
                        const Minesweeper::Cell* cell = pick();
                        if (cell == nullptr)
                            return true;
                        std::string ignored;
                        Click(cell->column, cell->row, button).run(hands, ignored);
                    }
                    why = "the cells did not run out";
                    return false;
                }};
    }

    // From the start-up to the board: the Minesweeper menu by its registered
    // name from the main menu, EXIT and NO on it, then PLAY.
    std::vector<Step> ToTheBoard()
    {
        const Button enter = Key(SDL_SCANCODE_RETURN);
        std::vector<Step> steps = ToTheMainMenu();
        const std::vector<Step> rest = {
            {"open the Minesweeper menu by its registered name",
             [this](PlayerHands&, std::string& why)
             {
                 if (SceneManager::ReplaceScenesByName(&game.engine->sceneManager, "Minesweeper Menu"))
                     return true;
                 why = "no scene is registered as \"Minesweeper Menu\"";
                 return false;
             }},
            WaitForScene("Minesweeper Menu"),
            Expect("the menu is all there is", [this] { return game.engine->sceneManager.GetStack().size() == 1; }),
            Wait(5),
            shots->Matches("minesweeper menu", "MinesweeperMenu"),
            Hold(Key(SDL_SCANCODE_DOWN)), // EXIT
            Hold(enter),
            WaitForScene("Exit Confirmation Scene"),
            Wait(20),
            Hold(enter), // NO, the default
            WaitForScene("Minesweeper Menu"),
            Expect("the program goes on", [this] { return !game.quit; }),
            Hold(Key(SDL_SCANCODE_UP)), // PLAY
            Hold(enter),
            WaitForScene("Minesweeper Game"),
            Wait(2),
        };
        steps.insert(steps.end(), rest.begin(), rest.end());
        return steps;
    }

    int Count(int state) const
    {
        int count = 0;
        for (const Minesweeper::Cell& cell : Board()->board->cells)
            count += cell.state == state ? 1 : 0;
        return count;
    }

    FakeMouse mouse;
    std::unique_ptr<Screenshots> shots;
};

using MinesweeperTest = MinesweeperScenario;

TEST_F(MinesweeperTest, AFirstClickFloodsAFlagComesAndGoesAndAMineLosesTheBoard)
{
    const Minesweeper::Cell* bordering = nullptr; // a covered mine next to an opened cell
    const Minesweeper::Cell* mine = nullptr;      // another mine, to step on
    std::vector<Step> steps = ToTheBoard();
    const std::vector<Step> rest = {
        Expect("no mines before the first click", [this] { return !Board()->minesPlaced; }),
        Click(8, 8, Minesweeper::GameScene::kLeftButton),
        Expect("the first click opened a field without a mine",
               [this]
               {
                   return Board()->minesPlaced && CellAt(8, 8).state == Minesweeper::kOpen &&
                          CellAt(8, 8).adjacentMines == 0 && Count(Minesweeper::kOpen) > 9;
               }),
        Expect("a mine borders the opened field",
               [&]
               {
                   for (const Minesweeper::Cell& cell : Board()->board->cells)
                   {
                       int neighbours[8];
                       const int count =
                           Board()->board->Neighbours(Board()->board->Index(cell.column, cell.row), neighbours);
                       for (int i = 0; cell.hasMine && i < count; ++i)
                           if (Board()->board->cells[static_cast<size_t>(neighbours[i])].state == Minesweeper::kOpen)
                               bordering = &cell;
                       if (cell.hasMine && bordering != &cell)
                           mine = &cell;
                   }
                   return bordering != nullptr && mine != nullptr;
               }),
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    ASSERT_TRUE(Play(hands, steps));

    const int column = bordering->column, row = bordering->row;
    ASSERT_TRUE(Play(
        hands,
        {
            Click(column, row, Minesweeper::GameScene::kRightButton),
            Expect("the mine is flagged",
                   [&] {
                       return bordering->state == Minesweeper::kFlagged &&
                              TextureOf(*bordering) == "Minesweeper:CellFlag";
                   }),
            Click(column, row, Minesweeper::GameScene::kLeftButton),
            Expect("a flagged cell does not open", [&] { return bordering->state == Minesweeper::kFlagged; }),
            Wait(1),
            shots->Matches("a flag beside the opened field", "MinesweeperFlagged"),
            Click(column, row, Minesweeper::GameScene::kRightButton),
            Expect("the flag is taken back",
                   [&] {
                       return bordering->state == Minesweeper::kCovered && TextureOf(*bordering) == "Minesweeper:Cell";
                   }),
            Click(mine->column, mine->row, Minesweeper::GameScene::kLeftButton),
            Expect("every mine shows, the one stepped on apart",
                   [&]
                   {
                       int shown = 0;
                       for (const Minesweeper::Cell& cell : Board()->board->cells)
                           if (cell.hasMine)
                               shown += TextureOf(cell) ==
                                        (&cell == mine ? "Minesweeper:CellOpenMine" : "Minesweeper:CellMine");
                       return shown == Minesweeper::kMineCount;
                   }),
            Expect("no mine counts as opened", [&] { return mine->state == Minesweeper::kCovered; }),
            Wait(1),
            shots->Matches("the board lost", "MinesweeperLost"),
        }));
}

TEST_F(MinesweeperTest, EveryFreeCellOpenedAndEveryMineFlaggedWinsASeededBoard)
{
    // A covered cell with or without a mine; of those without, one with no
    // mine around first, whose click opens a whole field, as a player would.
    const auto covered = [this](bool mined) -> const Minesweeper::Cell*
    {
        const Minesweeper::Cell* found = nullptr;
        for (const Minesweeper::Cell& cell : Board()->board->cells)
            if (cell.state == Minesweeper::kCovered && cell.hasMine == mined &&
                (found == nullptr || (found->adjacentMines > 0 && cell.adjacentMines == 0)))
                found = &cell;
        return found;
    };
    std::vector<Step> steps = ToTheBoard();
    const std::vector<Step> rest = {
        Click(3, 12, Minesweeper::GameScene::kLeftButton),
        ClickWhile(
            "open every covered cell without a mine", [&] { return covered(false); },
            Minesweeper::GameScene::kLeftButton),
        ClickWhile(
            "flag every mine", [&] { return covered(true); }, Minesweeper::GameScene::kRightButton),
        Expect("the board is won: every free cell open, every mine flagged, none shown",
               [this]
               {
                   for (const Minesweeper::Cell& cell : Board()->board->cells)
                   {
                       const std::string texture = TextureOf(cell);
                       if (cell.hasMine ? cell.state != Minesweeper::kFlagged || texture != "Minesweeper:CellFlag"
                                        : cell.state != Minesweeper::kOpen || texture != "Minesweeper:CellOpen")
                           return false;
                   }
                   return Count(Minesweeper::kFlagged) == Minesweeper::kMineCount;
               }),
        Wait(1),
        shots->Matches("the board won", "MinesweeperWon"),
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    ASSERT_TRUE(Play(hands, steps));
}
} // namespace
