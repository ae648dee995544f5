/*
 * Reads the mouse through SDL and the engine's window, or through one installed source that takes
 * the place of both. The installed pointer is looked at only when a source is asked for, so a
 * cursor made earlier keeps the source it was given.
 */
#include "Game/UI/MouseSource.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Renderer/Window.h"

#include <SDL2/SDL.h>

glm::ivec2 SDLMouseSource::RelativeMotion()
{
    glm::ivec2 motion{0, 0};
    // SDL clears the accumulated motion with each read, so two readers in one frame split it
    // between them.
    SDL_GetRelativeMouseState(&motion.x, &motion.y);
    return motion;
}

uint32_t SDLMouseSource::State(int32_t& x, int32_t& y)
{
    return SDL_GetMouseState(&x, &y);
}

glm::ivec2 SDLMouseSource::WindowSize()
{
    Engine* engine = Engine::Get();
    if (!engine || !engine->window)
        return {0, 0};
    const hv::WindowSize size = engine->window->GetSize();
    return {static_cast<int>(size.width), static_cast<int>(size.height)};
}

namespace
{
MouseSource* installedMouse = nullptr;

// Each cursor owns its source; this one hands every call to the shared one.
class SharedMouseSource : public MouseSource
{
  public:
    explicit SharedMouseSource(MouseSource& shared) : target(&shared) {}
    glm::ivec2 RelativeMotion() override { return target->RelativeMotion(); }
    uint32_t State(int32_t& x, int32_t& y) override { return target->State(x, y); }
    glm::ivec2 WindowSize() override { return target->WindowSize(); }

  private:
    MouseSource* target;
};
} // namespace

MouseSource& DefaultMouseSource()
{
    static SDLMouseSource sdl;
    return installedMouse != nullptr ? *installedMouse : sdl;
}

void SetDefaultMouseSource(MouseSource* source)
{
    installedMouse = source;
}

std::unique_ptr<MouseSource> MakeDefaultMouseSource()
{
    // The caller owns only the wrapper, so destroying it leaves the installed source alive.
    if (installedMouse)
        return std::make_unique<SharedMouseSource>(*installedMouse);
    return std::make_unique<SDLMouseSource>();
}
