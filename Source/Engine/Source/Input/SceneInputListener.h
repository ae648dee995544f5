#pragma once
// Binds one owner (a scene, or a game mode) to every input device under one
// context name: while the listener lives, the owner's handler is subscribed on
// every device's mapped-input event and the context stands on every device's
// stack, once per listener. Devices connected later are bound when their
// connection is announced; a disconnected device takes its mapper and its
// subscription with it, and the listener only forgets its handle.
//
// Destruction removes exactly one occurrence of the context from every device
// (the topmost) and ends every subscription. A device that was never bound
// by this listener - one connected but not yet announced - keeps its stack
// and handlers as they are, and a device already bound is not bound twice.
//
// Handlers run inside a mapper's dispatch and must not create or destroy
// listeners there; scene changes go through the scene stack's queue.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Input/InputManager.h"

#include <cstdint>
#include <map>
#include <string>

class SceneInputListenerBase
{
  public:
    SceneInputListenerBase(const SceneInputListenerBase&) = delete;
    SceneInputListenerBase& operator=(const SceneInputListenerBase&) = delete;

    const std::string& GetContextName() const { return contextName; }

    // The device-disconnected handler, the same for every owner type.
    static void OnDeviceDisconnected(SceneInputListenerBase* listener, int32_t deviceId);

  protected:
    explicit SceneInputListenerBase(std::string context) : contextName(std::move(context)) {}
    ~SceneInputListenerBase();

    // Subscribes the handler on the device and pushes the context there,
    // unless this listener has already bound the device's current mapper.
    void BindDevice(int32_t deviceId, Input::DeviceInputHandler handler);
    void SubscribeDeviceEvents(void (*onConnected)(SceneInputListenerBase*, int32_t));
    bool IsBound(int32_t deviceId, const Input::InputMapper& mapper) const;

    Delegate::EventHandle connectedHandle;
    Delegate::EventHandle disconnectedHandle;

  private:
    struct Binding
    {
        Delegate::EventHandle handle;
        uint64_t mapperSerial = 0; // the mapper the handle belongs to; 0 when unbound
    };

    std::map<int32_t, Binding> deviceHandles;
    std::string contextName;
};

template <typename T> class SceneInputListener : public SceneInputListenerBase
{
  public:
    // The default handler forwards each record to the owner's HandleInput and
    // drops the device id.
    SceneInputListener(T* listenerOwner, std::string context, Input::DeviceInputHandler inputHandler = &OnInput)
        : SceneInputListenerBase(std::move(context)), owner(listenerOwner), handler(inputHandler)
    {
        if (Input::InputManager* manager = Input::InputManager::Get())
            for (int32_t id : manager->GetDeviceIds())
                BindDevice(id, handler);
        SubscribeDeviceEvents(&Connected);
    }

    T* GetOwner() const { return owner; }

    // The owner behind the untyped listener pointer that handlers receive.
    static T* OwnerOf(void* listener) { return static_cast<SceneInputListener*>(listener)->owner; }

    static void OnInput(void* listener, int32_t, Input::MappedInput input) { OwnerOf(listener)->HandleInput(input); }

    static void OnDeviceConnected(SceneInputListener* listener, int32_t deviceId)
    {
        listener->BindDevice(deviceId, listener->handler);
    }

  private:
    static void Connected(SceneInputListenerBase* listener, int32_t deviceId)
    {
        OnDeviceConnected(static_cast<SceneInputListener*>(listener), deviceId);
    }

    T* owner;
    Input::DeviceInputHandler handler;
};
