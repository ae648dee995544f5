#include "Game/LevelEditor/TileWindow.h"

namespace LevelEditor
{
void TileWindow::Choose(int32_t index)
{
    first += index - current;
    last += index - current;
    current = index;
}

void TileWindow::SetCount(int32_t count)
{
    // C++ division truncates toward zero, which the window relies on to keep
    // an odd count centred.
    const int32_t grow = (first - last + count - 1) / 2;
    first -= grow;
    last += grow;
}
} // namespace LevelEditor
