// A fighter's eight actions read from a device of the real input manager
// under the shipped "ArenaContext": keys through HandleEvent, pads as SDL
// virtual controllers.

#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Source/Input/InputFileReader.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Game/Players/PlayerInput.h"
#include "Support/SourceAssets.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// gtest takes ownership of both environments and sets them up in the order they are registered, so
// the assets come before SDL. The constants exist only to run the registration during static
// initialisation, before any test starts.
testing::Environment* const kAssets = testing::AddGlobalTestEnvironment(new TestSupport::SourceAssetsEnvironment);
testing::Environment* const kSdl = testing::AddGlobalTestEnvironment(new SdlControllerEnvironment);

// Everything but the type, the state and the scancode stays zero. Frame copies the scancode into
// the fake's key table, so it has to lie within that table.
SDL_Event KeyEvent(bool down, SDL_Scancode scancode)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
}

using Actions = std::array<PlayerActionInput, kPlayerActionCount>;

// Each test moves time with Frame and then looks with Read. What Read returns belongs to the last
// Frame, so a pressed or released edge has to be read before the next one.
class PlayerInputTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The raw pointer is taken before the move, because the manager owns the fake afterwards.
        // It stays valid only as long as that manager lives.
        auto fake = std::make_unique<FakeInputStateSource>();
        source = fake.get();
        manager = std::make_unique<Input::WindowsInputManager>(std::move(fake));
        keyboard = manager->GetKeyboardDeviceId();
        Frame();
        manager->GetDevice(keyboard)->PushContext("ArenaContext");
    }
    void TearDown() override
    {
        // The pads go first and one more frame runs, so the manager still polls SDL after they are
        // gone and before it is destroyed itself.
        pads.clear();
        Frame();
        manager.reset();
    }

    // One engine frame: the key events (the fake's key state follows them),
    // then SDL's queue, then the refresh.
    void Frame(std::vector<SDL_Event> events = {})
    {
        manager->BeginFrame();
        for (SDL_Event& event : events)
        {
            // The last event for a key decides its state. A down and an up in one call leave 0,
            // while HandleEvent has still seen both, which is how a key can have two edges and not
            // be held.
            source->keys[event.key.keysym.scancode] = event.type == SDL_KEYDOWN ? 1 : 0;
            manager->HandleEvent(event);
        }
        manager->PollEvents();
        manager->Update();
    }

    // Takes the manager's device id, for the keyboard or a pad. The device has to exist at that
    // moment, so an unplugged pad is checked with FindDevice instead.
    Actions Read(int32_t device)
    {
        Actions actions{};
        ReadPlayerActions(manager->GetDevice(device)->GetMappedInput(), actions);
        return actions;
    }

    // Not owned: it points into the current manager and has to be set again whenever a test
    // replaces the manager.
    FakeInputStateSource* source = nullptr;
    std::unique_ptr<Input::WindowsInputManager> manager;
    int32_t keyboard = -1;
    std::vector<std::unique_ptr<VirtualController>> pads;
};

TEST_F(PlayerInputTest, EveryActionReadsItsHeldPressedAndReleasedNames)
{
    struct Key
    {
        PlayerAction action;
        SDL_Scancode key;
    };
    // With gravity flipped, jumping is down and crouching up.
    const std::vector<Key> keys = {
        {PlayerAction::Jump, SDL_SCANCODE_W},      {PlayerAction::MoveLeft, SDL_SCANCODE_A},
        {PlayerAction::MoveRight, SDL_SCANCODE_D}, {PlayerAction::Crouch, SDL_SCANCODE_S},
        {PlayerAction::Attack, SDL_SCANCODE_J},    {PlayerAction::ThrowSword, SDL_SCANCODE_K},
        {PlayerAction::JumpInv, SDL_SCANCODE_S},   {PlayerAction::CrouchInv, SDL_SCANCODE_W},
    };
    // Each row runs press, hold, release and rest, one frame apiece. The values are held, pressed
    // and released in that order. Ending at rest matters because W and S each appear in two rows.
    for (const Key& key : keys)
    {
        SCOPED_TRACE(std::string(kPlayerActionNames[static_cast<size_t>(key.action)]));
        const size_t i = static_cast<size_t>(key.action);
        Frame({KeyEvent(true, key.key)});
        EXPECT_EQ(Read(keyboard)[i], (PlayerActionInput{true, true, false}));
        Frame();
        EXPECT_EQ(Read(keyboard)[i], (PlayerActionInput{true, false, false}));
        Frame({KeyEvent(false, key.key)});
        EXPECT_EQ(Read(keyboard)[i], (PlayerActionInput{false, false, true}));
        Frame();
        EXPECT_EQ(Read(keyboard)[i], PlayerActionInput{});
    }
    // One key reaches only its own actions.
    Frame({KeyEvent(true, SDL_SCANCODE_J)});
    // J suits this check because it drives one action. W would set both Jump and CrouchInv, and
    // the comparison below allows a single held action.
    const Actions attack = Read(keyboard);
    for (size_t i = 0; i < kPlayerActionCount; ++i)
        EXPECT_EQ(attack[i].held, i == static_cast<size_t>(PlayerAction::Attack)) << kPlayerActionNames[i];
}

TEST_F(PlayerInputTest, APressAndReleaseInOneFrameSetBothEdgesButNotHeld)
{
    Frame({KeyEvent(true, SDL_SCANCODE_J), KeyEvent(false, SDL_SCANCODE_J)});
    EXPECT_EQ(Read(keyboard)[static_cast<size_t>(PlayerAction::Attack)], (PlayerActionInput{false, true, true}));
}

TEST_F(PlayerInputTest, AContextLackingABindingReadsFalseForItAlone)
{
    // The arena's jump and attack bindings only: the other names are unmapped.
    auto fake = std::make_unique<FakeInputStateSource>();
    // The fixture's fake dies with its manager in the assignment below, so the pointer moves to
    // the new fake before Frame writes through it again.
    source = fake.get();
    const std::string keyMap =
        TestSupport::ReadText(TestSupport::SourceDir() / "Assets/InputPlatformMapper/SDLMapper.txt");
    // One key feeds three names, so a single press shows which are bound: Attack gets held and
    // pressed, Jump gets pressed alone, and neither has a released name.
    const char* context = "STATE_AttackHeld = Raw_Scancode_J\n"
                          "ACTION_AttackPressed = Raw_Scancode_J\n"
                          "ACTION_JumpPressed = Raw_Scancode_J\n"
                          "END\nEND\nEND\n";
    manager = std::make_unique<Input::WindowsInputManager>(std::move(fake),
                                                           Input::InputFiles{keyMap, {{"Partial", context}}});
    keyboard = manager->GetKeyboardDeviceId();
    Frame();
    manager->GetDevice(keyboard)->PushContext("Partial");
    Frame({KeyEvent(true, SDL_SCANCODE_J)});
    const Actions actions = Read(keyboard);
    EXPECT_EQ(actions[static_cast<size_t>(PlayerAction::Attack)], (PlayerActionInput{true, true, false}));
    EXPECT_EQ(actions[static_cast<size_t>(PlayerAction::Jump)], (PlayerActionInput{false, true, false}))
        << "no held state is bound for the jump";
    // The key does go up in this frame, yet Attack reads all false, because the missing released
    // binding gives false and not an error.
    Frame({KeyEvent(false, SDL_SCANCODE_J)});
    EXPECT_EQ(Read(keyboard)[static_cast<size_t>(PlayerAction::Attack)], (PlayerActionInput{false, false, false}))
        << "no released action is bound";
}

TEST_F(PlayerInputTest, APadDrivesTheSameNamesAndFreezesWhenUnplugged)
{
    pads.push_back(std::make_unique<VirtualController>());
    Frame();
    // The manager's slot id differs from SDL's instance id. Read and GetDevice take the slot id,
    // which can be looked up only after the frame above has let the manager take up the pad.
    const int32_t pad = manager->FindControllerSlot(pads.back()->InstanceId());
    ASSERT_NE(manager->FindDevice(pad), nullptr);
    // Contexts belong to a device. The one pushed in SetUp serves the keyboard alone, so the pad
    // needs its own.
    manager->GetDevice(pad)->PushContext("ArenaContext");

    pads.back()->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    // 32767 is the end of SDL's signed 16-bit axis range, here fully to the right. MoveRight is
    // therefore held and MoveLeft is not.
    pads.back()->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    Actions actions = Read(pad);
    EXPECT_EQ(actions[static_cast<size_t>(PlayerAction::Jump)], (PlayerActionInput{true, true, false}));
    EXPECT_TRUE(actions[static_cast<size_t>(PlayerAction::MoveRight)].held);
    EXPECT_FALSE(actions[static_cast<size_t>(PlayerAction::MoveLeft)].held);
    EXPECT_TRUE(Read(keyboard)[static_cast<size_t>(PlayerAction::Jump)] == PlayerActionInput{})
        << "the keyboard's record is its own";

    // Unplugged: the manager has no device of that id any more, so a player
    // reading it keeps what it read last.
    pads.back()->Detach();
    // The manager learns of the detachment from SDL's queue, so the device is gone only after a
    // frame has polled it.
    Frame();
    EXPECT_EQ(manager->FindDevice(pad), nullptr);
}
} // namespace
