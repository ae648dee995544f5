// The game's own input files: the platform key map and the five contexts, read
// through the asset registry exactly as the game reads them.

#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/RegistryFile.h"
#include "Engine/Source/Input/InputFileReader.h"
#include "Engine/Source/Input/SceneInputListener.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Support/SourceAssets.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
// Registered during static initialisation, so the environment is set up before the first suite
// runs. GoogleTest takes ownership of it, so nothing here may delete it.
testing::Environment* const kAssets = testing::AddGlobalTestEnvironment(new TestSupport::SourceAssetsEnvironment);

// Selects which of a context's three mapping tables is searched for a name.
enum class Kind
{
    Action,
    State,
    Range
};

// One name the game looks up in a context, with the kinds of player that must be able to produce
// it. A false flag means the mapping is not required; it does not forbid one.
struct Asked
{
    std::string name;
    Kind kind;
    bool keyboard; // a keyboard player can produce it
    bool pad;      // a controller player can produce it
};

std::vector<Asked> Both(Kind kind, std::initializer_list<const char*> names)
{
    std::vector<Asked> asked;
    for (const char* name : names)
        asked.push_back({name, kind, true, true});
    return asked;
}

// `keyboard` picks the single device: true makes keyboard-only entries and false makes
// controller-only ones. Only(Kind::Range, false, ...) therefore demands a controller mapping and
// puts up with a missing keyboard one.
std::vector<Asked> Only(Kind kind, bool keyboard, std::initializer_list<std::string> names)
{
    std::vector<Asked> asked;
    for (const std::string& name : names)
        asked.push_back({name, kind, keyboard, !keyboard});
    return asked;
}

// Appends the lists in argument order, so lists made by Both and Only can be mixed in one
// context's entry.
template <typename... Lists> std::vector<Asked> Join(Lists... lists)
{
    std::vector<Asked> all;
    (all.insert(all.end(), lists.begin(), lists.end()), ...);
    return all;
}

// What the scenes, players, game modes and widgets ask of each context.
std::vector<std::pair<std::string, std::vector<Asked>>> AskedPerContext()
{
    // Comes to 38 names: eight moves with three names each, the pause action and 13 keyboard-only
    // keys.
    std::vector<Asked> arena;
    for (const char* move : {"Jump", "MoveLeft", "MoveRight", "Crouch", "Attack", "ThrowSword", "JumpInv", "CrouchInv"})
    {
        // "Jump" becomes STATE_JumpHeld, ACTION_JumpPressed and ACTION_JumpReleased, so a move
        // added to the loop's list needs all three in the context file, for both devices.
        arena.push_back({std::string("STATE_") + move + "Held", Kind::State, true, true});
        arena.push_back({std::string("ACTION_") + move + "Pressed", Kind::Action, true, true});
        arena.push_back({std::string("ACTION_") + move + "Released", Kind::Action, true, true});
    }
    arena.push_back({"ACTION_Pause", Kind::Action, true, true});
    for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "D", "M", "O"})
        arena.push_back({std::string("ACTION_Key_") + key, Kind::Action, true, false});

    // The characters that can be typed into a file name: 26 letters, 10 digits and the hyphen, 37
    // actions in all. They are keyboard-only, so no controller mapping is demanded for them.
    std::vector<Asked> typing;
    for (char c = 'A'; c <= 'Z'; ++c)
        typing.push_back({std::string("ACTION_") + c, Kind::Action, true, false});
    for (char c = '0'; c <= '9'; ++c)
        typing.push_back({std::string("ACTION_") + c, Kind::Action, true, false});
    typing.push_back({"ACTION_-", Kind::Action, true, false});

    return {
        {"UIContext", Join(Both(Kind::Action, {"ACTION_Up", "ACTION_Down", "ACTION_Left", "ACTION_Right",
                                               "ACTION_Accept", "ACTION_Back", "ACTION_Start"}),
                           Both(Kind::State, {"STATE_Back"}), Both(Kind::Range, {"RANGE_MoveX", "RANGE_MoveY"}))},
        {"ArenaContext", arena},
        {"LevelEditorContext",
         Join(Both(Kind::Action, {"ACTION_Up", "ACTION_Down", "ACTION_Left", "ACTION_Right", "ACTION_Accept",
                                  "ACTION_Accept_Up", "ACTION_Back", "ACTION_Remove"}),
              Only(Kind::Action, false,
                   {"ACTION_Up_Stick", "ACTION_Down_Stick", "ACTION_Left_Stick", "ACTION_Right_Stick"}),
              Both(Kind::State, {"STATE_Accept"}),
              Only(Kind::Range, false, {"RANGE_LS_MoveX", "RANGE_LS_MoveY", "RANGE_MoveX", "RANGE_MoveY"}),
              Only(Kind::Range, true, {"RANGE_WASD_MoveX", "RANGE_WASD_MoveY"}))},
        {"LevelEditorSaveAsContext",
         Join(Both(Kind::Action, {"ACTION_Up", "ACTION_Down", "ACTION_Left", "ACTION_Right", "ACTION_Accept_SaveAs",
                                  "ACTION_BACK_SaveAs", "ACTION_Backspace"}),
              Only(Kind::Action, true, {"ACTION_Up_WASD", "ACTION_Down_WASD", "ACTION_Left_WASD", "ACTION_Right_WASD"}),
              typing)},
        {"PongSceneContext", Join(Both(Kind::Range, {"Range_MoveY"}), Both(Kind::Action, {"ACTION_Back"}))},
    };
}

// Every test shares one manager, which reads the game's files once for the suite. A test must
// therefore leave the context stack, the connected controllers and the asset registry as it found
// them, or the tests after it start from a different state.
class GameInputFilesTest : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // The capture brackets the constructor alone, so s_loadErrors holds just what reading the
        // game's files printed. The text is kept here and judged in a test, where a complaint
        // shows up as an ordinary failure.
        testing::internal::CaptureStderr();
        s_manager = new Input::WindowsInputManager(std::make_unique<FakeInputStateSource>());
        s_loadErrors = testing::internal::GetCapturedStderr();
    }
    static void TearDownTestSuite()
    {
        // A set-up that threw has already failed the suite with its reason.
        if (s_manager == nullptr)
            return;
        // The manager is shut down before it is deleted, and the pointer is cleared so that
        // nothing can reach the old object.
        s_manager->Shutdown();
        delete s_manager;
        s_manager = nullptr;
    }

    // Makes the shared manager the current one before each test, because a test may have built
    // another in between.
    void SetUp() override { Input::InputManager::Set(s_manager); }

    // Raw-input names the key map binds to keys (as opposed to pad buttons and axes).
    static std::set<std::string> KeyboardRawNames(InputPlatformMapper& keys)
    {
        // A set, because several scancodes may bind the same raw name. FindKey gives null for a
        // scancode without a binding, and such codes are skipped.
        std::set<std::string> names;
        for (int32_t scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
            if (const auto* list = keys.FindKey(scancode))
                for (const Input::RawInput& raw : *list)
                    names.insert(raw.name);
        return names;
    }

    static Input::WindowsInputManager* s_manager;
    static std::string s_loadErrors;
};

Input::WindowsInputManager* GameInputFilesTest::s_manager = nullptr;
std::string GameInputFilesTest::s_loadErrors;

// Stands in for a scene behind a SceneInputListener and keeps what it is handed. The tests clear
// `records` before running a frame, so afterwards it holds one record for each bound device.
struct Owner
{
    std::vector<Input::MappedInput> records;
    void HandleInput(const Input::MappedInput& input) { records.push_back(input); }
};
} // namespace

TEST_F(GameInputFilesTest, TheFilesLoadWithoutComplaint)
{
    // Compared with the empty string rather than searched for known messages, so any output at all
    // during loading fails the test.
    EXPECT_EQ(s_loadErrors, "");
    Input::InputMapper* keyboard = s_manager->GetDevice(s_manager->GetKeyboardDeviceId());
    for (const char* name : {"UIContext", "ArenaContext", "LevelEditorContext", "LevelEditorSaveAsContext",
                             "PongSceneContext", "debugContext"})
    {
        // PushContext throws for a name that was not loaded, so this shows that each context is
        // present. The pop after it keeps the contexts from piling up on the shared keyboard
        // device.
        EXPECT_NO_THROW(keyboard->PushContext(name)) << name;
        keyboard->PopContext();
    }
    EXPECT_NE(RawInputTable::Get().Find(Input::RawInput::Key("RAW_SCANCODE_F1")), nullptr)
        << "the arena asks for Raw_Scancode_F1";
}

TEST_F(GameInputFilesTest, EveryNameTheGameAsksForIsProducedByAMappingOfItsKind)
{
    // A separate mapper read from the same asset as the game's, used only to learn which raw names
    // belong to keys.
    InputPlatformMapper keys(AssetRegistry::GetAsset<AssetRegistry::Asset>("InputPlatformMapper:SDLMapper").lock());
    const std::set<std::string> keyboardRaws = KeyboardRawNames(keys);

    for (const auto& [contextName, asked] : AskedPerContext())
    {
        SCOPED_TRACE(contextName);
        Input::InputMapper* mapper = s_manager->GetDevice(s_manager->GetKeyboardDeviceId());
        mapper->PushContext(contextName);
        // The context is reached by pushing it and reading the top of the stack. The reference is
        // still used after the pop, so the context has to be owned by something other than the
        // stack.
        const Input::InputContext& context = *mapper->GetContextStack().back();
        mapper->PopContext();

        for (const Asked& name : asked)
        {
            SCOPED_TRACE(name.name);
            const Input::MappingTable& table = name.kind == Kind::Action  ? context.GetActionMappings()
                                               : name.kind == Kind::State ? context.GetStateMappings()
                                                                          : context.GetRangeMappings();
            // A raw name that no key binds counts as a controller mapping. One mapping sets one
            // flag, so a name wanted from both devices needs at least two mappings in its table.
            bool byKeyboard = false, byPad = false;
            for (const auto& [raw, mapped] : table)
            {
                for (const Input::MappedName& candidate : mapped)
                {
                    if (candidate != Input::MappedName(name.name))
                        continue;
                    // A mapping whose edge is neither up nor down does not count, so an action
                    // that has only such mappings is reported as missing.
                    if (name.kind == Kind::Action && candidate.Edge() == Input::ActionEdge::Unspecified)
                        continue;
                    (keyboardRaws.contains(raw.name) ? byKeyboard : byPad) = true;
                }
            }
            // Reads as "if wanted, then found": a device that was not asked for passes whether or
            // not it has a mapping.
            EXPECT_TRUE(!name.keyboard || byKeyboard) << "no keyboard mapping";
            EXPECT_TRUE(!name.pad || byPad) << "no controller mapping";
        }

        // Axis-driven actions and states watch a side; a direction of 0 would
        // fire at rest. Key-driven ranges need a conversion for their scale.
        for (const Input::MappingTable* table : {&context.GetActionMappings(), &context.GetStateMappings()})
        {
            for (const auto& [raw, mapped] : *table)
            {
                for (const Input::MappedName& name : mapped)
                {
                    // The direction sits in a different field for each kind, because an action's
                    // `value` already holds its edge. ACTION_X:UP:-20 on a stick gives value 0 and
                    // actionDirection -1, while STATE_X:-1 gives value -1.
                    int32_t direction = table == &context.GetActionMappings() ? name.actionDirection : name.value;
                    EXPECT_TRUE(raw.kind != Input::RawInputKind::Axis || direction != 0)
                        << name.name << " on " << raw.name;
                }
            }
        }
        for (const auto& [raw, mapped] : context.GetRangeMappings())
        {
            for (const Input::MappedName& range : mapped)
            {
                // An axis brings its own position, so only button-driven ranges need a value.
                // Without one, as in RANGE_X = CT_KEY, the value is 0 and pressing the key would
                // push the range nowhere.
                if (raw.kind != Input::RawInputKind::Button)
                    continue;
                EXPECT_NE(range.value, 0) << range.name << " on " << raw.name;
                // Fatal on purpose: the next line dereferences the converter, which is null when a
                // context file stops before its conversion section.
                ASSERT_NE(context.GetRangeConverter(), nullptr);
                EXPECT_NE(context.GetRangeConverter()->Find(range), nullptr) << range.name << " on " << raw.name;
            }
        }
    }
}

TEST_F(GameInputFilesTest, AVirtualControllerDrivesTheMenusFromConnectionToDisconnection)
{
    // One frame runs before the menu listens, so that events already waiting in the queue are
    // dealt with and do not turn up in its first records.
    s_manager->BeginFrame();
    s_manager->PollEvents();
    s_manager->Update();
    Owner menu;
    auto listener = std::make_unique<SceneInputListener<Owner>>(&menu, "UIContext");

    VirtualController pad;
    // Runs one game frame in the order begin, poll, update. Clearing first means `records`
    // afterwards describes this frame alone.
    auto frame = [&]
    {
        menu.records.clear();
        s_manager->BeginFrame();
        s_manager->PollEvents();
        s_manager->Update();
    };
    // The controller exists in SDL already, but the manager learns of it from a polled event. Its
    // slot can be looked up only after this frame.
    frame();
    const int32_t id = s_manager->FindControllerSlot(pad.InstanceId());
    ASSERT_EQ(menu.records.size(), 2u) << "the new pad is bound once its connection is announced";

    // Records come in ascending device id.
    const size_t padIndex = id > s_manager->GetKeyboardDeviceId() ? 1 : 0;
    // Fetches the record anew on each call, because every frame clears and refills the vector and
    // a kept reference would dangle.
    auto padRecord = [&]() -> const Input::MappedInput& { return menu.records[padIndex]; };
    // `actions` is the full list of actions expected from the controller in that frame. An empty
    // list means that nothing may fire, which is how the steps for holding and releasing show that
    // an action comes once per press.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<const char*> actions;
    };
    // The steps build on one another, since buttons and axes stay where a step leaves them. B is
    // never released and the stick stays fully up, and the checks after the loop depend on both. A
    // new step must put back whatever it moves.
    const Step steps[] = {
        {"A", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_A, true); }, {"ACTION_Accept"}},
        {"A held", [] {}, {}},
        {"A up", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_A, false); }, {}},
        {"d-pad down", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true); }, {"ACTION_Down"}},
        {"d-pad up", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false); }, {}},
        // Each SDL pump reports what changed since the one before, so pumping
        // inside a step puts two reports into one frame, in this order.
        {"d-pad down, then the resting stick's jitter in the same frame",
         [&]
         {
             // The press and a small stick movement both reach the vertical menu direction in one
             // frame. The stick's report at 2500 is well inside the dead zone and must not cancel
             // the press that came before it.
             pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
             SDL_PumpEvents();
             pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 2500);
         },
         {"ACTION_Down"}},
        {"d-pad up, stick at rest",
         [&]
         {
             pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
             pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
         },
         {}},
        {"stick flicked down and back within one frame",
         [&]
         {
             // At the end of the frame the stick is centred again, so a check of its final
             // position alone would miss the flick. The action must still be reported, and just
             // once.
             pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
             SDL_PumpEvents();
             pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
         },
         {"ACTION_Down"}},
        {"stick inside its dead zone", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -12000); }, {}},
        {"stick left", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -30000); }, {"ACTION_Left"}},
        {"stick held left", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768); }, {}},
        {"stick back", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0); }, {}},
        {"stick up", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768); }, {"ACTION_Up"}},
        {"B", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_B, true); }, {"ACTION_Back"}},
        {"Start", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_START, true); }, {"ACTION_Start"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        frame();
        ASSERT_EQ(menu.records.size(), 2u);
        // With two records, 1 - padIndex is the keyboard's: 0 when the controller is at 1, and 1
        // when it is at 0. The fatal size check above keeps both indexes valid.
        EXPECT_TRUE(menu.records[1 - padIndex].actions.empty()) << "the keyboard's record stays quiet";
        // The count catches actions that should not have fired; the loop below then checks that
        // the expected ones did.
        EXPECT_EQ(padRecord().actions.size(), step.actions.size());
        for (const char* action : step.actions)
            EXPECT_TRUE(padRecord().HasAction(action)) << action;
    }
    // B is still down from its step, so the state holds although ACTION_Back fired in an earlier
    // frame. The stick's -32768 is scaled to -1, and its centred X axis gives exactly 0.
    EXPECT_TRUE(padRecord().HasState("STATE_Back"));
    EXPECT_FLOAT_EQ(*padRecord().GetRange("RANGE_MoveY"), -1.0f);
    EXPECT_EQ(*padRecord().GetRange("RANGE_MoveX"), 0.0f);

    // Detaching takes effect in the manager only when the next frame polls the event, so the
    // device count is checked after that.
    pad.Detach();
    frame();
    EXPECT_EQ(menu.records.size(), 1u) << "only the keyboard is left";
    EXPECT_EQ(s_manager->FindDevice(id), nullptr);
    // Destroying the listener must take its context off the keyboard's stack, leaving the single
    // one from before. Otherwise the next test would begin with UIContext still active.
    listener.reset();
    EXPECT_EQ(s_manager->GetDevice(s_manager->GetKeyboardDeviceId())->GetContextStack().size(), 1u);
}

// The arena binds running left to the d-pad and to the stick's left side; the
// state stays held while either of them holds it, whatever the other does.
TEST_F(GameInputFilesTest, AStateSharedByTheDPadAndTheStickIsHeldWhileEitherHoldsIt)
{
    constexpr Sint16 kLeft = -17000;    // just past the dead zone
    constexpr Sint16 kResting = -15000; // just inside it
    // The two cases swap the roles of d-pad and stick, so that neither binding can be the only one
    // whose release is handled properly.
    struct Case
    {
        const char* what;
        std::function<void(VirtualController&, bool)> hold;   // the binding held throughout
        std::function<void(VirtualController&, bool)> jitter; // the one that comes and goes
    };
    auto dpad = [](VirtualController& pad, bool on) { pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, on); };
    // Off means -15000, not centred, so the stick moves just 2000 units between on and off. The
    // off position still arrives as a non-zero axis report, as from a real stick hovering at the
    // threshold.
    auto stick = [](VirtualController& pad, bool on) { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, on ? kLeft : kResting); };
    const Case cases[] = {{"d-pad held, stick jittering across its threshold", dpad, stick},
                          {"stick held, d-pad tapped", stick, dpad}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Owner arena;
        auto listener = std::make_unique<SceneInputListener<Owner>>(&arena, "ArenaContext");
        auto pad = std::make_unique<VirtualController>();
        auto frame = [&]
        {
            arena.records.clear();
            s_manager->BeginFrame();
            s_manager->PollEvents();
            s_manager->Update();
        };
        frame();
        const int32_t id = s_manager->FindControllerSlot(pad->InstanceId());
        const size_t padIndex = id > s_manager->GetKeyboardDeviceId() ? 1 : 0;
        // Checks the record count before indexing, so a controller that is not bound reads as not
        // held instead of reading past the end.
        auto held = [&] { return arena.records.size() == 2 && arena.records[padIndex].HasState("STATE_MoveLeftHeld"); };

        c.hold(*pad, true);
        frame();
        ASSERT_TRUE(held());
        // Repeated, because a hold counter that drifted by one on each report could still look
        // right after a single round.
        for (int i = 0; i < 4; ++i)
        {
            c.jitter(*pad, true);
            frame();
            EXPECT_TRUE(held()) << "other binding on, round " << i;
            c.jitter(*pad, false);
            frame();
            EXPECT_TRUE(held()) << "other binding off, round " << i;
        }
        // Both on, then the held one lets go first: the other still holds it.
        c.jitter(*pad, true);
        frame();
        c.hold(*pad, false);
        frame();
        EXPECT_TRUE(held()) << "released by the first binding while the second is on";
        c.jitter(*pad, false);
        frame();
        EXPECT_FALSE(held()) << "both bindings off";

        // The listener goes first, then the controller, and the last frame lets the manager notice
        // the removal. The next case needs this, because held() expects exactly two records, one
        // for the keyboard and one for its own controller.
        listener.reset();
        pad.reset();
        frame();
    }
}

// Each failure keeps the message's first words and adds the asset's name and why.
TEST_F(GameInputFilesTest, AFileThatCannotBeReadIsAnErrorNamingTheAssetAndWhy)
{
    TestSupport::TempDir dir;
    // `reason` is a fragment that must appear in the message. A null `asset` is the case of a name
    // that the registry does not know.
    struct Case
    {
        std::string what;
        std::shared_ptr<AssetRegistry::Asset> asset;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"missing", std::make_shared<AssetRegistry::Asset>("Assets/InputSystemData/InputContexts/NoSuchContext.ctx"),
         "No such file or directory"},
        {"no asset", nullptr, "the asset is not registered"},
    };
    for (const TestSupport::NotAFile& entry : TestSupport::MakeNotAFiles(dir.Path()))
        cases.push_back({entry.kind, std::make_shared<AssetRegistry::Asset>(entry.path), entry.reason});
    // One byte over the limit, and all of it '#', which starts a comment. The content would be
    // acceptable, so size is the only thing left to reject.
    TestSupport::WriteText(dir / "Huge.ctx", std::string(Input::kMaxInputFileBytes + 1, '#'));
    cases.push_back({"too large", std::make_shared<AssetRegistry::Asset>(dir / "Huge.ctx"), "larger than"});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both kinds of file are tried with each bad asset, so contexts and key maps must report
        // failures in the same form.
        const std::pair<std::string, std::function<void()>> loads[] = {
            {"Pack:Context", [&] { Input::InputContext context(c.asset, "Pack:Context"); }},
            {"Pack:Keys", [&] { InputPlatformMapper keys(c.asset, "Pack:Keys"); }},
        };
        for (const auto& [name, load] : loads)
        {
            try
            {
                load();
                // Reached only when nothing was thrown. An exception of another type is not caught
                // below and also fails the test.
                ADD_FAILURE() << "loaded a file that cannot be read";
            }
            catch (const std::runtime_error& error)
            {
                const std::string message = error.what();
                // rfind with position 0 can match only at the start, so a result of 0 means that
                // the message begins with these words and the asset's name.
                EXPECT_EQ(message.rfind("Input file read is null! \"" + name + "\"", 0), 0u) << message;
                EXPECT_NE(message.find(c.reason), std::string::npos) << message;
                // The null asset has no path to look for.
                if (c.asset)
                {
                    EXPECT_NE(message.find(c.asset->GetOSPath().string()), std::string::npos) << message;
                }
            }
        }
    }
}

TEST_F(GameInputFilesTest, AMissingOptionalFileIsLeftOutAndTheManagerStarts)
{
    std::shared_ptr<AssetRegistry::Package> contexts = *AssetRegistry::FindPackage("InputSystemData:InputContexts");
    std::shared_ptr<AssetRegistry::Package> keys = *AssetRegistry::FindPackage("InputPlatformMapper");
    // Kept so that the real key map can be put back: the registry is shared, and later tests read
    // from it.
    const std::shared_ptr<AssetRegistry::Asset> shippedKeys = keys->GetAssets().at("SDLMapper");
    contexts->GetAssets()["NotShipped"] =
        AssetRegistry::MakeAsset("Assets/InputSystemData/InputContexts/NotShipped.ctx?");
    // The trailing '?' marks an asset as optional. Here the key map itself is optional and absent,
    // along with one extra context, so both readers have to cope.
    keys->GetAssets()["SDLMapper"] = AssetRegistry::MakeAsset("Assets/InputPlatformMapper/NotShipped.txt?");

    std::unique_ptr<Input::WindowsInputManager> manager;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(manager = std::make_unique<Input::WindowsInputManager>(std::make_unique<FakeInputStateSource>()));
    const std::string errors = testing::internal::GetCapturedStderr();

    // The registry is restored before the fatal check below, so a failure there cannot leave the
    // changed entries for other tests.
    contexts->GetAssets().erase("NotShipped");
    keys->GetAssets()["SDLMapper"] = shippedKeys;
    ASSERT_TRUE(manager);
    Input::InputMapper* keyboard = manager->GetDevice(manager->GetKeyboardDeviceId());
    // Left out means not known by name: the manager starts, but asking for the missing context is
    // still an error.
    EXPECT_THROW(keyboard->PushContext("NotShipped"), std::runtime_error);
    EXPECT_NO_THROW(keyboard->PushContext("UIContext")) << "the contexts that are there still load";
    EXPECT_NE(errors.find("\"InputSystemData:InputContexts:NotShipped\""), std::string::npos) << errors;
    EXPECT_NE(errors.find("\"InputPlatformMapper:SDLMapper\""), std::string::npos) << errors;
    // The second manager is shut down and destroyed before the shared one becomes current again,
    // so the current manager never stays a destroyed one.
    manager->Shutdown();
    manager.reset();
    Input::InputManager::Set(s_manager);

    // Without the mark, the same absence stops the manager.
    contexts->GetAssets()["NotShipped"] =
        AssetRegistry::MakeAsset("Assets/InputSystemData/InputContexts/NotShipped.ctx");
    // The real key map is back by now, so the absent context is the only reason left for the
    // constructor to throw.
    EXPECT_THROW(Input::WindowsInputManager(std::make_unique<FakeInputStateSource>()), std::runtime_error);
    contexts->GetAssets().erase("NotShipped");
    Input::InputManager::Set(s_manager);
}
