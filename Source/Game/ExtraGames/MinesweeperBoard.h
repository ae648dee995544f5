#pragma once
// The Minesweeper field as plain data: the cells, the mine laying around the
// first click and the flood fill, with no sprites, so the rules are tested
// without a renderer. The scene mirrors each change into its cell entities
// through the callback of Open.
//
// Cell i is at column i % width, row i / width; row 0 is the bottom row on
// screen. The flood fill recurses once per opened cell without mines, at most
// width x height deep.

#include "Engine/Source/ECS/Entity.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <random>
#include <vector>

namespace Minesweeper
{
inline constexpr int kBoardWidth = 16;
inline constexpr int kBoardHeight = 16;
inline constexpr int kMineCount = 40;

enum CellState : int
{
    kCovered = 0,
    kFlagged = 1,
    kOpen = 2,
};

struct Cell
{
    X::Entity entity;
    int state = kCovered;
    int adjacentMines = 0;
    int column = 0;
    int row = 0;
    bool hasMine = false;
};

// The process-wide generator of the mine positions, seeded once from the
// platform's random device; tests seed it to replay a board.
std::mt19937& Random();

class Board
{
  public:
    Board(int width = kBoardWidth, int height = kBoardHeight);

    int Index(int column, int row) const { return row * width + column; }
    bool Contains(int column, int row) const { return column >= 0 && column < width && row >= 0 && row < height; }

    // Places `count` mines, none on the 3 x 3 block around the clicked cell
    // and none twice, and counts them into their neighbours. The board must
    // have room for them outside the block.
    void LayMines(int column, int row, int count, std::mt19937& random);
    // Sets a mine and counts it into its up to eight neighbours.
    void PlaceMine(int column, int row);

    // Opens the cell and, from a cell without neighbouring mines, its
    // neighbours that are not open yet (flags included), calling `opened`
    // with each cell's index as it opens.
    template <typename F> void Open(int index, F&& opened)
    {
        Cell& cell = cells[static_cast<size_t>(index)];
        cell.state = kOpen;
        opened(index);
        if (cell.adjacentMines > 0)
            return;
        int neighbours[8];
        const int count = Neighbours(index, neighbours);
        for (int i = 0; i < count; ++i)
            if (cells[static_cast<size_t>(neighbours[i])].state != kOpen)
                Open(neighbours[i], opened);
    }

    // The on-board neighbours in the order dx -1, 0, 1 outer, dy -1, 0, 1 inner.
    int Neighbours(int index, int (&out)[8]) const;

    std::vector<Cell> cells;
    int width;
    int height;
};

// The cell under a pointer at (x, y) window pixels (y down) in a window of
// `window` pixels, for a grid centred at `gridCentre` spanning +-`gridScale`
// UI units. None outside the grid's open area, and none while either window
// side is 0 (a minimised window).
std::optional<glm::ivec2> CellAt(int32_t x, int32_t y, glm::ivec2 window, glm::vec2 gridCentre, glm::vec2 gridScale,
                                 int width, int height);

// Where cell (column, row) is drawn in the grid's frame, and its scale: each
// sprite fills and is centred in its click area (the quad spans -0.5..0.5).
glm::vec2 CellLocalPosition(int column, int row, int width, int height);
glm::vec2 CellLocalScale(int width, int height);
} // namespace Minesweeper
