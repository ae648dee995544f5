/*
 * Keeps the mine counts of the field and converts between window pixels, cells and the grid's
 * drawing frame. Mines go through PlaceMine, which keeps each neighbour's count current, and the
 * flood fill later relies on those counts to know where to stop. CellAt and CellLocalPosition must
 * agree on the layout, or a click would land on a different cell from the one drawn there.
 */
#include "Game/ExtraGames/MinesweeperBoard.h"

#include <cassert>
#include <cstdlib>

namespace Minesweeper
{
std::mt19937& Random()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

// The cells are sized from the parameters because they are declared before width and height, which
// are not yet set at that point.
Board::Board(int boardWidth, int boardHeight)
    : cells(static_cast<size_t>(boardWidth * boardHeight)), width(boardWidth), height(boardHeight)
{
    for (int i = 0; i < width * height; ++i)
    {
        cells[static_cast<size_t>(i)].column = i % width;
        cells[static_cast<size_t>(i)].row = i / width;
    }
}

void Board::PlaceMine(int column, int row)
{
    cells[static_cast<size_t>(Index(column, row))].hasMine = true;
    int neighbours[8];
    // A second call for the same cell would count its mine twice; LayMines checks hasMine first.
    const int count = Neighbours(Index(column, row), neighbours);
    for (int i = 0; i < count; ++i)
        ++cells[static_cast<size_t>(neighbours[i])].adjacentMines;
}

void Board::LayMines(int column, int row, int count, std::mt19937& random)
{
    // The draw below repeats until it hits a free cell, so it would never end with too many mines.
    // The default board allows 256 - 9 = 247.
    assert(count <= width * height - 9);
    std::uniform_int_distribution<int> columns(0, width - 1);
    std::uniform_int_distribution<int> rows(0, height - 1);
    for (int placed = 0; placed < count;)
    {
        const int c = columns(random);
        const int r = rows(random);
        const bool outsideBlock = std::abs(c - column) > 1 || std::abs(r - row) > 1;
        if (!outsideBlock || cells[static_cast<size_t>(Index(c, r))].hasMine)
            continue;
        PlaceMine(c, r);
        ++placed;
    }
}

int Board::Neighbours(int index, int (&out)[8]) const
{
    const int column = index % width;
    const int row = index / width;
    int count = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if ((dx != 0 || dy != 0) && Contains(column + dx, row + dy))
                out[count++] = Index(column + dx, row + dy);
    return count;
}

std::optional<glm::ivec2> CellAt(int32_t x, int32_t y, glm::ivec2 window, glm::vec2 gridCentre, glm::vec2 gridScale,
                                 int width, int height)
{
    if (window.x <= 0 || window.y <= 0)
        return std::nullopt;
    // Pixels become whole units of the 640 x 360 UI space; the 64-bit product cannot overflow.
    const int ux = static_cast<int>(static_cast<int64_t>(x) * 640 / window.x);
    const int uy = static_cast<int>(static_cast<int64_t>(y) * 360 / window.y);
    const float fx = static_cast<float>(ux);
    const float fy = static_cast<float>(uy);
    if (!(gridCentre.x - gridScale.x < fx && fx < gridCentre.x + gridScale.x && gridCentre.y - gridScale.y < fy &&
          fy < gridCentre.y + gridScale.y))
        return std::nullopt;
    const int column =
        static_cast<int>((fx - (gridCentre.x - gridScale.x)) / gridScale.x * static_cast<float>(width / 2));
    // Rows count upwards while y grows downwards, hence the subtraction. With height 16, centre
    // 180 and scale 150, y = 31 gives 16 - 0.05, row 15, and y = 329 gives row 0.
    const int row = static_cast<int>(static_cast<float>(height) - (fy - (gridCentre.y - gridScale.y)) / gridScale.y *
                                                                      static_cast<float>(height / 2));
    if (column < 0 || column >= width || row < 0 || row >= height)
        return std::nullopt;
    return glm::ivec2{column, row};
}

glm::vec2 CellLocalPosition(int column, int row, int width, int height)
{
    // For width 16, column 0 lies at -15/16 and column 15 at 15/16; with a scale of 2/16 the cells
    // exactly fill -1 to 1.
    return {static_cast<float>(2 * column - width + 1) / static_cast<float>(width),
            static_cast<float>(2 * row - height + 1) / static_cast<float>(height)};
}

glm::vec2 CellLocalScale(int width, int height)
{
    return {2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height)};
}
} // namespace Minesweeper
