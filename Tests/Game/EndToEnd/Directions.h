#pragma once
// Typing a sequence of direction actions ("ACTION_Up" ...), as the hidden
// sequences of the main menu name them, with the keyboard's arrow keys: one
// tap a step.

#include "Game/EndToEnd/Script.h"

#include <SDL2/SDL.h>
#include <array>
#include <string>
#include <vector>

namespace Script
{
template <size_t N> std::vector<Step> Type(const std::array<const char*, N>& actions)
{
    std::vector<Step> steps;
    for (const std::string action : actions)
        steps.push_back(Hold(Key(action == "ACTION_Up"     ? SDL_SCANCODE_UP
                                 : action == "ACTION_Down" ? SDL_SCANCODE_DOWN
                                 : action == "ACTION_Left" ? SDL_SCANCODE_LEFT
                                                           : SDL_SCANCODE_RIGHT)));
    return steps;
}
} // namespace Script
