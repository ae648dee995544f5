/*
 * Drives a real input manager frame by frame and checks what it reports for keys, mouse, pads,
 * haptics and scene bindings. Key, mouse and haptic state comes from a fake source the manager
 * owns; pads are SDL virtual joysticks whose changes travel through SDL's event queue; key events
 * are handed in directly. The fixture's Frame ties these together, so a test sets state, runs a
 * frame, then asserts. Device ids come from a cursor that carries on from test to test, so
 * expectations are relative to the keyboard's id. The connect and disconnect events are static and
 * outlive each manager, so subscriptions must be undone.
 */
#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Source/Input/SceneInputListener.h"
#include "Engine/Source/Input/WindowsInputManager.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
// Registered during static initialisation, so SDL is up before the first fixture runs. GoogleTest
// takes ownership of the environment and deletes it.
testing::Environment* const kSdl = testing::AddGlobalTestEnvironment(new SdlControllerEnvironment);

// Pad button X and key F7 are left out on purpose of this table's users: WhatIsConsumed needs
// inputs that have no raw name.
const char* const kKeyMap = "DV_A = KEYCODE_A\n"
                            "DV_UP = KEYCODE_UP\n"
                            "DV_PAD_A = CONTROLLER_BUTTON_A\n"
                            "DV_PAD_B = CONTROLLER_BUTTON_B\n"
                            "DV_LX = CONTROLLER_AXIS_LEFTX\n"
                            "DV_LT = CONTROLLER_AXIS_TRIGGERLEFT\n";

// Each END closes a section: bindings, then the dead zone of RANGE_MoveX, then an empty section,
// then its conversion. Stick 7000 lies within -8000 to 8000 and gives 0; 16384 gives (16384 +
// 32768) / 65535 * 2 - 1 = 0.50002289. RANGE_Climb has no conversion, which
// KeyEventsReachTheKeyboardMapper relies on.
const char* const kPlayContext = "ACTION_Jump = DV_A\n"
                                 "ACTION_Jump = DV_PAD_A\n"
                                 "STATE_Held = DV_PAD_A\n"
                                 "ACTION_Right:DOWN:1 = DV_LX\n"
                                 "STATE_Right:1 = DV_LX\n"
                                 "RANGE_MoveX = DV_LX\n"
                                 "RANGE_Climb:1 = DV_UP\n"
                                 "END\n"
                                 "RANGE_MoveX -8000 8000\n"
                                 "END\n"
                                 "END\n"
                                 "RANGE_MoveX -32768 32767 -1 1\n"
                                 "END\n";

// Only the scancode identifies the key; keysym.sym is not filled in, so a test of code that reads
// the key symbol would need more than this.
SDL_Event KeyEvent(bool down, SDL_Scancode scancode, bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    return event;
}

// Turns the expected exception into a string that can be compared. A call that returns normally
// gives "(no error)", so the comparison fails with a readable value; an exception of another type
// passes through and fails the test.
std::string RuntimeErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "(no error)";
}
} // namespace

class InputManagerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The manager takes ownership of the fake, so the raw pointer is saved before the move. It
        // dangles once the manager is reset.
        auto fake = std::make_unique<FakeInputStateSource>();
        source = fake.get();
        // Must come before the manager is built, so that the manager starts with the fake already
        // set up. Calling it from SetUp rather than a constructor lets a derived fixture's
        // override run.
        Configure(*source);
        manager = std::make_unique<Input::WindowsInputManager>(std::move(fake),
                                                               Input::InputFiles{kKeyMap, {{"Play", kPlayContext}}});
        keyboard = manager->GetKeyboardDeviceId();
        // Runs before the subscriptions below, so nothing announced in this first frame gets into
        // the recorded lists.
        Frame();
        // The handler captures this fixture while the event is static, so a handle left subscribed
        // would call into a destroyed test.
        connectedHandle = Input::InputManager::OnDeviceConnected.Subscribe(
            [this](void*, int32_t id)
            {
                connected.push_back(id);
                order.push_back("+" + std::to_string(id));
            });
        disconnectedHandle = Input::InputManager::OnDeviceDisconnected.Subscribe(
            [this](void*, int32_t id)
            {
                disconnected.push_back(id);
                order.push_back("-" + std::to_string(id));
            });
    }

    void TearDown() override
    {
        // Destroying the pads queues their removals, and the frame after it lets the manager deal
        // with them while it still exists. Otherwise they would be waiting in SDL's queue for the
        // next test.
        pads.clear();
        Frame();
        Input::InputManager::OnDeviceConnected.Unsubscribe(connectedHandle);
        Input::InputManager::OnDeviceDisconnected.Unsubscribe(disconnectedHandle);
        manager.reset();
    }

    virtual void Configure(FakeInputStateSource&) {}

    // One engine frame: the given events, then SDL's queue, then the refresh.
    void Frame(std::vector<SDL_Event> events = {})
    {
        manager->BeginFrame();
        for (SDL_Event& event : events)
            manager->HandleEvent(event);
        // Button and axis changes made on a virtual pad before the call reach the manager here, so
        // a test sees them after a single Frame.
        manager->PollEvents();
        manager->Update();
    }

    // Plugs in a pad and runs the frame that announces it; returns its device id.
    int32_t Connect()
    {
        pads.push_back(std::make_unique<VirtualController>());
        Frame();
        // SDL's instance id and the manager's device id are different numbers; this maps one to
        // the other. It throws when the pad got no slot, so tests of a refused pad create it by
        // hand instead of calling this.
        return manager->FindControllerSlot(pads.back()->InstanceId());
    }

    // The id a number of places after the keyboard among the six slots, with wrap-round. With the
    // keyboard on 4, Slot(1) is 5 and Slot(2) is 0.
    int32_t Slot(int32_t afterKeyboard) const { return (keyboard + afterKeyboard) % 6; }
    const Input::MappedInput& Mapped(int32_t id) { return manager->GetDevice(id)->GetMappedInput(); }

    FakeInputStateSource* source = nullptr;
    std::unique_ptr<Input::WindowsInputManager> manager;
    // Differs between tests, because the slot cursor is not reset with the manager. Don't replace
    // it with a fixed number.
    int32_t keyboard = -1;
    std::vector<std::unique_ptr<VirtualController>> pads;
    std::vector<int32_t> connected;
    std::vector<int32_t> disconnected;
    std::vector<std::string> order; // "+id" for each arrival, "-id" for each departure, as heard
    Delegate::EventHandle connectedHandle;
    Delegate::EventHandle disconnectedHandle;
};

// Pressed and released each last for one frame, the one where the state changes, while held
// follows the current state. Key codes outside the table, -1 and 100000, read as not held.
TEST_F(InputManagerTest, KeyStateAcrossFrames)
{
    source->keys[SDL_SCANCODE_DOWN] = 1;
    Frame();
    EXPECT_TRUE(manager->IsKeyPressed(SDL_SCANCODE_DOWN));
    EXPECT_TRUE(manager->IsKeyHeld(SDL_SCANCODE_DOWN));
    Frame();
    EXPECT_FALSE(manager->IsKeyPressed(SDL_SCANCODE_DOWN));
    EXPECT_TRUE(manager->IsKeyHeld(SDL_SCANCODE_DOWN));
    source->keys[SDL_SCANCODE_DOWN] = 0;
    Frame();
    EXPECT_TRUE(manager->IsKeyReleased(SDL_SCANCODE_DOWN));
    EXPECT_FALSE(manager->IsKeyHeld(SDL_SCANCODE_DOWN));
    Frame();
    EXPECT_FALSE(manager->IsKeyReleased(SDL_SCANCODE_DOWN));
    EXPECT_FALSE(manager->IsKeyHeld(-1));
    EXPECT_FALSE(manager->IsKeyHeld(100000));
}

TEST_F(InputManagerTest, MouseState)
{
    source->mouseX = 40;
    source->mouseY = 12;
    source->mouseButtons = SDL_BUTTON_LMASK;
    Frame();
    EXPECT_EQ(manager->GetMousePosition(), std::make_pair(40, 12));
    // A mask with several buttons matches when one of them qualifies: only the left button is down
    // here.
    EXPECT_TRUE(manager->IsMouseButtonPressed(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK));
    EXPECT_TRUE(manager->IsMouseButtonHeld(SDL_BUTTON_LMASK));
    EXPECT_FALSE(manager->IsMouseButtonHeld(SDL_BUTTON_RMASK));
    source->mouseButtons = SDL_BUTTON_RMASK;
    Frame();
    EXPECT_TRUE(manager->IsMouseButtonReleased(SDL_BUTTON_LMASK));
    EXPECT_TRUE(manager->IsMouseButtonPressed(SDL_BUTTON_RMASK));
    EXPECT_FALSE(manager->IsMouseButtonPressed(SDL_BUTTON_LMASK));
}

// The mapper is fed by the key events alone; the fake's key array stays untouched in this test.
TEST_F(InputManagerTest, KeyEventsReachTheKeyboardMapper)
{
    manager->GetDevice(keyboard)->PushContext("Play");
    std::vector<bool> jumped;
    std::vector<double> climb;
    auto handle = manager->GetDevice(keyboard)->GetMappedInputEvent().Subscribe(
        [&](void*, int32_t id, const Input::MappedInput& input)
        {
            EXPECT_EQ(id, keyboard);
            jumped.push_back(input.HasAction("ACTION_Jump"));
            // -9 stands for a range missing from the record, to tell it apart from a real 0.
            climb.push_back(input.GetRange("RANGE_Climb").value_or(-9));
        });
    // Frame one has a press and its repeat, and the jump fires once. Frame two has only a repeat
    // of A, so no jump, while Up gives climb 1. Frame three releases both and climb goes to 0
    // instead of disappearing.
    Frame({KeyEvent(true, SDL_SCANCODE_A), KeyEvent(true, SDL_SCANCODE_A, true)});
    Frame({KeyEvent(true, SDL_SCANCODE_A, true), KeyEvent(true, SDL_SCANCODE_UP)});
    Frame({KeyEvent(false, SDL_SCANCODE_A), KeyEvent(false, SDL_SCANCODE_UP)});
    EXPECT_EQ(jumped, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(climb, (std::vector<double>{-9, 1, 0})) << "a key range without a conversion takes its direction";
    manager->GetDevice(keyboard)->GetMappedInputEvent().Unsubscribe(handle);
}

// Checks HandleEvent's return value: an unmapped key counts as consumed, but mouse motion and an
// unmapped pad button do not.
TEST_F(InputManagerTest, WhatIsConsumed)
{
    SDL_Event unmappedKey = KeyEvent(true, SDL_SCANCODE_F7);
    EXPECT_TRUE(manager->HandleEvent(unmappedKey));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(manager->HandleEvent(motion));

    pads.push_back(std::make_unique<VirtualController>());
    // Passing the arrival on by hand exposes the return value and adds the pad without the frame
    // that would announce it.
    pads.back()->TakeArrival([&](SDL_Event& added) { EXPECT_TRUE(manager->HandleEvent(added)); });
    int32_t pad = manager->FindControllerSlot(pads.back()->InstanceId());
    EXPECT_TRUE(connected.empty()) << "announced only at the next flush";
    SDL_Event unmappedButton{};
    unmappedButton.type = SDL_CONTROLLERBUTTONDOWN;
    unmappedButton.cbutton.which = pads.back()->InstanceId();
    unmappedButton.cbutton.button = SDL_CONTROLLER_BUTTON_X;
    EXPECT_FALSE(manager->HandleEvent(unmappedButton)) << "an unmapped button is not consumed";
    EXPECT_EQ(connected, std::vector<int32_t>{pad}) << "and flushes the device events";
}

// The search for a free slot starts at the cursor, and the cursor stays on the slot it handed out.
// With the keyboard on 0, the first pad gets 1, frees it and the next pad gets 1 again; another
// gets 2. Slot 1 is then freed, yet the next pad gets 3, because the cursor is on 2.
TEST_F(InputManagerTest, DeviceSlotsAreHandedOutFromTheCursor)
{
    EXPECT_EQ(manager->GetDeviceType(keyboard), Input::DeviceType::Keyboard);
    int32_t first = Connect();
    EXPECT_EQ(first, Slot(1)) << "the cursor stood on the keyboard's slot";
    EXPECT_EQ(connected, std::vector<int32_t>{first});
    EXPECT_EQ(manager->GetDeviceType(first), Input::DeviceType::Controller);

    pads.back()->Detach();
    Frame();
    EXPECT_EQ(disconnected, std::vector<int32_t>{first});
    // An id in range but unused and an id out of range give different messages, and the texts are
    // compared exactly, spelling included.
    EXPECT_EQ(RuntimeErrorOf([&] { manager->GetDevice(first); }), "Cannot find device ID!");
    EXPECT_EQ(RuntimeErrorOf([&] { manager->GetDeviceType(first); }), "Retreiving Device Type for invalid device ID!");
    EXPECT_EQ(RuntimeErrorOf([&] { manager->GetDeviceType(6); }), "Retrieving bad device id!");
    EXPECT_EQ(Connect(), first) << "the cursor stands on the freed slot";

    int32_t second = Connect();
    EXPECT_EQ(second, Slot(2));
    // Frees the slot directly; the virtual pad itself stays plugged in.
    manager->RemoveDevice(first);
    EXPECT_EQ(Connect(), Slot(3)) << "a freed slot behind the cursor waits for the search to wrap";
    EXPECT_EQ(manager->GetDeviceIds().size(), 3u);
}

TEST_F(InputManagerTest, ASeventhDeviceIsRefusedWithAMessage)
{
    // Five pads and the keyboard fill all six slots.
    for (int i = 0; i < 5; ++i)
        Connect();
    EXPECT_EQ(manager->GetDeviceIds().size(), 6u);
    testing::internal::CaptureStderr();
    pads.push_back(std::make_unique<VirtualController>());
    // The refusal goes to stderr and must not escape as an exception, since it happens inside the
    // frame's event handling.
    EXPECT_NO_THROW(Frame());
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("No unused device ID!"), std::string::npos) << errors;
    EXPECT_EQ(manager->GetDeviceIds().size(), 6u);
    EXPECT_EQ(RuntimeErrorOf([&] { manager->FindControllerSlot(pads.back()->InstanceId()); }),
              "Cannot find controller deviceID!");
    EXPECT_EQ(SDL_JoystickFromInstanceID(pads.back()->InstanceId()), nullptr) << "the refused pad is not opened";

    // A slot comes free: the pad that was refused takes it, and is announced.
    order.clear();
    // One frame both handles the departure and admits the waiting pad, with no new arrival event
    // from SDL. The capture is wrapped round it to show that the retry prints no error.
    const std::string lateErrors = [&]
    {
        testing::internal::CaptureStderr();
        pads.front()->Detach();
        Frame();
        return testing::internal::GetCapturedStderr();
    }();
    EXPECT_EQ(lateErrors, "");
    EXPECT_EQ(manager->GetDeviceIds().size(), 6u);
    const int32_t late = manager->FindControllerSlot(pads.back()->InstanceId());
    EXPECT_EQ(connected.back(), late);
    EXPECT_NE(manager->GetController(late), nullptr);
    // Fatal, because the next line reads the last entry of the list.
    ASSERT_EQ(disconnected.size(), 1u);
    EXPECT_EQ(late, disconnected.back()) << "the cursor stood on the slot the first pad freed";
    EXPECT_EQ(order, (std::vector<std::string>{"-" + std::to_string(late), "+" + std::to_string(late)}))
        << "the old pad is heard leaving before the new one arrives on its id";

    // A refused pad that leaves before a slot frees is forgotten.
    testing::internal::CaptureStderr();
    // The table is full again, so this pad is refused, and it leaves while still waiting. When
    // pads[1] then frees a slot, the count drops to 5; a manager that still remembered the
    // departed pad would try to admit it.
    pads.push_back(std::make_unique<VirtualController>());
    Frame();
    pads.back()->Detach();
    Frame();
    pads[1]->Detach();
    Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(manager->GetDeviceIds().size(), 5u);
}

TEST_F(InputManagerTest, UnknownControllersAndTheirEventsAreDroppedWithAMessage)
{
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // For an arrival SDL puts a device index in this field, while the other three events carry an
    // instance id. That is why the messages below speak of index 99 but controller 4242.
    added.cdevice.which = 99;
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.which = 4242;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.which = 4242;
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 4242;

    testing::internal::CaptureStderr();
    // All four bad events go into one frame, so each must be reported without stopping the ones
    // after it.
    EXPECT_NO_THROW(Frame({added, button, axis, removed}));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Cannot open game controller at device index 99"), std::string::npos) << errors;
    EXPECT_NE(errors.find("button of controller 4242 dropped: Cannot find controller deviceID!"), std::string::npos);
    EXPECT_NE(errors.find("axis of controller 4242 dropped"), std::string::npos);
    EXPECT_NE(errors.find("removal of controller 4242 ignored"), std::string::npos);
    EXPECT_EQ(manager->GetDeviceIds(), std::vector<int32_t>{keyboard});
}

TEST_F(InputManagerTest, ControllerButtonsAndSticksEndToEnd)
{
    int32_t pad = Connect();
    manager->GetDevice(pad)->PushContext("Play");
    VirtualController& controller = *pads.back();

    controller.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_TRUE(Mapped(pad).HasAction("ACTION_Jump"));
    EXPECT_TRUE(Mapped(pad).HasState("STATE_Held"));
    EXPECT_TRUE(manager->IsButtonPressed(SDL_CONTROLLER_BUTTON_A, pad));
    // Here -1 finds the pad even when the keyboard has the lower id, unlike the lookups by raw
    // name in QueriesByRawInputName.
    EXPECT_TRUE(manager->IsButtonPressed(SDL_CONTROLLER_BUTTON_A, -1));
    // Raw names are matched without regard to case: the key map spells this one DV_PAD_A.
    EXPECT_EQ(manager->IsInputPressed("dv_pad_a", pad), std::optional<bool>(true));
    // With the button still down, the second frame drops the action but keeps the state.
    Frame();
    EXPECT_FALSE(Mapped(pad).HasAction("ACTION_Jump"));
    EXPECT_TRUE(Mapped(pad).HasState("STATE_Held"));
    EXPECT_TRUE(manager->IsButtonHeld(SDL_CONTROLLER_BUTTON_A, pad));
    EXPECT_FALSE(manager->IsButtonPressed(SDL_CONTROLLER_BUTTON_A, pad));
    controller.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    Frame();
    EXPECT_FALSE(Mapped(pad).HasState("STATE_Held"));
    EXPECT_TRUE(manager->IsButtonReleased(SDL_CONTROLLER_BUTTON_A, pad));
    EXPECT_TRUE(Mapped(keyboard).states.empty()) << "another device's record is untouched";

    // One stick position with what it must produce: the axis value, whether the right action fires
    // in that frame, whether the right state holds, and the converted range.
    struct Stick
    {
        Sint16 value;
        float axis;
        bool right, held;
        std::optional<float> range;
    };
    // The rows run in order, each starting from the last one's state. The axis values fit (value +
    // 1) / 32768 with results up to 0.5 read as 0: 16383 gives exactly 0.5 and so 0, 16384 gives
    // 0.5000305. At 32767 the stick was already right, so the state holds but the action does not
    // fire again. The range ignores that threshold and has its own dead zone.
    const Stick steps[] = {
        {16383, 0.0f, false, false, 0.49999237f},   {16384, 0.5000305f, true, true, 0.50002289f},
        {32767, 1.0f, false, true, 1.0f},           {7000, 0.0f, false, false, 0.0f},
        {-32768, -0.9999695f, false, false, -1.0f},
    };
    for (const Stick& step : steps)
    {
        SCOPED_TRACE(step.value);
        controller.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, step.value);
        Frame();
        EXPECT_FLOAT_EQ(manager->GetAxisValue(SDL_CONTROLLER_AXIS_LEFTX, pad, false), step.axis);
        EXPECT_EQ(Mapped(pad).HasAction("ACTION_Right"), step.right);
        EXPECT_EQ(Mapped(pad).HasState("STATE_Right"), step.held);
        EXPECT_FLOAT_EQ(*Mapped(pad).GetRange("RANGE_MoveX"), *step.range);
    }

    controller.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16383);
    Frame();
    Frame();
    EXPECT_EQ(manager->GetAxisValue(SDL_CONTROLLER_AXIS_TRIGGERLEFT, pad, false), 0.0f) << "a half trigger rests";
    // About 0.92 of full travel, past both the resting half and the 0.8 that held needs.
    controller.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
    Frame();
    EXPECT_EQ(manager->IsInputPressed("DV_LT", pad), std::optional<bool>(true));
    EXPECT_EQ(manager->IsInputHeld("DV_LT", pad), std::optional<bool>(true));
    // With true as the last argument this frame's pull does not show; the result is the 0 the
    // trigger rested at before.
    EXPECT_EQ(manager->GetAxisValue(SDL_CONTROLLER_AXIS_TRIGGERLEFT, pad, true), 0.0f);
    // About 0.61: too little for held, and not a new press either, since the pull began a frame
    // earlier.
    controller.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000);
    Frame();
    EXPECT_EQ(manager->IsInputHeld("DV_LT", pad), std::optional<bool>(false)) << "held needs 0.8";
    EXPECT_EQ(manager->IsInputPressed("DV_LT", pad), std::optional<bool>(false));
    controller.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    Frame();
    EXPECT_EQ(manager->IsInputReleased("DV_LT", pad), std::optional<bool>(true));
}

TEST_F(InputManagerTest, QueriesByRawInputName)
{
    int32_t pad = Connect();
    pads.back()->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    source->keys[SDL_SCANCODE_A] = 1;
    Frame();
    EXPECT_EQ(manager->IsInputPressed("DV_A", keyboard), std::optional<bool>(true));
    // With -1 only the lowest id is examined (the keyboard, unless the process's
    // device cursor has wrapped round). There a key test reads the raw input's
    // code as a scancode and a pad test as a button number.
    const bool keyboardFirst = keyboard < pad;
    // SDL_SCANCODE_A is 4, which as a pad button number is Back. That button is up, so the value
    // is 0 when the pad has the lowest id.
    EXPECT_EQ(manager->GetInputValue("dv_a", -1), std::optional<float>(keyboardFirst ? 1.0f : 0.0f));
    EXPECT_EQ(manager->IsInputPressed("DV_PAD_A", -1), std::optional<bool>(!keyboardFirst));
    EXPECT_EQ(manager->IsInputHeld("DV_PAD_A", pad), std::optional<bool>(true));
    EXPECT_EQ(manager->GetInputValue("DV_PAD_A", pad), std::optional<float>(1.0f));
    // An empty optional means the question cannot be answered: an unknown name, an unused id, or
    // an input the device does not have. A known input that is merely up gives false.
    EXPECT_FALSE(manager->IsInputPressed("DV_NOWHERE", pad).has_value());
    EXPECT_FALSE(manager->IsInputPressed("DV_A", Slot(2)).has_value()) << "an id not in use";
    EXPECT_FALSE(manager->IsInputHeld("DV_LX", keyboard).has_value()) << "an axis on the keyboard";

    testing::internal::CaptureStdout();
    // Asking for an unused id answers false and prints a line, whereas the keyboard's id below
    // simply gives false or 0. None of them throws.
    EXPECT_FALSE(manager->IsButtonPressed(SDL_CONTROLLER_BUTTON_A, Slot(2)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\t\t IsKeyHeld() for Game Controller not viable ID\n");
    EXPECT_FALSE(manager->IsButtonHeld(SDL_CONTROLLER_BUTTON_A, keyboard));
    EXPECT_EQ(manager->GetAxisValue(SDL_CONTROLLER_AXIS_LEFTX, keyboard, false), 0.0f);
}

TEST_F(InputManagerTest, DevicesPresentBeforeTheFirstRefreshAreNotAnnounced)
{
    auto fake = std::make_unique<FakeInputStateSource>();
    std::vector<int32_t> seen;
    auto handle = Input::InputManager::OnDeviceConnected.Subscribe([&](void*, int32_t id) { seen.push_back(id); });
    {
        // The inner scope destroys the second manager before the handler is removed, so an
        // announcement made during destruction would be caught too.
        Input::WindowsInputManager fresh(std::move(fake), Input::InputFiles{kKeyMap, {}});
        fresh.BeginFrame();
        fresh.Update();
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        // An event that is not consumed, like the unmapped button that flushes device events in
        // WhatIsConsumed, so a pending announcement of the keyboard would have a chance to go out.
        fresh.HandleEvent(motion);
    }
    Input::InputManager::OnDeviceConnected.Unsubscribe(handle);
    EXPECT_TRUE(seen.empty());
    // Registers the fixture's manager again after the second one was built and destroyed.
    Input::InputManager::Set(manager.get());
}

TEST_F(InputManagerTest, ShutdownReleasesEverySlotQuietly)
{
    int32_t pad = Connect();
    // TearDown still runs a frame on this manager, so a frame after Shutdown has to work.
    manager->Shutdown();
    // A freed slot gives null here, where GetDevice would throw.
    EXPECT_EQ(manager->GetController(pad), nullptr);
    EXPECT_EQ(SDL_JoystickFromInstanceID(pads.back()->InstanceId()), nullptr) << "the pad is closed";
    EXPECT_EQ(disconnected.size(), 0u);
}

// Runs the same fixture with a fake that reports haptic pads.
class HapticTest : public InputManagerTest
{
  protected:
    void Configure(FakeInputStateSource& fake) override { fake.haptic = true; }
};

TEST_F(HapticTest, RumbleThatInitialisesKeepsItsHapticDevice)
{
    testing::internal::CaptureStdout();
    int32_t pad = Connect();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Joypad is haptic\nHaptic Effects: 3\nHaptic Query: 1a\n");
    // The manager must keep the very device the source handed out, not another handle.
    EXPECT_EQ(manager->GetHaptic(pad), source->Device());
    pads.back()->Detach();
    Frame();
    EXPECT_EQ(source->closedHaptics, 1) << "closed with its device";
}

TEST_F(HapticTest, RumbleThatFailsOrIsMissingClosesTheHapticDevice)
{
    source->rumbleInitResult = -1;
    testing::internal::CaptureStdout();
    int32_t pad = Connect();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Joypad is haptic\nHaptic Effects: 3\nHaptic Query: 1a\nHaptic Rumble Init: rumble motor busy\n");
    EXPECT_EQ(manager->GetHaptic(pad), nullptr);
    EXPECT_EQ(source->closedHaptics, 1);

    // The fake is asked again for each pad that connects, so this affects only the second one.
    // closedHaptics adds up over the test, hence 2 below.
    source->rumbleSupported = false;
    int32_t second = Connect();
    EXPECT_EQ(manager->GetHaptic(second), nullptr);
    EXPECT_EQ(source->closedHaptics, 2);
    EXPECT_EQ(manager->GetDeviceType(second), Input::DeviceType::Controller) << "the pad works without rumble";
}

TEST_F(InputManagerTest, APadWithoutHapticsPrintsNothing)
{
    testing::internal::CaptureStdout();
    int32_t pad = Connect();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(manager->GetHaptic(pad), nullptr);
}

// Per-scene bindings

namespace
{
// Stands in for a scene. HandleInput is what a listener calls by default; OnCheatInput is passed
// to the listener as a custom handler.
struct Owner
{
    std::vector<Input::MappedInput> records;
    std::vector<int32_t> cheatDevices;

    void HandleInput(const Input::MappedInput& input) { records.push_back(input); }

    static void OnCheatInput(void* listener, int32_t deviceId, Input::MappedInput input)
    {
        // A static handler has no owner of its own, so it gets it back from the listener pointer
        // that comes with the call.
        Owner* owner = SceneInputListener<Owner>::OwnerOf(listener);
        if (input.HasAction("ACTION_Jump"))
            owner->cheatDevices.push_back(deviceId);
    }
};

// Counts by pointer, since the same context can be on a stack more than once.
size_t Count(const std::vector<Input::InputContext*>& stack, const Input::InputContext* context)
{
    return static_cast<size_t>(std::count(stack.begin(), stack.end(), context));
}
} // namespace

class SceneInputListenerTest : public InputManagerTest
{
  protected:
    const std::vector<Input::InputContext*>& Stack(int32_t id) { return manager->GetDevice(id)->GetContextStack(); }
    size_t PlayCount(int32_t id) { return Count(Stack(id), Play()); }
    const Input::InputContext* Play() const { return playContext; }
    void SetUp() override
    {
        InputManagerTest::SetUp();
        Input::InputMapper* mapper = manager->GetDevice(keyboard);
        mapper->PushContext("Play");
        // Pushing and popping is how the test gets at the context object. Comparing pointers later
        // works because each push of "Play", on whichever device, puts this same object on the
        // stack.
        playContext = mapper->GetContextStack().back();
        mapper->PopContext();
    }
    SDL_Event Jump() { return KeyEvent(true, SDL_SCANCODE_A); }

    const Input::InputContext* playContext = nullptr;
    Owner owner;
};

TEST_F(SceneInputListenerTest, BindsEveryDeviceUntilDestroyed)
{
    int32_t pad = Connect();
    auto listener = std::make_unique<SceneInputListener<Owner>>(&owner, "Play");
    EXPECT_EQ(Stack(keyboard).back(), Play());
    EXPECT_EQ(Stack(pad).back(), Play());
    EXPECT_EQ(Stack(pad).size(), 2u) << "above the built-in context";

    Frame({Jump()});
    ASSERT_EQ(owner.records.size(), 2u) << "one record per device per frame";
    // The pad's id can be below the keyboard's when the cursor has wrapped round, so the order of
    // the two records is worked out.
    const size_t keyboardRecord = keyboard < pad ? 0 : 1; // records come in ascending device id
    EXPECT_TRUE(owner.records[keyboardRecord].HasAction("ACTION_Jump"));
    EXPECT_FALSE(owner.records[1 - keyboardRecord].HasAction("ACTION_Jump"));

    pads.back()->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    // Makes sure the state is set first; otherwise the check after the reset would prove nothing.
    ASSERT_TRUE(Mapped(pad).HasState("STATE_Held"));
    listener.reset();
    EXPECT_EQ(PlayCount(keyboard), 0u);
    EXPECT_EQ(PlayCount(pad), 0u);
    EXPECT_FALSE(Mapped(pad).HasState("STATE_Held")) << "removing the context clears the device's record";
    owner.records.clear();
    Frame({Jump()});
    EXPECT_TRUE(owner.records.empty());
}

TEST_F(SceneInputListenerTest, TwoListenersOfOneContextStackIt)
{
    // Declared before the listeners, so it is destroyed after them and they do not outlive their
    // owner.
    Owner upper;
    auto lower = std::make_unique<SceneInputListener<Owner>>(&owner, "Play");
    auto top = std::make_unique<SceneInputListener<Owner>>(&upper, "Play");
    EXPECT_EQ(PlayCount(keyboard), 2u);
    Frame({Jump()});
    EXPECT_EQ(owner.records.size(), 1u);
    EXPECT_EQ(upper.records.size(), 1u);
    top.reset();
    EXPECT_EQ(PlayCount(keyboard), 1u) << "one occurrence goes";
    // The remaining listener gets its second record while the destroyed one's owner stays at 1.
    Frame();
    EXPECT_EQ(owner.records.size(), 2u);
    EXPECT_EQ(upper.records.size(), 1u);
}

TEST_F(SceneInputListenerTest, FollowsDevicesThatComeAndGo)
{
    SceneInputListener<Owner> listener(&owner, "Play", &Owner::OnCheatInput);
    int32_t pad = Connect();
    EXPECT_EQ(PlayCount(pad), 1u) << "bound when its connection is announced";
    pads.back()->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_EQ(owner.cheatDevices, std::vector<int32_t>{pad}) << "the custom handler sees the device id";

    pads.back()->Detach();
    Frame();
    EXPECT_EQ(disconnected, std::vector<int32_t>{pad});
    int32_t again = Connect();
    // Holds because the cursor still stands on the freed slot. Fatal, since the checks below use
    // the old id.
    ASSERT_EQ(again, pad) << "the freed id is handed out again";
    EXPECT_EQ(PlayCount(pad), 1u);
    owner.cheatDevices.clear();
    pads.back()->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    // A handler subscribed twice would have recorded the id twice.
    EXPECT_EQ(owner.cheatDevices, std::vector<int32_t>{pad}) << "bound again, once";
}

TEST_F(SceneInputListenerTest, ADeviceNotYetAnnouncedIsLeftAlone)
{
    auto listener = std::make_unique<SceneInputListener<Owner>>(&owner, "Play");
    pads.push_back(std::make_unique<VirtualController>());
    // Gives the pad a slot without announcing it. The listener was built earlier, so at this point
    // it has not bound this pad.
    pads.back()->TakeArrival([&](SDL_Event& added) { manager->HandleEvent(added); });
    int32_t pad = manager->FindControllerSlot(pads.back()->InstanceId());
    int other = 0;
    manager->GetDevice(pad)->GetMappedInputEvent().Subscribe([&](void*, int32_t, const Input::MappedInput&)
                                                             { ++other; });

    // Cleaning up must skip the unbound pad: popping blindly would take its built-in context.
    listener.reset();
    EXPECT_EQ(Stack(pad).size(), 1u) << "the stack keeps its built-in context";
    EXPECT_EQ(PlayCount(keyboard), 0u);
    Frame();
    EXPECT_EQ(other, 1) << "the device's other handlers stay";
    EXPECT_EQ(PlayCount(pad), 0u) << "a destroyed listener binds nothing at the announcement";
}

TEST_F(SceneInputListenerTest, ADeviceBoundAtConstructionIsNotBoundAgainAtItsAnnouncement)
{
    pads.push_back(std::make_unique<VirtualController>());
    pads.back()->TakeArrival([&](SDL_Event& added) { manager->HandleEvent(added); });
    int32_t pad = manager->FindControllerSlot(pads.back()->InstanceId());
    // Built after the pad has its slot but before its announcement, so the listener meets the pad
    // twice, here and in the next frame.
    auto listener = std::make_unique<SceneInputListener<Owner>>(&owner, "Play");
    Frame();
    EXPECT_EQ(connected, std::vector<int32_t>{pad});
    EXPECT_EQ(PlayCount(pad), 1u);
    // Keyboard and pad give one record each; a second binding of the pad would make it three.
    EXPECT_EQ(owner.records.size(), 2u) << "one handler per device";
    listener.reset();
    EXPECT_EQ(PlayCount(pad), 0u) << "nothing of the listener is left behind";
}

TEST_F(SceneInputListenerTest, AnUnknownContextFailsTheConstructionAndLeavesNothing)
{
    int32_t pad = Connect();
    // A constructor that throws gets no destructor call, so it must undo its own subscriptions and
    // pushes. The frame below would reveal a handler left behind.
    EXPECT_EQ(RuntimeErrorOf([&] { SceneInputListener<Owner> listener(&owner, "NoSuchContext"); }),
              "Invalid input context pushed");
    EXPECT_EQ(Stack(keyboard).size(), 1u);
    EXPECT_EQ(Stack(pad).size(), 1u);
    Frame();
    EXPECT_TRUE(owner.records.empty());
}
