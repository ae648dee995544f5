/*
 * Drives the device mappers through a frame, announces device changes and subscribes handlers to
 * mapped input. Ids wait in two queues until FlushDeviceEvents empties them, connections before
 * disconnections, so a device that came and went between flushes is announced in that order.
 * Shutdown drops the contexts but leaves the devices in place.
 */
#include "Engine/Source/Input/InputManager.h"

namespace Input
{
Delegate::Event<int32_t> InputManager::OnDeviceConnected;
Delegate::Event<int32_t> InputManager::OnDeviceDisconnected;

InputManager::~InputManager()
{
    // A manager that has been replaced must not clear its successor's registration.
    if (s_instance == this)
        s_instance = nullptr;
}

void InputManager::BeginFrame()
{
    for (auto& [id, mapper] : devices)
        mapper->BeginFrame();
}

void InputManager::Shutdown()
{
    contexts.clear();
}

void InputManager::PollEvents()
{
    FlushDeviceEvents();
}

void InputManager::Update()
{
    DispatchMappedInput();
}

void InputManager::DispatchMappedInput()
{
    for (auto& [id, mapper] : devices)
        mapper->Dispatch(id);
}

void InputManager::FlushDeviceEvents()
{
    while (!connectedQueue.empty())
    {
        int32_t id = connectedQueue.front();
        OnDeviceConnected.Invoke(id);
        connectedQueue.pop();
    }
    while (!disconnectedQueue.empty())
    {
        int32_t id = disconnectedQueue.front();
        OnDeviceDisconnected.Invoke(id);
        disconnectedQueue.pop();
    }
}

InputMapper* InputManager::FindDevice(int32_t deviceId) const
{
    auto found = devices.find(deviceId);
    return found == devices.end() ? nullptr : found->second.get();
}

Delegate::EventHandle InputManager::SubscribeHandler(int32_t deviceId, void* object, DeviceInputHandler handler)
{
    InputMapper* mapper = FindDevice(deviceId);
    if (!mapper)
        return {};
    // The lambda keeps the bare object pointer, so the object must outlive the subscription.
    return mapper->GetMappedInputEvent().Subscribe([object, handler](void*, int32_t id, const MappedInput& input)
                                                   { handler(object, id, input); });
}
} // namespace Input
