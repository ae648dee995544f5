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

// The mouse of cursors made without a source of their own: SDL's, unless a
// source is set here. The set source is not owned and must outlive the
// cursors made while it is set; nullptr goes back to SDL.
void SetDefaultMouseSource(MouseSource* source);
// A source reading the default: SDL, or the set source.
std::unique_ptr<MouseSource> MakeDefaultMouseSource();
