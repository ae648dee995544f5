#pragma once
// Xvfb runs no window manager, so nothing ever minimises a window there. These
// helpers do what a window manager would: set or clear _NET_WM_STATE_HIDDEN on
// the window, which SDL watches and reports as minimised or restored.

#include <SDL2/SDL.h>

namespace GpuTest
{
// On SDL's own X connection; SDL sees the change at its next event pump.
void SetMinimised(SDL_Window* window, bool minimised);
// Pumps SDL's events until SDL reports the state (at most about a second).
bool WaitForMinimised(SDL_Window* window, bool minimised);
// Restores the window from another thread after the delay, through a
// connection of its own, so that a blocking wait on SDL's queue can end.
void RestoreLater(SDL_Window* window, unsigned milliseconds);
void JoinRestore();
} // namespace GpuTest
