/*
 * Ties a listener to the input devices by storing, for each device id, the serial of the mapper it
 * was bound to. Ids are reused, so binding and unsubscribing compare serials to tell the same
 * device from a new one under an old id. Device events drive this while the listener lives, and
 * the destructor undoes what is left.
 */
#include "Engine/Source/Input/SceneInputListener.h"

void SceneInputListenerBase::BindDevice(int32_t deviceId, Input::DeviceInputHandler handler)
{
    Input::InputManager* manager = Input::InputManager::Get();
    Input::InputMapper* mapper = manager->GetDevice(deviceId);
    Binding& binding = deviceHandles[deviceId];
    if (binding.mapperSerial == mapper->GetSerial())
        return;
    mapper->PushContext(contextName);
    binding.handle = manager->SubscribeDeviceInput(deviceId, this, handler);
    binding.mapperSerial = mapper->GetSerial();
}

void SceneInputListenerBase::SubscribeDeviceEvents(void (*onConnected)(SceneInputListenerBase*, int32_t))
{
    connectedHandle = Input::InputManager::OnDeviceConnected.Subscribe<SceneInputListenerBase>(this, onConnected);
    disconnectedHandle =
        Input::InputManager::OnDeviceDisconnected.Subscribe<SceneInputListenerBase>(this, &OnDeviceDisconnected);
}

bool SceneInputListenerBase::IsBound(int32_t deviceId, const Input::InputMapper& mapper) const
{
    auto found = deviceHandles.find(deviceId);
    return found != deviceHandles.end() && found->second.mapperSerial == mapper.GetSerial();
}

void SceneInputListenerBase::OnDeviceDisconnected(SceneInputListenerBase* listener, int32_t deviceId)
{
    // By now the id may have no mapper or a newer one; the handle goes back only to the mapper
    // that issued it.
    Input::InputMapper* mapper = Input::InputManager::Get()->FindDevice(deviceId);
    if (mapper && listener->IsBound(deviceId, *mapper))
        mapper->GetMappedInputEvent().Unsubscribe(listener->deviceHandles[deviceId].handle);
    listener->deviceHandles[deviceId] = Binding{};
}

SceneInputListenerBase::~SceneInputListenerBase()
{
    // These events are static, so they are left even when no manager exists.
    Input::InputManager::OnDeviceConnected.Unsubscribe(connectedHandle);
    Input::InputManager::OnDeviceDisconnected.Unsubscribe(disconnectedHandle);
    Input::InputManager* manager = Input::InputManager::Get();
    if (!manager)
        return;
    for (int32_t id : manager->GetDeviceIds())
    {
        Input::InputMapper* mapper = manager->GetDevice(id);
        // Asked first, because OnDeviceDisconnected clears the binding that IsBound reads.
        bool boundHere = IsBound(id, *mapper);
        OnDeviceDisconnected(this, id);
        if (boundHere)
            mapper->RemoveContext(contextName);
    }
}
