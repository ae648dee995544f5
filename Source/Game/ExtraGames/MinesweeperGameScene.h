#pragma once
// The mine field: a 16 x 16 board read with the mouse once a frame. The rules
// live in MinesweeperBoard; this scene draws the cells and turns presses into
// clicks. Each cell sprite is centred in its click area and fills it. The
// mouse is the process-wide MouseSource, so tests drive it. The board has no
// end and no way out: it keeps its last state until the stack is replaced.

#include "Engine/Source/Core/Scene.h"
#include "Game/ExtraGames/MinesweeperBoard.h"

#include <cstdint>
#include <memory>

namespace Minesweeper
{
class GameScene : public Scene<GameScene>
{
  public:
    static constexpr uint32_t kLeftButton = 1;
    static constexpr uint32_t kRightButton = 4;

    GameScene();

    void Update(float dt) override;
    void OpenCell(Cell& cell);

    std::unique_ptr<Board> board;
    X::Entity gridEntity;
    uint32_t previousButtons = 0;
    int mineCount = kMineCount;
    bool minesPlaced = false;

  private:
    void SetCellTexture(const Cell& cell, const char* texture);
};
} // namespace Minesweeper
