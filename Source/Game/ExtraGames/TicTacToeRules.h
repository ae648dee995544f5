#pragma once
// The noughts-and-crosses board without its sprites. A finished board (a line
// of three, or nine marks) is only noticed on the next accept, which clears
// it and places nothing; the scene shows the marks the board reports.

#include <array>

namespace TicTacToe
{
inline constexpr int kX = -1;
inline constexpr int kO = 1;

enum class AcceptResult
{
    Placed,  // the mark of the player who moved is on the cell
    Cleared, // the board was finished and is empty again, X to move
    Ignored, // the cell was taken
};

struct Board
{
    std::array<int, 9> cells{}; // 0 empty, else kX or kO
    int currentPlayer = kX;
    int moveCount = 0;

    void Reset() { *this = Board{}; }
    bool HasLine() const;
    AcceptResult Accept(int cell);
};
} // namespace TicTacToe
