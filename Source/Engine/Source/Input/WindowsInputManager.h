#pragma once
// The SDL back end of the input manager (its name is the game's; it runs on
// any platform SDL does). Per event it finds the raw inputs of the key,
// button or axis in the platform key map and hands them to the mapper of the
// device that produced the event. Once per frame it copies keyboard, mouse and
// controller state into current/previous pairs for the pressed, held and
// released queries, then has every mapper deliver its mapped input.
//
// Devices: the keyboard (with the mouse) is added at construction; each
// controller takes a slot when SDL reports it. A controller that finds no
// free slot, or that SDL cannot open, is refused with a message, and events
// of a controller that holds no slot are dropped the same way: nothing from a
// device ever escapes the event loop as an exception. Devices present before
// the first refresh are not announced; later connections and removals are
// announced by the next refresh at the latest, every frame.

#include "Engine/Source/Input/DeviceSlot.h"
#include "Engine/Source/Input/InputManager.h"
#include "Engine/Source/Input/InputPlatformMapper.h"
#include "Engine/Source/Input/InputStateSource.h"
#include "Engine/Source/Input/RangeConversion.h"

#include <SDL2/SDL.h>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Input
{
// The text of the platform key map and of each context file, by context name:
// what the manager otherwise reads from the asset registry.
struct InputFiles
{
    std::string keyMap;
    std::vector<std::pair<std::string, std::string>> contexts;
};

class WindowsInputManager : public InputManager
{
  public:
    static constexpr int32_t kDeviceSlots = 6;
    static constexpr int32_t kControllerButtons = 21;
    static constexpr int32_t kControllerAxes = 6;

    // Reads "InputPlatformMapper:SDLMapper" and the contexts of
    // "InputSystemData:InputContexts". Without a source, state is read from SDL.
    explicit WindowsInputManager(std::unique_ptr<InputStateSource> source = nullptr);
    // Reads the given texts instead of the asset registry's files.
    WindowsInputManager(std::unique_ptr<InputStateSource> source, const InputFiles& files);
    ~WindowsInputManager() override;

    // True when the event was a key, a mapped controller button or a
    // controller added or removed, and has been consumed.
    bool HandleEvent(SDL_Event& event);
    void RefreshState();
    void LoadInputContexts();

    void Shutdown() override;
    void PollEvents() override;
    void Update() override { RefreshState(); }

    InputMapper* GetDevice(int32_t deviceId) override;
    std::vector<int32_t> GetDeviceIds() override;
    std::pair<int32_t, int32_t> GetMousePosition() override { return {mouseX, mouseY}; }
    bool IsMouseButtonPressed(uint32_t mask) override;
    bool IsMouseButtonReleased(uint32_t mask) override;
    bool IsMouseButtonHeld(uint32_t mask) override;
    DeviceType GetDeviceType(int32_t deviceId) override;
    bool IsButtonHeld(int32_t button, int32_t deviceId) override;
    bool IsKeyHeld(int32_t scancode) override;
    bool IsButtonPressed(int32_t button, int32_t deviceId) override;
    bool IsKeyPressed(int32_t scancode) override;
    bool IsButtonReleased(int32_t button, int32_t deviceId) override;
    bool IsKeyReleased(int32_t scancode) override;
    float GetAxisValue(int32_t axis, int32_t deviceId, bool previous) override;
    std::optional<bool> IsInputPressed(std::string_view rawName, int32_t deviceId) override;
    std::optional<bool> IsInputHeld(std::string_view rawName, int32_t deviceId) override;
    std::optional<bool> IsInputReleased(std::string_view rawName, int32_t deviceId) override;
    std::optional<float> GetInputValue(std::string_view rawName, int32_t deviceId) override;

    // Takes a free slot for a device; for a controller `parameter` is SDL's
    // joystick device index. Throws std::runtime_error "No unused device ID!"
    // when all six are taken, or naming the controller when SDL cannot open it.
    int32_t AddDevice(int32_t parameter, DeviceType type);
    // False, with a message, when the slot held no device. A controller that
    // was refused while every slot was taken is offered the freed slot, so a
    // plugged-in pad comes to life as soon as there is room.
    bool RemoveDevice(int32_t deviceId);
    // Throws std::runtime_error "Cannot find controller deviceID!".
    int32_t FindControllerSlot(int32_t instanceId) const;
    int32_t GetKeyboardDeviceId() const { return keyboardDeviceId; }
    SDL_GameController* GetController(int32_t deviceId) const;
    SDL_Haptic* GetHaptic(int32_t deviceId) const;

  private:
    struct ControllerState
    {
        std::array<uint8_t, kControllerButtons> currentButtons{};
        std::array<uint8_t, kControllerButtons> previousButtons{};
        std::array<float, kControllerAxes> currentAxes{};
        std::array<float, kControllerAxes> previousAxes{};
        // Each axis as its last event of this frame left it, else as the last
        // refresh read it: what the next axis event is compared with.
        std::array<float, kControllerAxes> eventAxes{};
    };

    struct ConstructionTag
    {
    };
    WindowsInputManager(ConstructionTag, std::unique_ptr<InputStateSource> source);
    void FinishConstruction();
    void LoadContextTexts(const InputFiles& files);

    void AddController(int32_t deviceIndex);
    void OfferRefusedControllers();
    bool HandleControllerButton(const SDL_ControllerButtonEvent& event, bool down);
    bool HandleControllerAxis(const SDL_ControllerAxisEvent& event);
    // Converted to -1..1 with the manager's dead zone applied.
    float ConvertAxis(int16_t value) const;
    template <typename Test> bool TestButton(int32_t button, int32_t deviceId, Test test);
    template <typename Answer>
    auto QueryByName(std::string_view rawName, int32_t deviceId, Answer answer)
        -> decltype(answer(std::declval<const RawInput&>(), 0, DeviceType::None));

    std::array<DeviceSlot, kDeviceSlots> slots;
    // Joystick instance ids of the controllers turned away for want of a slot,
    // oldest first; SDL does not announce them again.
    std::vector<SDL_JoystickID> refusedControllers;
    int32_t keyboardDeviceId = -1;
    InputPlatformMapper platformMapper;
    bool firstRefresh = true;
    std::vector<uint8_t> previousKeys;
    std::vector<uint8_t> currentKeys;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    uint32_t previousMouseButtons = 0;
    uint32_t currentMouseButtons = 0;
    std::unordered_map<int32_t, ControllerState> controllerStates;
    RangeConversion axisConversion{-32769, 32767, -1, 1};
    Deadzone axisDeadzone{-0.5, 0.5};
    std::unique_ptr<InputStateSource> stateSource;
    std::vector<RawInput> rawInputs; // one list for every event, so handling allocates nothing once grown
};
} // namespace Input
