#pragma once
// Level names and categories become file names ("<name>.lvl"), folder names
// ("Game/Levels/<category>") and parts of asset names ("...:<category>:<name>").
// They come from players (typed in the editor, or stored in a level someone
// handed over), so anything that could leave the folder or split an asset
// name is refused: an empty text, '/', '\\', "..", ':' and control characters.

#include <string_view>

namespace LevelNames
{
bool IsSafe(std::string_view text);
// Throws std::invalid_argument naming `what` ("level name", "category") and
// the text when it is not safe.
void Check(std::string_view what, std::string_view text);
} // namespace LevelNames
