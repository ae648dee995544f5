/*
 * Forwards each query straight to SDL and keeps no state of its own, converting only SDL's types
 * and booleans.
 */
#include "Engine/Source/Input/InputStateSource.h"

namespace Input
{
std::span<const uint8_t> SDLInputStateSource::KeyboardState()
{
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // The span views SDL's own array, not a copy, so its contents change as SDL processes events.
    return {keys, static_cast<size_t>(count)};
}

uint32_t SDLInputStateSource::MouseState(int32_t& x, int32_t& y)
{
    return SDL_GetMouseState(&x, &y);
}

bool SDLInputStateSource::JoystickIsHaptic(SDL_Joystick* joystick)
{
    // SDL answers with a negative number on error; comparing with SDL_TRUE turns that into false.
    // HapticRumbleSupported does the same.
    return SDL_JoystickIsHaptic(joystick) == SDL_TRUE;
}

SDL_Haptic* SDLInputStateSource::HapticOpenFromJoystick(SDL_Joystick* joystick)
{
    return SDL_HapticOpenFromJoystick(joystick);
}

int SDLInputStateSource::HapticNumEffects(SDL_Haptic* haptic)
{
    return SDL_HapticNumEffects(haptic);
}

unsigned SDLInputStateSource::HapticQuery(SDL_Haptic* haptic)
{
    return SDL_HapticQuery(haptic);
}

bool SDLInputStateSource::HapticRumbleSupported(SDL_Haptic* haptic)
{
    return SDL_HapticRumbleSupported(haptic) == SDL_TRUE;
}

int SDLInputStateSource::HapticRumbleInit(SDL_Haptic* haptic)
{
    return SDL_HapticRumbleInit(haptic);
}

void SDLInputStateSource::HapticClose(SDL_Haptic* haptic)
{
    SDL_HapticClose(haptic);
}

const char* SDLInputStateSource::LastError()
{
    // SDL owns this text and a later SDL error may overwrite it.
    return SDL_GetError();
}
} // namespace Input
