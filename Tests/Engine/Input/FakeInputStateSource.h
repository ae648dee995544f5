#pragma once
// Keyboard, mouse and haptic state for input-manager tests. SDL's own key
// state cannot be driven from a test (pushed events do not change it), and the
// virtual joysticks that stand in for controllers have no haptic device.

#include "Engine/Source/Input/InputStateSource.h"

#include <string>
#include <vector>

class FakeInputStateSource : public Input::InputStateSource
{
  public:
    std::vector<uint8_t> keys = std::vector<uint8_t>(SDL_NUM_SCANCODES, 0);
    uint32_t mouseButtons = 0;
    int32_t mouseX = 0;
    int32_t mouseY = 0;

    // Haptic behaviour of every joystick.
    bool haptic = false;
    bool rumbleSupported = true;
    int rumbleInitResult = 0;
    int closedHaptics = 0;

    std::span<const uint8_t> KeyboardState() override { return keys; }
    uint32_t MouseState(int32_t& x, int32_t& y) override
    {
        x = mouseX;
        y = mouseY;
        return mouseButtons;
    }
    bool JoystickIsHaptic(SDL_Joystick*) override { return haptic; }
    SDL_Haptic* HapticOpenFromJoystick(SDL_Joystick*) override { return reinterpret_cast<SDL_Haptic*>(&m_device); }
    int HapticNumEffects(SDL_Haptic*) override { return 3; }
    unsigned HapticQuery(SDL_Haptic*) override { return 0x1a; }
    bool HapticRumbleSupported(SDL_Haptic*) override { return rumbleSupported; }
    int HapticRumbleInit(SDL_Haptic*) override { return rumbleInitResult; }
    void HapticClose(SDL_Haptic*) override { ++closedHaptics; }
    const char* LastError() override { return "rumble motor busy"; }

    SDL_Haptic* Device() { return reinterpret_cast<SDL_Haptic*>(&m_device); }

  private:
    int m_device = 0;
};
