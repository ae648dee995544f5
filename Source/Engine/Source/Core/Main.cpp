// The program's entry. SDL's header supplies the platform entry where one is
// needed and calls this main. Any failure of start-up, of a frame or of
// shut-down is reported on the standard error stream with the phase it
// happened in, and the program exits with status 1.

#include "Engine/Source/Core/GameApplication.h"

#include <SDL2/SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstdio>
#include <exception>

namespace
{
template <typename Phase> bool RunPhase(const char* name, Phase&& phase)
{
    try
    {
        phase();
        return true;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "Korvane4100Ascent: %s failed: %s\n", name, error.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "Korvane4100Ascent: %s failed with an unknown exception\n", name);
    }
    return false;
}
} // namespace

int main(int, char**)
{
    Game game{};
    if (!RunPhase("start-up", [&] { Game::Startup(game); }))
        return 1;
    const bool ran = RunPhase("a frame",
                              [&]
                              {
                                  while (!game.quit)
                                  {
                                      Game::Update(game);
                                      Game::Render(game);
                                  }
                              });
    if (!ran)
        return 1;
    if (!RunPhase("shut-down", [&] { Game::Shutdown(game); }))
        return 1;
#if defined(__SANITIZE_ADDRESS__)
    // A sanitized build checks for leaks now, while the driver's worker
    // threads sit idle: their exit handlers stop them during the exit-time
    // check, and a thread leaving while the checker suspends threads crashes
    // the checker.
    __lsan_do_leak_check();
#endif
    return 0;
}
