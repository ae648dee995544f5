/*
 * Checks the Minesweeper board and the mapping between window pixels and cells. The board tests
 * lay mines, either at random from a seeded generator or by hand with PlaceMine, then compare the
 * counts with a separate tally or open a cell and record which indices the callback reports. Cells
 * sit in one flat vector, so the tests go through Index to turn a column and row into a position.
 * The click tests feed CellAt with window pixels, whose y runs down, and expect rows counted from
 * the bottom.
 */
#include "Game/ExtraGames/MinesweeperBoard.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace Minesweeper;

namespace
{
// Recounts the mines in the up to eight cells around a position straight from hasMine, so that the
// stored adjacentMines is checked against something it did not produce itself.
int CountMinesAround(const Board& board, int column, int row)
{
    int count = 0;
    // The centre is skipped because a cell's own mine is not part of its count. Contains must come
    // before the lookup: at a corner such as (0, 0) five of the eight neighbours lie off the board
    // and have no cell to read.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if ((dx || dy) && board.Contains(column + dx, row + dy) &&
                board.cells[static_cast<size_t>(board.Index(column + dx, row + dy))].hasMine)
                ++count;
    return count;
}

TEST(MinesweeperBoard, CellsKnowTheirColumnAndRow)
{
    const Board board;
    ASSERT_EQ(board.cells.size(), 256u);
    // Cells are stored row by row, 16 to a row: index 17 is 1 x 16 + 1, hence column 1, row 1.
    EXPECT_EQ(board.cells[17].column, 1);
    EXPECT_EQ(board.cells[17].row, 1);
    EXPECT_EQ(board.cells[255].column, 15);
    EXPECT_EQ(board.cells[255].row, 15);
}

TEST(MinesweeperBoard, LaysFortyMinesOutsideTheFirstClicksBlockWithTrueCounts)
{
    const std::vector<std::pair<int, int>> clicks = {{0, 0}, {15, 15}, {7, 8}, {0, 9}, {15, 0}};
    for (uint32_t seed = 0; seed < 200; ++seed)
    {
        // The seed picks the click as well as the layout, so 200 seeds give each of the five
        // clicks 40 boards. Corners and edges matter because the mine-free block is cut off there.
        const auto [column, row] = clicks[seed % clicks.size()];
        SCOPED_TRACE("seed " + std::to_string(seed));
        Board board;
        std::mt19937 random(seed);
        board.LayMines(column, row, kMineCount, random);
        int mines = 0;
        for (const Cell& cell : board.cells)
        {
            mines += cell.hasMine;
            // A cell is outside the 3 x 3 block as soon as one axis differs by more than 1. For a
            // click at (7, 8), a mine at (9, 8) is allowed and one at (8, 9) is not.
            if (cell.hasMine)
                ASSERT_TRUE(std::abs(cell.column - column) > 1 || std::abs(cell.row - row) > 1);
            ASSERT_EQ(cell.adjacentMines, CountMinesAround(board, cell.column, cell.row));
        }
        ASSERT_EQ(mines, kMineCount);
        EXPECT_EQ(board.cells[static_cast<size_t>(board.Index(column, row))].adjacentMines, 0)
            << "the first click always starts a flood fill";
    }
}

TEST(MinesweeperBoard, TheSharedGeneratorReplaysABoardOnceSeeded)
{
    Random().seed(99);
    Board first;
    first.LayMines(3, 3, kMineCount, Random());
    // Laying the first board has advanced the shared generator, so it must be seeded again to deal
    // the same sequence.
    Random().seed(99);
    Board second;
    second.LayMines(3, 3, kMineCount, Random());
    for (size_t i = 0; i < first.cells.size(); ++i)
        EXPECT_EQ(first.cells[i].hasMine, second.cells[i].hasMine);
}

// A 6 x 4 board (row 0 at the bottom):
//   row 3  . . . . . .
//   row 2  . . . . M .
//   row 1  . . . . . .
//   row 0  . F . . . M
// Opening (0, 3) floods every cell reached through zero cells; the flag at
// (1, 0) lies in the fill's way and is opened, losing its flag.
TEST(MinesweeperBoard, FloodFillMatchesAReferenceAndOpensFlagsInItsWay)
{
    Board board(6, 4);
    board.PlaceMine(4, 2);
    board.PlaceMine(5, 0);
    // The flag is set directly on a cell that counts no mines, so the fill has to pass over it.
    board.cells[static_cast<size_t>(board.Index(1, 0))].state = kFlagged;

    std::vector<int> order;
    board.Open(board.Index(0, 3), [&](int index) { order.push_back(index); });

    // Reference, worked by hand: columns 0-2 and (3, 0) count no mines and
    // open their neighbours; column 3 above row 0 and (4, 0), (4, 1) are
    // numbers at the rim; the mines and the cells only they border stay shut.
    const char* expected[4] = {
        // row 0 first
        "OOOOO.",
        "OOOOO.",
        "OOOO..",
        "OOOO..",
    };
    // The set drops repeated indices, so it is smaller than the list if the callback reported a
    // cell twice.
    std::set<int> opened(order.begin(), order.end());
    EXPECT_EQ(opened.size(), order.size()) << "no cell opens twice";
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 6; ++column)
        {
            const Cell& cell = board.cells[static_cast<size_t>(board.Index(column, row))];
            const bool open = expected[row][column] == 'O';
            EXPECT_EQ(cell.state == kOpen, open) << column << ", " << row;
            EXPECT_EQ(opened.count(board.Index(column, row)) == 1, open) << column << ", " << row;
            EXPECT_FALSE(open && cell.hasMine);
        }
    EXPECT_EQ(order.front(), board.Index(0, 3));
}

TEST(MinesweeperBoard, OpeningANumberedCellOpensOnlyIt)
{
    // The mine at (0, 0) gives (1, 1) a count of 1, while (2, 2) counts 0. The latter would open
    // if a numbered cell spread to its neighbours.
    Board board(4, 4);
    board.PlaceMine(0, 0);
    int calls = 0;
    board.Open(board.Index(1, 1), [&](int) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(board.cells[static_cast<size_t>(board.Index(1, 1))].state, kOpen);
    EXPECT_EQ(board.cells[static_cast<size_t>(board.Index(2, 2))].state, kCovered);
}

// One click and its expected outcome; column and row are compared only when hit is true.
struct ClickCase
{
    const char* name;
    int x, y;
    glm::ivec2 window;
    bool hit;
    int column, row;
};

TEST(MinesweeperClick, MapsWindowPixelsToCells)
{
    // The grid at (320, 180) spans +-150: UI x 170..470, y 30..330 (y down).
    const ClickCase cases[] = {
        {"just inside the top edge is row 15", 320, 31, {640, 360}, true, 8, 15},
        {"just inside the bottom edge is row 0", 320, 329, {640, 360}, true, 8, 0},
        {"just inside the left edge is column 0", 171, 180, {640, 360}, true, 0, 8},
        {"just inside the right edge is column 15", 469, 180, {640, 360}, true, 15, 8},
        {"on the edge is outside", 170, 180, {640, 360}, false, 0, 0},
        {"above the grid", 320, 10, {640, 360}, false, 0, 0},
        {"right of the grid", 600, 180, {640, 360}, false, 0, 0},
        {"a doubled window scales down", 342, 62, {1280, 720}, true, 0, 15},
        {"a minimised window", 320, 180, {0, 0}, false, 0, 0},
        {"a window of zero height", 320, 180, {640, 0}, false, 0, 0},
    };
    for (const ClickCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<glm::ivec2> cell = CellAt(c.x, c.y, c.window, {320, 180}, {150, 150}, 16, 16);
        // This has to stop the test on a mismatch, because reading through an empty optional below
        // is undefined.
        ASSERT_EQ(cell.has_value(), c.hit);
        if (c.hit)
        {
            EXPECT_EQ(cell->x, c.column);
            EXPECT_EQ(cell->y, c.row);
        }
    }
}

// Each sprite is centred in its 18.75-unit click area and fills it.
TEST(MinesweeperClick, CellsAreDrawnOverTheirClickAreas)
{
    const glm::vec2 gridCentre{320, 180};
    const float gridScale = 150.0f;
    EXPECT_FLOAT_EQ(CellLocalScale(16, 16).x * gridScale, 18.75f);
    for (const auto& [column, row] : std::vector<std::pair<int, int>>{{0, 0}, {15, 15}, {3, 12}})
    {
        // Goes from cell to screen and back. Cell (3, 12) is centred at (235.625, 264.375), which
        // becomes pixel (235, 95) and maps back to the same cell. Cutting off the fraction shifts
        // the point by less than one unit, well within the 9.375 units from a cell's centre to its
        // border.
        const glm::vec2 world = gridCentre + CellLocalPosition(column, row, 16, 16) * gridScale;
        // Window pixels at 640 x 360 are UI units with y down.
        const std::optional<glm::ivec2> cell = CellAt(static_cast<int>(world.x), static_cast<int>(360.0f - world.y),
                                                      {640, 360}, gridCentre, {gridScale, gridScale}, 16, 16);
        ASSERT_TRUE(cell.has_value());
        EXPECT_EQ(cell->x, column);
        EXPECT_EQ(cell->y, row);
        EXPECT_FLOAT_EQ(world.x, 170.0f + 18.75f * (static_cast<float>(column) + 0.5f));
    }
}
} // namespace
