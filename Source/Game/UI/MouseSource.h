#pragma once
// Where the virtual cursor reads the mouse: SDL's relative motion and pointer
// state, and the size of the window the pointer lies in. The game reads SDL
// and the engine's window; tests hand in their own source, or set one shared
// source as the default so that cursors made deep inside a scene read it too.

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>

class MouseSource
{
  public:
    virtual ~MouseSource() = default;

    // Motion since the last call, in window pixels.
    virtual glm::ivec2 RelativeMotion() = 0;
    // The SDL button mask; writes the pointer position in window pixels.
    virtual uint32_t State(int32_t& x, int32_t& y) = 0;
    // In pixels; 0 by 0 while there is no window or it is minimised.
    virtual glm::ivec2 WindowSize() = 0;
};

class SDLMouseSource : public MouseSource
{
  public:
    glm::ivec2 RelativeMotion() override;
    uint32_t State(int32_t& x, int32_t& y) override;
    // The engine's window.
    glm::ivec2 WindowSize() override;
};

// The process-wide mouse: SDL's unless a test installs its own. Installing
// nullptr puts SDL's back; the caller keeps ownership of what it installs and
// removes it before it dies (and before the cursors made while it was set).
// Code that reads the mouse directly (the mine field) takes the reference;
// cursors made without a source of their own take a source that reads it.
MouseSource& DefaultMouseSource();
void SetDefaultMouseSource(MouseSource* source);
std::unique_ptr<MouseSource> MakeDefaultMouseSource();
