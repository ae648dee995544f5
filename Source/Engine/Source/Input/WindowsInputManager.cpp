/*
 * Feeds SDL events to one mapper per device, and keeps per-frame snapshots of keys, mouse and
 * controllers for direct queries. Events reach the mappers as they are polled; RefreshState then
 * takes the new snapshot, announces device changes and dispatches the mapped input. Pressed and
 * released answers come from comparing the current snapshot with the previous one. Devices live in
 * a fixed set of slots whose index is the device id, and their arrivals and departures wait in
 * queues until a flush. Contexts must be loaded before the first device is added, since both
 * constructors rely on that order.
 */
#include "Engine/Source/Input/WindowsInputManager.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Input/InputName.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

namespace Input
{
namespace
{
// Where the last search for a free slot stopped; shared by the whole program.
int32_t s_deviceCursor = 0;

void ReportRefused(const std::string& what, const std::exception& reason)
{
    std::cerr << "Input Manager: " << what << ": " << reason.what() << '\n';
}

constexpr const char* kKeyMapName = "InputPlatformMapper:SDLMapper";
constexpr const char* kContextPackage = "InputSystemData:InputContexts";

// An entry marked optional ('?') whose file is absent is left out rather than
// stopping the game; an absent file of any other entry is an error.
bool SkipsMissingOptional(const std::shared_ptr<AssetRegistry::Asset>& asset, const std::string& assetName)
{
    // False sends the asset on to the loader, and that includes a null one.
    if (!asset || !asset->IsOptional() || asset->Exists())
        return false;
    std::cerr << "Input Manager: the optional input file \"" << assetName << "\" (" << asset->GetOSPath()
              << ") is not there; it is left out\n";
    return true;
}
} // namespace

// First stage of both public constructors; a null source selects the SDL one. Once this stage has
// completed, an exception in a later stage still runs the destructor, so slots already in use are
// released.
WindowsInputManager::WindowsInputManager(ConstructionTag, std::unique_ptr<InputStateSource> source)
    : stateSource(source ? std::move(source) : std::make_unique<SDLInputStateSource>())
{
    // This list is refilled for each mapped event, so the reserved room spares an allocation for
    // short lists.
    rawInputs.reserve(10);
}

WindowsInputManager::WindowsInputManager(std::unique_ptr<InputStateSource> source)
    : WindowsInputManager(ConstructionTag{}, std::move(source))
{
    std::shared_ptr<AssetRegistry::Asset> keyMap = AssetRegistry::GetAsset<AssetRegistry::Asset>(kKeyMapName).lock();
    if (!SkipsMissingOptional(keyMap, kKeyMapName))
        platformMapper = InputPlatformMapper(keyMap, kKeyMapName);
    Set(this);
    LoadInputContexts();
    FinishConstruction();
}

WindowsInputManager::WindowsInputManager(std::unique_ptr<InputStateSource> source, const InputFiles& files)
    : WindowsInputManager(ConstructionTag{}, std::move(source))
{
    platformMapper.LoadText(files.keyMap, kKeyMapName);
    Set(this);
    LoadContextTexts(files);
    FinishConstruction();
}

WindowsInputManager::~WindowsInputManager()
{
    for (DeviceSlot& slot : slots)
        if (slot.inUse)
            slot.Release(*stateSource);
}

void WindowsInputManager::FinishConstruction()
{
    // AddDevice pushes "debugContext" on the new mapper; both loaders have put that context in the
    // table by now.
    keyboardDeviceId = AddDevice(0, DeviceType::Keyboard);
    size_t keyCount = stateSource->KeyboardState().size();
    // Both snapshots get their size here and keep it. Until the first refresh every key reads as
    // up.
    previousKeys.assign(keyCount, 0);
    currentKeys.assign(keyCount, 0);
}

void WindowsInputManager::LoadInputContexts()
{
    // Both the returned pointer and the shared pointer behind it can be null. A missing package is
    // reported but does not stop construction.
    std::shared_ptr<AssetRegistry::Package>* package = AssetRegistry::FindPackage(kContextPackage);
    if (package && *package)
    {
        for (const auto& [name, asset] : (*package)->GetAssets())
        {
            const std::string assetName = std::string(kContextPackage) + ":" + name;
            if (!SkipsMissingOptional(asset, assetName))
                contexts[name] = std::make_unique<InputContext>(asset, assetName);
        }
    }
    else
    {
        std::cerr << "Input Manager: no asset package \"InputSystemData:InputContexts\"; only the built-in context "
                     "is loaded\n";
    }
    // Assigned last, so the built-in context replaces a loaded one of the same name.
    contexts["debugContext"] = std::make_unique<InputContext>();
}

void WindowsInputManager::LoadContextTexts(const InputFiles& files)
{
    for (const auto& [name, text] : files.contexts)
        contexts[name] = InputContext::FromText(text, std::string(kContextPackage) + ":" + name);
    contexts["debugContext"] = std::make_unique<InputContext>();
}

// Devices

int32_t WindowsInputManager::AddDevice(int32_t parameter, DeviceType type)
{
    // The search starts at the shared cursor, not at slot 0, and leaves the cursor on the slot it
    // takes. If the keyboard took slot 0, the next call finds 0 in use and steps to 1. Once
    // kDeviceSlots occupied slots have been seen, every slot is taken and the call throws.
    int32_t searched = 0;
    while (slots[s_deviceCursor].inUse)
    {
        if (++searched == kDeviceSlots)
            throw std::runtime_error("No unused device ID!");
        s_deviceCursor = (s_deviceCursor + 1) % kDeviceSlots;
    }
    const int32_t id = s_deviceCursor;
    DeviceSlot& slot = slots[id];
    if (type == DeviceType::Controller)
    {
        // This method marks the slot in use only after the controller checks pass, so a throw here
        // leaves no mapper and no queued announcement behind.
        if (!slot.OpenController(parameter, *stateSource))
            throw std::runtime_error("Cannot open game controller at device index " + std::to_string(parameter) + ": " +
                                     SDL_GetError());
        // SDL hands out the same controller again for a joystick already open;
        // one pad must not become two devices.
        for (const DeviceSlot& other : slots)
        {
            if (&other != &slot && other.inUse && other.type == DeviceType::Controller &&
                other.instanceId == slot.instanceId)
            {
                // The normal type assignment comes further down, so the type is set here before
                // Release gives back the controller just opened.
                slot.type = DeviceType::Controller;
                slot.Release(*stateSource);
                throw std::runtime_error("Controller " + std::to_string(other.instanceId) + " is already a device");
            }
        }
    }
    slot.type = type;
    slot.inUse = true;

    // Only queued here; by the time a flush announces the id, its mapper is in place for listeners
    // to bind to.
    connectedQueue.push(id);
    auto mapper = std::make_unique<InputMapper>(&contexts);
    mapper->PushContext("debugContext");
    devices[id] = std::move(mapper);
    // RefreshState walks this map to poll the pads, and the axis code looks entries up with at(),
    // so every controller device needs one.
    if (type == DeviceType::Controller)
        controllerStates[id] = ControllerState{};
    return id;
}

bool WindowsInputManager::RemoveDevice(int32_t deviceId)
{
    // This is a logic_error, which the runtime_error handler around controller removal would not
    // catch; the ids passed there come from FindControllerSlot and are in range.
    if (deviceId < 0 || deviceId >= kDeviceSlots)
        throw std::out_of_range("invalid array<T, N> subscript");
    // The mapper is destroyed before the departure is announced, so a disconnect handler cannot
    // reach the old mapper through this id. Listeners recognise a successor under the same id by
    // its serial.
    devices.erase(deviceId);
    DeviceSlot& slot = slots[deviceId];
    if (slot.type == DeviceType::Controller)
        controllerStates.erase(deviceId);
    if (!slot.inUse)
    {
        std::cout << "Input Manager: Internally removing a device that is not active";
        return false;
    }
    slot.Release(*stateSource);
    disconnectedQueue.push(deviceId);
    // A waiting pad may take this very id, and a flush announces arrivals
    // before departures: listeners would hear it arrive, then the old pad
    // leave, and drop the new one. This removal is announced first.
    if (!refusedControllers.empty())
    {
        FlushDeviceEvents();
        OfferRefusedControllers();
    }
    return true;
}

void WindowsInputManager::AddController(int32_t deviceIndex)
{
    // Taken before the attempt, to tell a refusal for want of a slot from one where the pad will
    // not open or is already a device. Only the first kind can succeed later, when a slot is
    // freed.
    const bool full = std::all_of(slots.begin(), slots.end(), [](const DeviceSlot& slot) { return slot.inUse; });
    try
    {
        AddDevice(deviceIndex, DeviceType::Controller);
    }
    catch (const std::runtime_error& refused)
    {
        ReportRefused("controller at device index " + std::to_string(deviceIndex) + " refused", refused);
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        // Each instance waits once. SDL gives a negative instance id for an invalid index, and
        // such an entry could never be matched to a pad again.
        if (full && instance >= 0 &&
            std::find(refusedControllers.begin(), refusedControllers.end(), instance) == refusedControllers.end())
            refusedControllers.push_back(instance);
    }
}

void WindowsInputManager::OfferRefusedControllers()
{
    // Each waiting pad gets at most one try per free slot found. It leaves the list before the
    // try, and because a slot is free at that moment AddController will not put it back, so the
    // loop ends. A pad that is no longer attached matches no index and is simply dropped.
    while (!refusedControllers.empty() &&
           std::any_of(slots.begin(), slots.end(), [](const DeviceSlot& slot) { return !slot.inUse; }))
    {
        const SDL_JoystickID instance = refusedControllers.front();
        refusedControllers.erase(refusedControllers.begin());
        // Device indexes shift as pads come and go; the instance id does not.
        for (int32_t index = 0; index < SDL_NumJoysticks(); ++index)
        {
            if (SDL_JoystickGetDeviceInstanceID(index) == instance)
            {
                AddController(index);
                break;
            }
        }
    }
}

// Controller events carry SDL's instance id, not a slot number, hence the search. An unknown id
// throws; the button, axis and removal handlers catch that and log it, so a stray event does not
// stop the game.
int32_t WindowsInputManager::FindControllerSlot(int32_t instanceId) const
{
    for (int32_t id = 0; id < kDeviceSlots; ++id)
        if (slots[id].type == DeviceType::Controller && slots[id].instanceId == instanceId)
            return id;
    throw std::runtime_error("Cannot find controller deviceID!");
}

SDL_GameController* WindowsInputManager::GetController(int32_t deviceId) const
{
    return deviceId >= 0 && deviceId < kDeviceSlots ? slots[deviceId].controller : nullptr;
}

SDL_Haptic* WindowsInputManager::GetHaptic(int32_t deviceId) const
{
    return deviceId >= 0 && deviceId < kDeviceSlots ? slots[deviceId].haptic : nullptr;
}

void WindowsInputManager::Shutdown()
{
    for (DeviceSlot& slot : slots)
        if (slot.inUse)
            slot.Release(*stateSource);
    InputManager::Shutdown();
}

// An unknown id throws instead of giving null, so callers use the result without a check.
InputMapper* WindowsInputManager::GetDevice(int32_t deviceId)
{
    InputMapper* mapper = FindDevice(deviceId);
    if (!mapper)
        throw std::runtime_error("Cannot find device ID!");
    return mapper;
}

// The list is a copy, so a caller may add or remove devices while walking it.
std::vector<int32_t> WindowsInputManager::GetDeviceIds()
{
    std::vector<int32_t> ids;
    ids.reserve(devices.size());
    for (const auto& [id, mapper] : devices)
        ids.push_back(id);
    return ids;
}

DeviceType WindowsInputManager::GetDeviceType(int32_t deviceId)
{
    if (deviceId < 0 || deviceId >= kDeviceSlots)
        throw std::runtime_error("Retrieving bad device id!");
    if (!slots[deviceId].inUse)
        throw std::runtime_error("Retreiving Device Type for invalid device ID!");
    return slots[deviceId].type;
}

// Events

void WindowsInputManager::PollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
    InputManager::PollEvents();
}

// Returns true when the event was consumed here. Every path that returns false first flushes the
// device queues; consumed events leave announcements for later, except that a removal flushes at
// once when refused pads are waiting.
bool WindowsInputManager::HandleEvent(SDL_Event& event)
{
    rawInputs.clear();
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        // A key without a mapping still counts as consumed, unlike an unmapped controller button.
        const InputPlatformMapper::RawInputList* found = platformMapper.FindKey(event.key.keysym.scancode);
        if (!found)
            return true;
        rawInputs.assign(found->begin(), found->end());
        const bool down = event.type == SDL_KEYDOWN;
        InputMapper* keyboard = GetDevice(keyboardDeviceId);
        // The last argument tells whether the key was already down: false for a first press, true
        // for an auto-repeat and for a release.
        keyboard->HandleDigital(rawInputs, down, down ? event.key.repeat != 0 : true);
        keyboard->HandleRange(rawInputs, down ? 1.0 : 0.0);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        return HandleControllerButton(event.cbutton, event.type == SDL_CONTROLLERBUTTONDOWN);
    case SDL_CONTROLLERDEVICEADDED:
        // SDL's "which" is a device index in an added event but an instance id in a removed one,
        // so the two cases cannot share a lookup.
        AddController(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        // A pad that was still waiting for a slot is forgotten here. It is no device, so the
        // search below throws and the removal is only logged.
        std::erase(refusedControllers, event.cdevice.which);
        try
        {
            RemoveDevice(FindControllerSlot(event.cdevice.which));
        }
        catch (const std::runtime_error& unknown)
        {
            ReportRefused("removal of controller " + std::to_string(event.cdevice.which) + " ignored", unknown);
        }
        return true;
    case SDL_CONTROLLERAXISMOTION:
        return HandleControllerAxis(event.caxis);
    default:
        FlushDeviceEvents();
        return false;
    }
}

bool WindowsInputManager::HandleControllerButton(const SDL_ControllerButtonEvent& event, bool down)
{
    // The mapping is checked before the controller: an unmapped button is passed on as not
    // consumed, while a mapped one from an unknown controller is logged and swallowed.
    const InputPlatformMapper::RawInputList* found = platformMapper.FindButton(event.button);
    if (!found)
    {
        FlushDeviceEvents();
        return false;
    }
    rawInputs.assign(found->begin(), found->end());
    int32_t id = 0;
    try
    {
        id = FindControllerSlot(event.which);
    }
    catch (const std::runtime_error& unknown)
    {
        ReportRefused("button of controller " + std::to_string(event.which) + " dropped", unknown);
        return true;
    }
    InputMapper* mapper = GetDevice(id);
    mapper->HandleDigital(rawInputs, down, event.state == SDL_RELEASED);
    mapper->HandleRange(rawInputs, down ? 1.0 : 0.0);
    return true;
}

// Axis events are never reported as consumed, even when mapped, so each one also flushes the
// device queues.
bool WindowsInputManager::HandleControllerAxis(const SDL_ControllerAxisEvent& event)
{
    int32_t id = 0;
    try
    {
        id = FindControllerSlot(event.which);
    }
    catch (const std::runtime_error& unknown)
    {
        ReportRefused("axis of controller " + std::to_string(event.which) + " dropped", unknown);
        FlushDeviceEvents();
        return false;
    }
    // The axis number also indexes eventAxes below, so it must be under kControllerAxes even if
    // the key map knows it.
    const InputPlatformMapper::RawInputList* found = platformMapper.FindAxis(event.axis);
    if (!found || event.axis >= kControllerAxes)
    {
        FlushDeviceEvents();
        return false;
    }
    rawInputs.assign(found->begin(), found->end());
    // The stored axes change only at the refresh, so that after it the previous
    // value is the last frame's and an axis can be seen to cross a threshold.
    // The mapper compares each event with the one before it instead, so a flick
    // out and back within one frame still enters and leaves its side.
    ControllerState& state = controllerStates.at(id);
    InputMapper* mapper = GetDevice(id);
    const float value = ConvertAxis(event.value);
    // Ranges get SDL's raw number, because each context applies its own dead zone and conversion
    // to it. Analog handling gets the manager's converted value together with the one from the
    // event before.
    mapper->HandleRange(rawInputs, static_cast<double>(event.value));
    mapper->HandleAnalog(rawInputs, value, state.eventAxes[event.axis]);
    state.eventAxes[event.axis] = value;
    FlushDeviceEvents();
    return false;
}

// The dead zone is tested after the conversion, so its bounds are in converted units. With a zone
// of -0.2 to 0.2, a converted 0.1 becomes 0 while 0.5 stays 0.5; values beyond the edge are not
// rescaled.
float WindowsInputManager::ConvertAxis(int16_t value) const
{
    double converted = axisConversion.Convert(static_cast<double>(value));
    return axisDeadzone.Contains(converted) ? 0.0f : static_cast<float>(converted);
}

// State

void WindowsInputManager::RefreshState()
{
    // Swapping reuses the two buffers, which leaves the oldest snapshot in currentKeys. It is
    // zeroed before the copy so that keys the source does not report read as up, and the copy
    // stops at the shorter of the two lengths.
    std::swap(previousKeys, currentKeys);
    std::span<const uint8_t> keys = stateSource->KeyboardState();
    std::fill(currentKeys.begin(), currentKeys.end(), 0);
    std::copy_n(keys.begin(), std::min(keys.size(), currentKeys.size()), currentKeys.begin());

    previousMouseButtons = currentMouseButtons;
    currentMouseButtons = stateSource->MouseState(mouseX, mouseY);

    for (auto& [id, state] : controllerStates)
    {
        // The old values must be saved before polling overwrites them; pressed and released tests
        // depend on the pair being exactly one refresh apart.
        state.previousButtons = state.currentButtons;
        state.previousAxes = state.currentAxes;
        SDL_GameController* controller = slots[id].controller;
        for (int32_t button = 0; button < kControllerButtons; ++button)
            state.currentButtons[button] =
                SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button));
        for (int32_t axis = 0; axis < kControllerAxes; ++axis)
            state.currentAxes[axis] =
                ConvertAxis(SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(axis)));
        // The first axis event after this refresh is compared with the polled position, not with
        // the last event of the frame before.
        state.eventAxes = state.currentAxes;
    }

    // Changes still queued at the first refresh are dropped unannounced. A listener binds the
    // devices already present when it is constructed, so it does not need to hear of their
    // arrival.
    if (firstRefresh)
    {
        firstRefresh = false;
        connectedQueue = {};
        disconnectedQueue = {};
    }
    // Announced every frame, before any scene of this frame is built: a device
    // event otherwise waits for the next event this manager does not consume,
    // maybe frames later, and a scene built meanwhile binds the new device
    // first, ahead of listeners that subscribed earlier (a mode's context
    // would land on top of a menu's).
    FlushDeviceEvents();
    // Comes last so that handlers which query the manager see this frame's state and device list.
    DispatchMappedInput();
}

// A mask may hold several buttons, and then they act as one: a press needs one of them down now
// and none down before. With mask 5, going from 1 to 5 is no press, because button bit 1 was
// already down.
bool WindowsInputManager::IsMouseButtonPressed(uint32_t mask)
{
    return (currentMouseButtons & mask) != 0 && (previousMouseButtons & mask) == 0;
}

// The mirror case: at least one button of the mask was down, and now none is.
bool WindowsInputManager::IsMouseButtonReleased(uint32_t mask)
{
    return (previousMouseButtons & mask) != 0 && (currentMouseButtons & mask) == 0;
}

bool WindowsInputManager::IsMouseButtonHeld(uint32_t mask)
{
    return (currentMouseButtons & mask) != 0;
}

namespace
{
// A scancode outside the snapshot reads as up, so the key queries answer false for it instead of
// reading past the vector.
bool KeyAt(const std::vector<uint8_t>& keys, int32_t scancode)
{
    return scancode >= 0 && static_cast<size_t>(scancode) < keys.size() && keys[scancode] != 0;
}
} // namespace

bool WindowsInputManager::IsKeyHeld(int32_t scancode)
{
    return KeyAt(currentKeys, scancode);
}

// Only the two snapshots count: a key that goes down and up again between two refreshes is never
// seen as pressed here, though its events still reach the mapper.
bool WindowsInputManager::IsKeyPressed(int32_t scancode)
{
    return KeyAt(currentKeys, scancode) && !KeyAt(previousKeys, scancode);
}

bool WindowsInputManager::IsKeyReleased(int32_t scancode)
{
    return !KeyAt(currentKeys, scancode) && KeyAt(previousKeys, scancode);
}

template <typename Test> bool WindowsInputManager::TestButton(int32_t button, int32_t deviceId, Test test)
{
    if (button < 0 || button >= kControllerButtons)
        return false;
    // Here -1 means any controller. Each pad is compared with its own previous state, so a button
    // held on one pad does not hide a press on another.
    if (deviceId == -1)
    {
        for (const auto& [id, state] : controllerStates)
            if (test(state.currentButtons[button] != 0, state.previousButtons[button] != 0))
                return true;
        return false;
    }
    auto state = controllerStates.find(deviceId);
    // The devices check comes first because it guards the slot index: ids in that map are slot
    // numbers, while the caller's id may be anything.
    if (!devices.contains(deviceId) || slots[deviceId].type != DeviceType::Controller ||
        state == controllerStates.end())
        return false;
    return test(state->second.currentButtons[button] != 0, state->second.previousButtons[button] != 0);
}

bool WindowsInputManager::IsButtonHeld(int32_t button, int32_t deviceId)
{
    return TestButton(button, deviceId, [](bool now, bool) { return now; });
}

bool WindowsInputManager::IsButtonPressed(int32_t button, int32_t deviceId)
{
    if (deviceId != -1 && !devices.contains(deviceId))
        std::cout << "\t\t IsKeyHeld() for Game Controller not viable ID" << std::endl;
    return TestButton(button, deviceId, [](bool now, bool before) { return now && !before; });
}

bool WindowsInputManager::IsButtonReleased(int32_t button, int32_t deviceId)
{
    return TestButton(button, deviceId, [](bool now, bool before) { return !now && before; });
}

float WindowsInputManager::GetAxisValue(int32_t axis, int32_t deviceId, bool previous)
{
    // There is no "any controller" here: -1 is not a device id and gives 0, as do the keyboard and
    // a bad axis number.
    if (axis < 0 || axis >= kControllerAxes || !devices.contains(deviceId) ||
        slots[deviceId].type != DeviceType::Controller)
        return 0.0f;
    const ControllerState& state = controllerStates.at(deviceId);
    return previous ? state.previousAxes[axis] : state.currentAxes[axis];
}

// Queries by raw-input name

template <typename Answer>
auto WindowsInputManager::QueryByName(std::string_view rawName, int32_t deviceId, Answer answer)
    -> decltype(answer(std::declval<const RawInput&>(), 0, DeviceType::None))
{
    // An empty result means the question does not apply, as for an unknown name or an absent
    // device, and differs from an answer of false or 0. The table is keyed by upper-case names, so
    // the name goes through ToInputName first.
    const RawInput* raw = RawInputTable::Get().Find(RawInput::Key(ToInputName(rawName)));
    if (!raw)
        return std::nullopt;
    if (deviceId != -1 && !devices.contains(deviceId))
        return std::nullopt;
    // With -1 only the lowest id is examined; asked every frame, so no list is built.
    if (deviceId == -1 && devices.empty())
        return std::nullopt;
    // The answer function receives a real id, never -1. If the lowest id is the keyboard, an axis
    // name asked with -1 therefore gets no answer, even with a pad connected.
    const int32_t id = deviceId == -1 ? devices.begin()->first : deviceId;
    return answer(*raw, id, slots[id].type);
}

namespace
{
// An axis is pressed on reaching 0.3 but held only from 0.8, so a stick moving from 0.1 to 0.5 is
// pressed without being held.
constexpr float kAxisPressThreshold = 0.3f;
constexpr float kAxisHeldThreshold = 0.8f;
} // namespace

std::optional<bool> WindowsInputManager::IsInputPressed(std::string_view rawName, int32_t deviceId)
{
    return QueryByName(rawName, deviceId,
                       [this](const RawInput& raw, int32_t id, DeviceType type) -> std::optional<bool>
                       {
                           // The sign is ignored: a stick thrown from -0.5 to 0.5 between two
                           // frames was past the threshold both times and makes no new press.
                           if (raw.kind == RawInputKind::Axis && type == DeviceType::Controller)
                               return std::fabs(GetAxisValue(raw.code, id, false)) >= kAxisPressThreshold &&
                                      std::fabs(GetAxisValue(raw.code, id, true)) < kAxisPressThreshold;
                           if (raw.kind == RawInputKind::Button && type == DeviceType::Keyboard)
                               return IsKeyPressed(raw.code);
                           if (raw.kind == RawInputKind::Button && type == DeviceType::Controller)
                               return IsButtonPressed(raw.code, id);
                           // The raw input's kind does not fit the device, such as an axis on the
                           // keyboard.
                           return std::nullopt;
                       });
}

std::optional<bool> WindowsInputManager::IsInputHeld(std::string_view rawName, int32_t deviceId)
{
    return QueryByName(rawName, deviceId,
                       [this](const RawInput& raw, int32_t id, DeviceType type) -> std::optional<bool>
                       {
                           if (raw.kind == RawInputKind::Axis && type == DeviceType::Controller)
                               return std::fabs(GetAxisValue(raw.code, id, false)) >= kAxisHeldThreshold;
                           if (raw.kind == RawInputKind::Button && type == DeviceType::Keyboard)
                               return IsKeyHeld(raw.code);
                           if (raw.kind == RawInputKind::Button && type == DeviceType::Controller)
                               return IsButtonHeld(raw.code, id);
                           return std::nullopt;
                       });
}

std::optional<bool> WindowsInputManager::IsInputReleased(std::string_view rawName, int32_t deviceId)
{
    return QueryByName(rawName, deviceId,
                       [this](const RawInput& raw, int32_t id, DeviceType type) -> std::optional<bool>
                       {
                           // Release uses the press threshold, not the held one: falling from 0.9
                           // to 0.5 ends the hold without a release, which comes only when the
                           // axis drops below 0.3.
                           if (raw.kind == RawInputKind::Axis && type == DeviceType::Controller)
                               return std::fabs(GetAxisValue(raw.code, id, true)) >= kAxisPressThreshold &&
                                      std::fabs(GetAxisValue(raw.code, id, false)) < kAxisPressThreshold;
                           if (raw.kind == RawInputKind::Button && type == DeviceType::Keyboard)
                               return IsKeyReleased(raw.code);
                           if (raw.kind == RawInputKind::Button && type == DeviceType::Controller)
                               return IsButtonReleased(raw.code, id);
                           return std::nullopt;
                       });
}

std::optional<float> WindowsInputManager::GetInputValue(std::string_view rawName, int32_t deviceId)
{
    return QueryByName(rawName, deviceId,
                       [this](const RawInput& raw, int32_t id, DeviceType type) -> std::optional<float>
                       {
                           // Keeps its sign and is already 0 inside the dead zone; digital inputs
                           // below give 1 or 0 on the same scale.
                           if (raw.kind == RawInputKind::Axis && type == DeviceType::Controller)
                               return GetAxisValue(raw.code, id, false);
                           if (raw.kind == RawInputKind::Button && type == DeviceType::Keyboard)
                               return IsKeyHeld(raw.code) ? 1.0f : 0.0f;
                           if (raw.kind == RawInputKind::Button && type == DeviceType::Controller)
                               return IsButtonHeld(raw.code, id) ? 1.0f : 0.0f;
                           return std::nullopt;
                       });
}
} // namespace Input
