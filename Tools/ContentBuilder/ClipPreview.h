#pragma once
// Reviewing a robot's clips: for each row of the clip table a numbered strip
// of its frames (PNG) and a preview that plays at the clip's own timings
// (animated GIF), both at twice the size, recoloured with the first player
// slot's palette over the sheet's colours, with the held-sword overlay on top.
// A clip that does not loop holds its last frame a moment before the preview
// starts over, so a viewer shows it again and again.

#include "Canvas.h"
#include "ClipTable.h"
#include "TextRaster.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Content
{
struct ClipSheets
{
    std::filesystem::path indexed;
    std::filesystem::path colored; // optional
    std::filesystem::path overlay; // optional, drawn over the robot
    int columns = 20;
    int rows = 4;
};

// The preview's frames of one clip (each a cell at 2x over `background`).
std::vector<Canvas> ClipFrames(const ClipRow& clip, const Canvas& recoloured, int columns, int rows, Rgba background);

// The sheet as the game shows it: recoloured over its colours, overlay on top.
// Throws std::runtime_error naming a file that is missing, does not decode or
// differs in size.
Canvas ComposeSheet(const ClipSheets& sheets);

// Writes "<Clip>.png" and "<Clip>.gif" for every clip into `folder`; returns
// the files written.
std::vector<std::filesystem::path> WriteClipPreviews(const std::vector<ClipRow>& clips, const ClipSheets& sheets,
                                                     const Font& labelFont, Rgba background, Rgba label,
                                                     const std::filesystem::path& folder);
} // namespace Content
