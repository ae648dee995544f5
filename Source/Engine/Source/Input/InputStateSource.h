#pragma once
// Where the input manager reads the platform's input state: the keyboard and
// mouse state arrays, and the haptic set-up of a newly opened controller.
// The game reads SDL. Tests hand in their own source, because events pushed
// into SDL's queue do not change SDL's own keyboard state, and the virtual
// joysticks that drive controllers in tests have no haptic device.
//
// Controller buttons and axes are not read through here: SDL's virtual
// joysticks drive them end to end.

#include <SDL2/SDL.h>
#include <cstdint>
#include <span>

namespace Input
{
class InputStateSource
{
  public:
    virtual ~InputStateSource() = default;

    // One byte per SDL scancode, non-zero while the key is down.
    virtual std::span<const uint8_t> KeyboardState() = 0;
    // The SDL mouse-button mask; writes the position in window coordinates.
    virtual uint32_t MouseState(int32_t& x, int32_t& y) = 0;

    virtual bool JoystickIsHaptic(SDL_Joystick* joystick) = 0;
    virtual SDL_Haptic* HapticOpenFromJoystick(SDL_Joystick* joystick) = 0;
    virtual int HapticNumEffects(SDL_Haptic* haptic) = 0;
    virtual unsigned HapticQuery(SDL_Haptic* haptic) = 0;
    virtual bool HapticRumbleSupported(SDL_Haptic* haptic) = 0;
    // 0 on success.
    virtual int HapticRumbleInit(SDL_Haptic* haptic) = 0;
    virtual void HapticClose(SDL_Haptic* haptic) = 0;
    virtual const char* LastError() = 0;
};

class SDLInputStateSource : public InputStateSource
{
  public:
    std::span<const uint8_t> KeyboardState() override;
    uint32_t MouseState(int32_t& x, int32_t& y) override;
    bool JoystickIsHaptic(SDL_Joystick* joystick) override;
    SDL_Haptic* HapticOpenFromJoystick(SDL_Joystick* joystick) override;
    int HapticNumEffects(SDL_Haptic* haptic) override;
    unsigned HapticQuery(SDL_Haptic* haptic) override;
    bool HapticRumbleSupported(SDL_Haptic* haptic) override;
    int HapticRumbleInit(SDL_Haptic* haptic) override;
    void HapticClose(SDL_Haptic* haptic) override;
    const char* LastError() override;
};
} // namespace Input
