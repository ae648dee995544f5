#pragma once
// A game controller for tests: an SDL virtual joystick of the game-controller
// type, which SDL reports, opens and updates like a real pad. Its buttons and
// axes change when the next event poll runs.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdexcept>

class VirtualController
{
  public:
    VirtualController()
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Korvane Test Pad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            throw std::runtime_error(SDL_GetError());
        m_instanceId = SDL_JoystickGetDeviceInstanceID(index);
    }
    ~VirtualController() { Detach(); }
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    SDL_JoystickID InstanceId() const { return m_instanceId; }

    // Unplugs the pad; SDL reports the removal at the next poll.
    void Detach()
    {
        for (int index = 0; m_instanceId >= 0 && index < SDL_NumJoysticks(); ++index)
        {
            if (SDL_JoystickGetDeviceInstanceID(index) == m_instanceId)
            {
                SDL_JoystickDetachVirtual(index);
                break;
            }
        }
        m_instanceId = -1;
    }

    // The pad must have been opened (by the input manager) for these to work.
    void SetButton(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(Joystick(), button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    // In game-controller units: sticks -32768 to 32767, triggers 0 to 32767.
    // SDL reads a trigger from a full-range joystick axis, so a trigger's value
    // is spread over that range here.
    void SetAxis(SDL_GameControllerAxis axis, Sint16 value)
    {
        bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        SDL_JoystickSetVirtualAxis(Joystick(), axis, trigger ? static_cast<Sint16>(value * 2 - 32768) : value);
    }

    // Hands SDL's own report of this pad's arrival to `handle` instead of
    // leaving it in the queue.
    template <typename Handle> void TakeArrival(Handle handle)
    {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEADDED) == 1)
            handle(event);
    }

  private:
    SDL_Joystick* Joystick() const
    {
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(m_instanceId);
        if (!joystick)
            throw std::runtime_error("virtual controller is not open");
        return joystick;
    }

    SDL_JoystickID m_instanceId = -1;
};

// SDL's game-controller subsystem for the whole test program.
class SdlControllerEnvironment : public testing::Environment
{
  public:
    void SetUp() override
    {
        if (SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(SDL_GetError());
    }
    void TearDown() override { SDL_Quit(); }
};
