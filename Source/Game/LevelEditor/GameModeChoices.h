#pragma once
// The game-mode decisions of the validation and test dialogs, over the
// level's two bit sets (bit m is game mode m): the supported set the player
// ticks, and the allowed set the level's tiles meet. A mode can be ticked only
// while it is allowed and unticked at any time; the test dialog offers the
// supported modes in game-mode order.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LevelEditor
{
inline constexpr int kGameModeCount = 3;
inline constexpr const char* kRequirementsMet = "Requirements Met";
inline constexpr const char* kRequirementsNotMet = "Requirements NOT Met";

enum class ModeToggle
{
    Removed,
    Added,
    Refused // not allowed: nothing changes and no sound plays
};

ModeToggle ToggleMode(uint32_t& supported, uint32_t allowed, int mode);
bool HasMode(uint32_t set, int mode);

// The supported modes, ascending.
std::vector<int> OfferedModes(uint32_t supported);

// The test dialog's help text sits a row below the last offered button and
// is hidden when every mode is offered.
struct HelpTextPlace
{
    float y;
    bool shown;
};
HelpTextPlace TestHelpText(size_t offered);
} // namespace LevelEditor
