/*
 * Connects the process to a virtual X server and ties a window and its renderer to one lifetime.
 * OwnDisplay publishes its server through DISPLAY, which HaveDisplay tests and SDL's X11 driver
 * reads when RenderingSession opens its window, so the display has to exist first.
 */
#include "Support/RenderingSession.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <cstdlib>

namespace BenchmarkSupport
{
OwnDisplay::OwnDisplay(int width, int height) : m_display(width, height)
{
    // With an empty name an inherited DISPLAY stays in force, and the connection below goes to
    // that server instead.
    if (!m_display.Name().empty())
        setenv("DISPLAY", m_display.Name().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    if (std::getenv("DISPLAY") != nullptr)
        m_connection = XOpenDisplay(nullptr);
}

OwnDisplay::~OwnDisplay()
{
    if (m_connection != nullptr)
        XCloseDisplay(m_connection);
}

bool HaveDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr || std::getenv("KORVANE_SOURCE_DIR") == nullptr)
    {
        state.SkipWithError("needs KORVANE_SOURCE_DIR and a working Xvfb");
        return false;
    }
    return true;
}

RenderingSession::RenderingSession(hv::WindowSize size, const char* title)
    : window(std::make_shared<hv::Window>(size, title, 0, 1, 0, 0,
                                          hv::WindowPosition{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED})),
      renderer(std::make_unique<hv::Renderer>())
{
    renderer->Initialise(window);
}

RenderingSession::~RenderingSession()
{
    renderer.reset();
    window.reset();
    SDL_Quit();
}
} // namespace BenchmarkSupport
