#pragma once
// Which swatches of the tile strip are shown: a window of indices around the
// chosen one. Choosing shifts the window by the step; resizing grows or
// shrinks it by the same amount on both sides, so an odd count keeps it
// centred on the chosen swatch. The window may reach past the strip's ends.

#include <cstdint>

namespace LevelEditor
{
struct TileWindow
{
    int32_t first = -2;
    int32_t last = 2;
    int32_t current = 0;

    void Choose(int32_t index);
    void SetCount(int32_t count);
    bool Shows(int32_t index) const { return index >= first && index <= last; }
    // Where the strip slides so that the chosen swatch sits under the frame.
    float StripTargetX() const { return -50.0f * static_cast<float>(current); }
};
} // namespace LevelEditor
