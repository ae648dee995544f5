/*
 * Opens an SDL game controller with optional rumble and later gives both back. Opening sets
 * neither type nor inUse, yet Release closes handles only while type is Controller, so the caller
 * must set type after a successful open.
 */
#include "Engine/Source/Input/DeviceSlot.h"

#include "Engine/Source/Input/InputStateSource.h"

#include <cstdio>

bool DeviceSlot::OpenController(int32_t deviceIndex, Input::InputStateSource& source)
{
    controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return false;
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    instanceId = SDL_JoystickInstanceID(joystick);
    haptic = nullptr;
    if (!source.JoystickIsHaptic(joystick))
        return true;

    std::printf("Joypad is haptic\n");
    SDL_Haptic* device = source.HapticOpenFromJoystick(joystick);
    if (!device)
        return true;
    std::printf("Haptic Effects: %d\n", source.HapticNumEffects(device));
    std::printf("Haptic Query: %x\n", source.HapticQuery(device));
    // Missing or failing rumble does not fail the open: the haptic device is closed, haptic stays
    // null and the controller remains open.
    if (source.HapticRumbleSupported(device))
    {
        if (source.HapticRumbleInit(device) == 0)
        {
            haptic = device;
            return true;
        }
        std::printf("Haptic Rumble Init: %s\n", source.LastError());
    }
    source.HapticClose(device);
    return true;
}

void DeviceSlot::Release(Input::InputStateSource& source)
{
    if (type == Input::DeviceType::Controller)
    {
        // The haptic device was opened from the controller's joystick, so it is closed first.
        if (haptic)
            source.HapticClose(haptic);
        haptic = nullptr;
        if (controller)
            SDL_GameControllerClose(controller);
        controller = nullptr;
        instanceId = -1;
    }
    type = Input::DeviceType::None;
    inUse = false;
}
