/*
 * Plays the window manager's part by writing the _NET_WM_STATE property straight to the X server.
 * SetMinimised changes it at once and WaitForMinimised then pumps events until SDL's flag agrees,
 * while RestoreLater clears it from a thread held in g_restorer. JoinRestore must run before the
 * process ends, since destroying a thread that is still joinable terminates the program.
 */
#include "Engine/Renderer/Support/WindowManagerStub.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdexcept>
#include <thread>

namespace GpuTest
{
namespace
{
std::thread g_restorer;

SDL_SysWMinfo WindowInfo(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL reads the version from the struct, so it has to be filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        throw std::runtime_error("the window is not an X11 window");
    return info;
}

void SetHiddenState(::Display* display, ::Window window, bool hidden)
{
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom hiddenAtom = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    // The property is replaced as a whole: it holds either the hidden atom alone or, with a count
    // of 0, nothing, and any other state is dropped.
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hiddenAtom),
                    hidden ? 1 : 0);
    XFlush(display);
}
} // namespace

void SetMinimised(SDL_Window* window, bool minimised)
{
    SDL_SysWMinfo info = WindowInfo(window);
    SetHiddenState(info.info.x11.display, info.info.x11.window, minimised);
}

bool WaitForMinimised(SDL_Window* window, bool minimised)
{
    for (int i = 0; i < 200; ++i)
    {
        SDL_PumpEvents();
        if (bool(SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) == minimised)
            return true;
        SDL_Delay(5);
    }
    return false;
}

void RestoreLater(SDL_Window* window, unsigned milliseconds)
{
    // Looked up on the calling thread, so the new thread needs only the window's id and never
    // touches SDL.
    const ::Window target = WindowInfo(window).info.x11.window;
    // Assigning to a thread that is still joinable would terminate the program, so an earlier
    // restore is waited for first.
    JoinRestore();
    g_restorer = std::thread(
        [target, milliseconds]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            if (::Display* display = XOpenDisplay(nullptr))
            {
                SetHiddenState(display, target, false);
                XCloseDisplay(display);
            }
        });
}

void JoinRestore()
{
    if (g_restorer.joinable())
        g_restorer.join();
}
} // namespace GpuTest
