// A three-entry menu driven end to end: SDL virtual controllers and keyboard
// events go through SDL's event queue, the input manager and the game's own
// key map and "UIContext" file, reach the menu through a SceneInputListener,
// and move the focus model's focus.

#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Source/Input/SceneInputListener.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/FocusFixture.h"
#include "Game/UI/UISelectableGroup.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>

namespace
{
// What a menu scene does with its input: the navigation actions onto its
// root context, looked up afresh, as callbacks may move components.
struct Menu
{
    X::Space* space = nullptr;
    X::Entity root;

    void HandleInput(const Input::MappedInput& input)
    {
        // Pairs of action name and member function. A record holding several of these actions runs
        // them in table order, not in the order they were pressed.
        static constexpr std::pair<const char*, bool (CUIContext::*)()> kSteps[] = {
            {"ACTION_Up", &CUIContext::NavigateUp},     {"ACTION_Down", &CUIContext::NavigateDown},
            {"ACTION_Left", &CUIContext::NavigateLeft}, {"ACTION_Right", &CUIContext::NavigateRight},
            {"ACTION_Accept", &CUIContext::Accept},     {"ACTION_Back", &CUIContext::Back},
        };
        for (const auto& [action, step] : kSteps)
            if (input.HasAction(action))
                (space->GetComponent<CUIContext>(root).*step)();
    }
};

// Builds a key event with only the type, state and scancode set. The rest stays zero, including
// the keycode, so these tests work by physical key position.
SDL_Event Key(bool down, SDL_Scancode scancode)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
}
} // namespace

// Builds the whole input chain and a vertical menu of Versus, Options and Quit, with Versus as the
// default. Tests act through Press and Plug, which run the frames they need, then read Focused or
// the log.
class MenuNavigationTest : public FocusFixture
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        window = SDL_CreateWindow("Korvane menu test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 360, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();

        const std::filesystem::path assets = TestSupport::SourceDir() / "Assets";
        const std::string keyMap = TestSupport::ReadText(assets / "InputPlatformMapper/SDLMapper.txt");
        const std::string uiContext = TestSupport::ReadText(assets / "InputSystemData/InputContexts/UIContext.ctx");
        // An unreadable or empty asset stops the test here instead of showing up later as a menu
        // that ignores its input.
        ASSERT_FALSE(keyMap.empty());
        ASSERT_FALSE(uiContext.empty());
        auto source = std::make_unique<FakeInputStateSource>();
        // The raw pointer is taken before the source is moved into the manager. The manager owns
        // it from then on, so keys must not be used after the manager is reset.
        keys = source.get();
        manager = std::make_unique<Input::WindowsInputManager>(std::move(source),
                                                               Input::InputFiles{keyMap, {{"UIContext", uiContext}}});
        Frame();

        root = Context("Context Root");
        UISelectableGroup group(space);
        int row = 0;
        for (const char* name : {"Versus", "Options", "Quit"})
        {
            X::Entity entry = Selectable(name, root, row == 0);
            // Rows go downwards in steps of 40: y is 200, 160 and 120. The increment sits in this
            // expression, so the default flag above still sees row 0 for the first entry.
            space.GetComponent<CTransform>(entry).SetPosition({320.0f, 200.0f - 40.0f * row++});
            space.AddComponent<CUICollider>(entry, space, entry, glm::vec2{60.0f, 10.0f});
            group.Add(entry);
        }
        // Vertical links with wrapping, which the tests rely on at both ends of the list.
        group.LinkNeighbours(false, false);
        entries = group.GetMembers();
        Ctx(root).Activate();
        // The listener is given the address of this member, so the menu is filled in first and has
        // to outlive the listener.
        menu = {&space, root};
        listener = std::make_unique<SceneInputListener<Menu>>(&menu, "UIContext");
        // Drops what activation logged, so that each test starts with an empty log.
        TakeLog();
    }

    // Also runs when an assertion ended SetUp early, hence the checks on manager and window. The
    // listener goes before the manager, and the pads go before one last frame so that the manager
    // can still process their removal. SDL is shut down last, once nothing uses it.
    void TearDown() override
    {
        listener.reset();
        pads.clear();
        if (manager)
            Frame();
        manager.reset();
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // One frame as the engine runs it; events pushed before it are polled in it.
    void Frame()
    {
        manager->BeginFrame();
        manager->PollEvents();
        manager->Update();
    }

    // Taps a key: one frame down, one frame up, so that the next tap is a new press. The key is
    // changed both in the fake state and as a queued event, keeping the two in agreement. A failed
    // assertion only leaves this helper, not the calling test.
    void Press(SDL_Scancode scancode)
    {
        for (bool down : {true, false})
        {
            keys->keys[scancode] = down;
            SDL_Event event = Key(down, scancode);
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            Frame();
        }
    }

    // Same tap for a pad button; the pad is set first and the frame then picks the change up.
    void Press(VirtualController& pad, SDL_GameControllerButton button)
    {
        for (bool down : {true, false})
        {
            pad.SetButton(button, down);
            Frame();
        }
    }

    // Adds a virtual pad and runs a frame so the manager knows it before it is used. The returned
    // reference survives later calls, because the vector holds pointers and growing it does not
    // move the pads.
    VirtualController& Plug()
    {
        pads.push_back(std::make_unique<VirtualController>());
        Frame();
        return *pads.back();
    }

    X::Entity Focused() { return Ctx(root).focused; }

    SDL_Window* window = nullptr;
    // Not owned; it points into the manager.
    FakeInputStateSource* keys = nullptr;
    std::unique_ptr<Input::WindowsInputManager> manager;
    std::vector<std::unique_ptr<VirtualController>> pads;
    X::Entity root;
    std::vector<X::Entity> entries;
    Menu menu;
    std::unique_ptr<SceneInputListener<Menu>> listener;
};

// Follows one focus through changing devices: the D-pad, the arrow key and S each move it down one
// entry, 0 to 1 to 2 and round to 0.
TEST_F(MenuNavigationTest, ControllersAndTheKeyboardMoveWrapAndAccept)
{
    ASSERT_EQ(Focused(), entries[0]) << "the default entry";
    VirtualController& first = Plug();

    Press(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused(), entries[1]);
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Focused(), entries[2]);
    Press(SDL_SCANCODE_S);
    EXPECT_EQ(Focused(), entries[0]) << "down from the last entry wraps to the first";
    EXPECT_EQ(TakeLog(), (Lines{"Versus deselected", "Options selected", "Options deselected", "Quit selected",
                                "Quit deselected", "Versus selected"}));

    // A flick of the stick is one step, however long it is held.
    first.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    // Two frames with the stick held: a step per frame would reach entry 2, but the check below
    // expects entry 1.
    Frame();
    Frame();
    first.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frame();
    EXPECT_EQ(Focused(), entries[1]);
    // From entry 1 the first press reaches 0 and the second wraps to 2.
    Press(SDL_SCANCODE_UP);
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(Focused(), entries[2]) << "up from the first entry wraps to the last";
    TakeLog();

    Press(SDL_SCANCODE_RETURN);
    Press(first, SDL_CONTROLLER_BUTTON_A);
    Press(first, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(TakeLog(), (Lines{"Quit accepted", "Quit accepted", "Quit back"}));

    // A second pad plugged in while the menu is up navigates too.
    VirtualController& second = Plug();
    EXPECT_EQ(manager->GetDeviceIds().size(), 3u);
    // The focus is on entry 2, so down wraps to 0; the two presses up then go to 2 and on to 1.
    Press(second, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused(), entries[0]);
    Press(second, SDL_CONTROLLER_BUTTON_DPAD_UP);
    Press(second, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(Focused(), entries[1]);
    Press(second, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(TakeLog(), (Lines{"Quit deselected", "Versus selected", "Versus deselected", "Quit selected",
                                "Quit deselected", "Options selected", "Options accepted"}));

    first.Detach();
    // Lets the manager process the removal before the other pad is used.
    Frame();
    Press(second, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused(), entries[2]) << "the second pad carries on once the first is gone";
}

// Adds a second listener on the same context beside the fixture's, so one key press can be checked
// both for the range it reports and for leaving the focus alone.
TEST_F(MenuNavigationTest, TheKeypadAndTheStickReportTheCursorRanges)
{
    Input::MappedInput seen;
    struct Recorder
    {
        Input::MappedInput* seen;
        void HandleInput(const Input::MappedInput& input)
        {
            // Keeps the latest record that has ranges; a record without them must not wipe the
            // values the checks read.
            if (!input.ranges.empty())
                *seen = input;
        }
    } recorder{&seen};
    // Holds a pointer to recorder, which is declared earlier and is therefore destroyed later.
    SceneInputListener<Recorder> ranges(&recorder, "UIContext");

    keys->keys[SDL_SCANCODE_KP_8] = 1;
    SDL_Event down = Key(true, SDL_SCANCODE_KP_8);
    SDL_PushEvent(&down);
    Frame();
    EXPECT_EQ(seen.GetRange("RANGE_MoveY"), std::optional<float>(-1.0f)) << "up is negative, as on the stick";
    EXPECT_TRUE(seen.actions.empty()) << "the keypad does not move the focus";
    SDL_Event up = Key(false, SDL_SCANCODE_KP_8);
    SDL_PushEvent(&up);
    Frame();
    // Release reports an explicit 0; an absent range would compare unequal as an empty optional.
    EXPECT_EQ(seen.GetRange("RANGE_MoveY"), std::optional<float>(0.0f));
    SDL_Event right = Key(true, SDL_SCANCODE_KP_6);
    SDL_PushEvent(&right);
    Frame();
    EXPECT_EQ(seen.GetRange("RANGE_MoveX"), std::optional<float>(1.0f));
    EXPECT_EQ(Focused(), entries[0]);
}
