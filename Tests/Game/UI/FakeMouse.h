#pragma once
// A mouse that tests steer: the pointer in window pixels, the button mask and
// the window size. One can stand for the whole process through
// SetDefaultMouseSource, so cursors that scenes make for themselves read it.

#include "Game/UI/MouseSource.h"

#include <cstdint>
#include <utility>

// Relative motion is what moved since the last read, as SDL reports it.
class FakeMouse : public MouseSource
{
  public:
    glm::ivec2 motion{0, 0};
    int32_t x = 0;
    int32_t y = 0;
    uint32_t buttons = 0;
    glm::ivec2 size{1280, 720};

    // Puts the pointer at a UI position of the 1280 by 720 window.
    void MoveToUI(glm::vec2 position)
    {
        x = static_cast<int32_t>(position.x * 2.0f);
        y = static_cast<int32_t>(720.0f - position.y * 2.0f);
        motion = {1, 1};
    }

    glm::ivec2 RelativeMotion() override { return std::exchange(motion, glm::ivec2{0, 0}); }
    uint32_t State(int32_t& outX, int32_t& outY) override
    {
        outX = x;
        outY = y;
        return buttons;
    }
    glm::ivec2 WindowSize() override { return size; }
};
