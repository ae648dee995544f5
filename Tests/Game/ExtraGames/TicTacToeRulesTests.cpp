/*
 * Plays Tic-Tac-Toe games as lists of cell indices and checks the board after the last one. Accept
 * places a mark for the current player, ignores an occupied cell while the game is running, and
 * clears the board once it is finished. A finished game thus stays on the board until the next
 * Accept, which uses up its move on the clearing and hands the turn back to X.
 */
#include "Game/ExtraGames/TicTacToeRules.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace TicTacToe;

namespace
{
struct MoveCase
{
    std::string name;
    std::vector<int> moves;
    std::array<int, 9> board;
    int toMove;
    AcceptResult last;
};

TEST(TicTacToeAccept, MoveSequences)
{
    // Short aliases let the expected boards below read like the grid, with 0 for an empty cell.
    constexpr int X = kX, O = kO;
    const std::vector<MoveCase> cases = {
        {"X moves first", {4}, {0, 0, 0, 0, X, 0, 0, 0, 0}, O, AcceptResult::Placed},
        {"an occupied cell does nothing", {4, 4}, {0, 0, 0, 0, X, 0, 0, 0, 0}, O, AcceptResult::Ignored},
        {"X wins the top row", {0, 3, 1, 4, 2}, {X, X, X, O, O, 0, 0, 0, 0}, O, AcceptResult::Placed},
        {"the accept after a row clears and places nothing", {0, 3, 1, 4, 2, 8}, {}, X, AcceptResult::Cleared},
        {"the accept after a line on an occupied cell clears too", {0, 3, 1, 4, 2, 0}, {}, X, AcceptResult::Cleared},
        {"a column", {1, 0, 4, 2, 7, 5}, {}, X, AcceptResult::Cleared},
        {"the anti-diagonal", {6, 0, 4, 1, 2, 3}, {}, X, AcceptResult::Cleared},
        {"a win on the ninth mark", {0, 3, 5, 4, 7, 6, 2, 8, 1}, {X, X, X, O, O, X, O, X, O}, O, AcceptResult::Placed},
        {"the tenth accept after a win on the ninth", {0, 3, 5, 4, 7, 6, 2, 8, 1, 1}, {}, X, AcceptResult::Cleared},
        {"a full board without a line resets",
         {0, 1, 2, 4, 3, 5, 7, 6, 8},
         {X, O, X, X, O, O, O, X, X},
         O,
         AcceptResult::Placed},
        {"play goes on after the reset", {0, 3, 1, 4, 2, 8, 5}, {0, 0, 0, 0, 0, X, 0, 0, 0}, O, AcceptResult::Placed},
    };
    for (const MoveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Board board;
        AcceptResult last = AcceptResult::Ignored;
        // Just the final result is kept; the earlier moves only build up the position.
        for (int move : c.moves)
            last = board.Accept(move);
        EXPECT_EQ(board.cells, c.board);
        EXPECT_EQ(board.currentPlayer, c.toMove);
        EXPECT_EQ(last, c.last);
    }
}

TEST(TicTacToeAccept, ADrawnBoardResetsOnTheTenthAccept)
{
    Board board;
    // X O X / X O O / O X X: nine marks, no line.
    for (int move : {0, 1, 2, 4, 3, 5, 7, 6, 8})
        ASSERT_EQ(board.Accept(move), AcceptResult::Placed);
    EXPECT_FALSE(board.HasLine());
    EXPECT_EQ(board.moveCount, 9);
    // Cell 4 is occupied, yet the answer is Cleared and not Ignored, so a full board has to be
    // noticed before the cell is looked at.
    EXPECT_EQ(board.Accept(4), AcceptResult::Cleared);
    EXPECT_EQ(board.moveCount, 0);
    EXPECT_EQ(board.cells, (std::array<int, 9>{}));
}
} // namespace
