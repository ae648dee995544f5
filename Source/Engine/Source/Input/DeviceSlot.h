#pragma once
// One of the input manager's six device slots; the slot's index is the device
// id the rest of the game sees. A keyboard slot holds nothing of SDL's; a
// controller slot holds the open SDL controller and, when its rumble could be
// initialised, its haptic device, until the slot is released.

#include <SDL2/SDL.h>
#include <cstdint>

namespace Input
{
class InputStateSource;

enum class DeviceType : uint8_t
{
    Keyboard = 0, // keyboard and mouse together
    Controller = 1,
    None = 2,
};
} // namespace Input

struct DeviceSlot
{
    Input::DeviceType type = Input::DeviceType::None;
    SDL_GameController* controller = nullptr;
    SDL_Haptic* haptic = nullptr;
    int32_t instanceId = -1;
    bool inUse = false;

    // Opens the controller at an SDL joystick device index and sets up its
    // haptic device. False, with nothing left open, when SDL cannot open it as
    // a game controller.
    bool OpenController(int32_t deviceIndex, Input::InputStateSource& source);
    // Closes what the slot holds and frees it.
    void Release(Input::InputStateSource& source);
};
