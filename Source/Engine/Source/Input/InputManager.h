#pragma once
// The front of the input layer. One manager exists while the game runs; it
// owns the devices (each with its mapper) and every loaded input context, and
// is reached through InputManager::Get. Scenes bind to devices through
// GetDeviceIds, GetDevice and SubscribeDeviceInput, and learn of devices that
// come and go through the two process-wide device events.
//
// Device events are queued when a device is added or removed and announced
// later, when the manager flushes its queues (at the end of PollEvents and at
// every event it does not consume). A listener therefore runs with a connected
// device already present and a disconnected one already gone.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Input/DeviceSlot.h"
#include "Engine/Source/Input/InputMapper.h"
#include "Engine/Source/Input/MappedInput.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <string_view>
#include <utility>
#include <vector>

namespace Input
{
// A per-device input handler: the object it was subscribed with (untyped),
// the device id and the device's mapped input, copied for the handler.
using DeviceInputHandler = void (*)(void* object, int32_t deviceId, MappedInput input);

class InputManager
{
  public:
    static Delegate::Event<int32_t> OnDeviceConnected;
    static Delegate::Event<int32_t> OnDeviceDisconnected;

    // The one manager, or null before it is made.
    static InputManager* Get() { return s_instance; }
    static void Set(InputManager* manager) { s_instance = manager; }

    InputManager() = default;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;
    virtual ~InputManager();

    virtual void BeginFrame();
    virtual void Shutdown();
    virtual void PollEvents();
    virtual void Update();
    virtual void EndFrame() {}

    // Throws std::runtime_error "Cannot find device ID!" for an id not in use.
    virtual InputMapper* GetDevice(int32_t deviceId) = 0;
    virtual std::vector<int32_t> GetDeviceIds() = 0;
    virtual std::pair<int32_t, int32_t> GetMousePosition() = 0;
    virtual bool IsMouseButtonPressed(uint32_t mask) = 0;
    virtual bool IsMouseButtonReleased(uint32_t mask) = 0;
    virtual bool IsMouseButtonHeld(uint32_t mask) = 0;
    virtual DeviceType GetDeviceType(int32_t deviceId) = 0;
    virtual bool IsButtonHeld(int32_t button, int32_t deviceId) = 0;
    virtual bool IsKeyHeld(int32_t scancode) = 0;
    virtual bool IsButtonPressed(int32_t button, int32_t deviceId) = 0;
    virtual bool IsKeyPressed(int32_t scancode) = 0;
    virtual bool IsButtonReleased(int32_t button, int32_t deviceId) = 0;
    virtual bool IsKeyReleased(int32_t scancode) = 0;
    virtual float GetAxisValue(int32_t axis, int32_t deviceId, bool previous) = 0;
    virtual std::optional<bool> IsInputPressed(std::string_view rawName, int32_t deviceId) = 0;
    virtual std::optional<bool> IsInputHeld(std::string_view rawName, int32_t deviceId) = 0;
    virtual std::optional<bool> IsInputReleased(std::string_view rawName, int32_t deviceId) = 0;
    virtual std::optional<float> GetInputValue(std::string_view rawName, int32_t deviceId) = 0;

    // The device's mapper, or null when the id has none.
    InputMapper* FindDevice(int32_t deviceId) const;
    // Calls visit(id, mapper) for every device in id order, without the list
    // GetDeviceIds builds, for what runs every frame.
    template <typename Visit> void ForEachDevice(Visit visit) const
    {
        for (const auto& [id, mapper] : devices)
            visit(id, *mapper);
    }

    // Subscribes the handler on the device's mapped-input event at priority 0;
    // at every dispatch it gets the object, the device id and a copy of the
    // device's record. An empty handle, and no subscription, for an id that
    // has no mapper.
    template <typename T>
    Delegate::EventHandle SubscribeDeviceInput(int32_t deviceId, T* object, DeviceInputHandler handler)
    {
        return SubscribeHandler(deviceId, static_cast<void*>(object), handler);
    }

  protected:
    void FlushDeviceEvents();
    void DispatchMappedInput();

    std::map<int32_t, std::unique_ptr<InputMapper>> devices;
    ContextTable contexts;
    std::queue<int32_t> connectedQueue;
    std::queue<int32_t> disconnectedQueue;

  private:
    Delegate::EventHandle SubscribeHandler(int32_t deviceId, void* object, DeviceInputHandler handler);

    static inline InputManager* s_instance = nullptr;
};
} // namespace Input
