/*
 * Keeps the marks and the turn; Accept first tests for a finished board, then settles the cell,
 * then places.
 */
#include "Game/ExtraGames/TicTacToeRules.h"

namespace TicTacToe
{
namespace
{
// Rows, then columns, then the two diagonals.
constexpr int kLines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {6, 4, 2}};
} // namespace

bool Board::HasLine() const
{
    // The test against 0 keeps three empty cells from counting as a line.
    for (const auto& line : kLines)
        if (cells[line[0]] != 0 && cells[line[0]] == cells[line[1]] && cells[line[1]] == cells[line[2]])
            return true;
    return false;
}

AcceptResult Board::Accept(int cell)
{
    if (moveCount == 9 || HasLine())
    {
        Reset();
        return AcceptResult::Cleared;
    }
    // An index off the board counts as cell 0.
    if (cell < 0 || cell >= 9)
        cell = 0;
    if (cells[cell] != 0)
        return AcceptResult::Ignored;
    cells[cell] = currentPlayer;
    ++moveCount;
    // kX is -1 and kO is 1, so negating swaps them.
    currentPlayer = -currentPlayer;
    return AcceptResult::Placed;
}
} // namespace TicTacToe
