/*
 * Answers questions about bit sets that the caller owns; nothing is kept here between calls.
 */
#include "Game/LevelEditor/GameModeChoices.h"

namespace LevelEditor
{
bool HasMode(uint32_t set, int mode)
{
    return (set >> mode & 1u) != 0;
}

ModeToggle ToggleMode(uint32_t& supported, uint32_t allowed, int mode)
{
    const uint32_t bit = 1u << mode;
    // Removal is tested before permission, so a ticked mode that has stopped being allowed can
    // still be unticked.
    if (HasMode(supported, mode))
    {
        supported &= ~bit;
        return ModeToggle::Removed;
    }
    if (HasMode(allowed, mode))
    {
        supported |= bit;
        return ModeToggle::Added;
    }
    return ModeToggle::Refused;
}

std::vector<int> OfferedModes(uint32_t supported)
{
    std::vector<int> modes;
    for (int mode = 0; mode < kGameModeCount; ++mode)
        if (HasMode(supported, mode))
            modes.push_back(mode);
    return modes;
}

HelpTextPlace TestHelpText(size_t offered)
{
    // Rows are 40 apart: two offered modes give y = -80 and shown, three give -120 and hidden.
    return {-40.0f * static_cast<float>(offered), offered < static_cast<size_t>(kGameModeCount)};
}
} // namespace LevelEditor
