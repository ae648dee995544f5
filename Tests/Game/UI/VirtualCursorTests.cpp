/*
 * Checks how a UI cursor turns mouse and stick input into position, focus, clicks and visibility.
 * Many tests set a state on the fake mouse, call Update with a time step, then read the position,
 * the alpha or the log of focus events, so the order of moves and updates matters. The stick table
 * feeds mapped input straight to UpdateDevice, while the device fixture sends virtual pads through
 * an input manager first. Positions are in a 640 by 360 space with y pointing up. The first Update
 * follows its own rule, so tests of later behaviour spend it before they begin.
 */
#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/FakeMouse.h"
#include "Game/UI/FocusFixture.h"
#include "Game/UI/UIVirtualCursor.h"

#include <cmath>

namespace
{
// The initialiser is there for its side effect: it registers the environment before main can run
// the tests. GoogleTest takes ownership of the object, so nothing here may delete it.
testing::Environment* const kSdl = testing::AddGlobalTestEnvironment(new SdlControllerEnvironment);

// An axis without a value gets no entry at all, which is a different input from an entry of 0; the
// movement table uses both.
Input::MappedInput Stick(std::optional<float> x, std::optional<float> y)
{
    Input::MappedInput input;
    if (x)
        input.ranges[Input::MappedName("RANGE_MoveX")] = *x;
    if (y)
        input.ranges[Input::MappedName("RANGE_MoveY")] = *y;
    return input;
}
} // namespace

// A menu of buttons with hit boxes, and a cursor over it. No input manager
// is set unless a test makes one, so Update reads the mouse alone.
class VirtualCursorTest : public FocusFixture
{
  protected:
    void SetUp() override
    {
        // The manager is process-wide, so one left set by another test would still be seen here.
        Input::InputManager::Set(nullptr);
        root = Context("R");
        // The cursor is handed ownership of the fake, so the raw pointer has to be taken before
        // the move and must not be used once the cursor is gone.
        auto fake = std::make_unique<FakeMouse>();
        mouse = fake.get();
        cursor = UIVirtualCursor::Create(space, {320.0f, 180.0f}, X::NullEntity, std::move(fake));
        cursor->SetMouseEnabled(true);
        cursor->SetStickEnabled(true);
    }

    // halfSize reaches from the centre to the edges: the default at {200, 100} covers x 160 to 240
    // and y 92 to 108.
    X::Entity Button(const std::string& name, glm::vec2 position, glm::vec2 halfSize = {40.0f, 8.0f})
    {
        X::Entity entity = Selectable(name, root);
        space.GetComponent<CTransform>(entity).SetPosition(position);
        space.AddComponent<CUICollider>(entity, space, entity, halfSize);
        return entity;
    }

    void ExpectAt(glm::vec2 position) const
    {
        EXPECT_NEAR(cursor->GetPosition().x, position.x, 0.01f);
        EXPECT_NEAR(cursor->GetPosition().y, position.y, 0.01f);
    }

    // The first update only places the cursor; this one is past it.
    void SkipFirstUpdate()
    {
        cursor->Update(0.0f);
        TakeLog();
    }

    X::Entity root;
    FakeMouse* mouse = nullptr;
    std::shared_ptr<UIVirtualCursor> cursor;
};

TEST_F(VirtualCursorTest, CreateBuildsTheRootAndTheHiddenSprite)
{
    EXPECT_EQ(space.GetComponent<CName>(cursor->GetRoot()).name, "Cursor Root");
    EXPECT_EQ(space.GetComponent<CName>(cursor->GetSprite()).name, "Cursor");
    EXPECT_EQ(space.GetComponent<CHierarchy>(cursor->GetSprite()).GetParent(), cursor->GetRoot());
    EXPECT_EQ(space.GetComponent<CTransform>(cursor->GetSprite()).GetScale(), glm::vec2(30.0f, 30.0f));
    EXPECT_EQ(cursor->GetPosition(), glm::vec2(320.0f, 180.0f));
    EXPECT_EQ(cursor->GetAlpha(), 0.0f);
    EXPECT_FALSE(cursor->IsActive());
    cursor->SetDepth(0.95f);
    EXPECT_FLOAT_EQ(space.GetComponent<CTransform>(cursor->GetSprite()).GetLayer(), 0.95f);

    X::Entity panel = space.CreateEntity();
    space.AddComponent<CHierarchy>(panel, space, panel);
    space.AddComponent<CTransform>(panel, glm::vec2{100.0f, 50.0f});
    // The start position is relative to the parent, while GetPosition reports the sum: 100 + 10
    // and 50 + 10.
    auto child = UIVirtualCursor::Create(space, {10.0f, 10.0f}, panel, std::make_unique<FakeMouse>());
    EXPECT_EQ(child->GetPosition(), glm::vec2(110.0f, 60.0f)) << "placed in the parent's frame";
}

TEST_F(VirtualCursorTest, SticksMoveAt400UnitsASecondInsideTheScreen)
{
    struct Case
    {
        glm::vec2 start;
        std::optional<float> x, y;
        float dt;
        glm::vec2 end;
    };
    // A step is value * 400 * dt: 1.0 for 0.1 s is 40 units, -0.5 is -20. The result is clamped to
    // the screen, so 630 + 40 stops at 640. Positive stick y lowers the position. The axes act
    // separately: a full diagonal for 0.05 s moves 20 on both, without being shortened to unit
    // length.
    const Case cases[] = {
        {{320, 180}, 1.0f, std::nullopt, 0.1f, {360, 180}},
        {{320, 180}, 1.0f, 0.0f, 0.1f, {360, 180}},
        {{320, 180}, -0.5f, std::nullopt, 0.1f, {300, 180}},
        {{630, 180}, 1.0f, std::nullopt, 0.1f, {640, 180}},
        {{10, 180}, -1.0f, std::nullopt, 0.1f, {0, 180}},
        {{320, 180}, std::nullopt, -1.0f, 0.1f, {320, 220}}, // stick up: y up the screen
        {{320, 350}, std::nullopt, -1.0f, 0.1f, {320, 360}},
        {{320, 5}, std::nullopt, 1.0f, 0.1f, {320, 0}},
        {{320, 180}, 1.0f, 1.0f, 0.05f, {340, 160}},
        {{320, 180}, 0.0f, 0.0f, 0.1f, {320, 180}},
        {{320, 180}, std::nullopt, std::nullopt, 0.1f, {320, 180}},
    };
    for (const Case& test : cases)
    {
        // -9 lies outside the stick's -1 to 1, so in a failure trace it marks an axis that was not
        // given.
        SCOPED_TRACE(testing::Message() << test.start.x << "," << test.start.y << " by " << test.x.value_or(-9) << ","
                                        << test.y.value_or(-9));
        space.GetComponent<CTransform>(cursor->GetRoot()).SetPosition(test.start);
        cursor->UpdateDevice(test.dt, 0, Stick(test.x, test.y));
        ExpectAt(test.end);
    }
    // The last case ends at {320, 180}, which the check below relies on.
    cursor->SetStickEnabled(false);
    cursor->UpdateDevice(0.1f, 0, Stick(1.0f, 1.0f));
    EXPECT_EQ(cursor->GetPosition(), glm::vec2(320.0f, 180.0f)) << "the stick is off";
}

TEST_F(VirtualCursorTest, TheFirstUpdateMovesButChangesNoFocus)
{
    X::Entity play = Button("play", {200, 100});
    X::Entity quit = Button("quit", {200, 60});
    // The pointer is over play before any update, so an empty focus afterwards comes from the
    // first-update rule and not from a miss.
    mouse->MoveToUI({200, 100});
    cursor->Update(0.1f);
    ExpectAt({200.0f, 100.0f});
    EXPECT_TRUE(Ctx(root).focused.IsNull());
    EXPECT_FALSE(cursor->IsActive()) << "nor restarts the timers";
    EXPECT_EQ(cursor->GetAlpha(), 0.0f);

    mouse->MoveToUI({200, 60});
    cursor->Update(0.1f);
    EXPECT_EQ(Ctx(root).focused, quit);
    EXPECT_TRUE(cursor->IsActive());
    EXPECT_EQ(cursor->GetHovered(), quit);
    mouse->MoveToUI({200, 100});
    cursor->Update(0.1f);
    EXPECT_EQ(Ctx(root).focused, play);
    // Nothing took the log earlier, so it spans both focus changes; the old entry is deselected
    // before the new one is selected.
    EXPECT_EQ(TakeLog(), (Lines{"R activated", "quit selected", "quit deselected", "play selected"}));

    mouse->MoveToUI({500, 300});
    cursor->Update(0.1f);
    EXPECT_EQ(Ctx(root).focused, play) << "moving off every entry keeps the focus";
    EXPECT_TRUE(cursor->GetHovered().IsNull());
}

// Scenes make their cursors themselves; a test reaches them through the
// process-wide default, and clearing it gives SDL back to new cursors.
TEST_F(VirtualCursorTest, CursorsWithoutASourceReadTheDefaultMouse)
{
    // Declared before the cursors so that it outlives them: they hold on to it after the default
    // is cleared.
    FakeMouse shared;
    SetDefaultMouseSource(&shared);
    std::shared_ptr<UIVirtualCursor> first = UIVirtualCursor::Create(space, {320.0f, 180.0f});
    std::shared_ptr<UIVirtualCursor> second = UIVirtualCursor::Create(space, {320.0f, 180.0f});
    // Clearing the default before any Update shows that a cursor picks its source when it is
    // created, not when it reads.
    SetDefaultMouseSource(nullptr);
    for (const auto& made : {first, second})
    {
        made->SetMouseEnabled(true);
        made->Update(0.0f);
        shared.MoveToUI({100, 50});
        made->Update(0.1f);
        EXPECT_NEAR(made->GetPosition().x, 100.0f, 0.01f);
        EXPECT_NEAR(made->GetPosition().y, 50.0f, 0.01f);
    }

    std::shared_ptr<UIVirtualCursor> sdl = UIVirtualCursor::Create(space, {320.0f, 180.0f});
    sdl->SetMouseEnabled(true);
    sdl->Update(0.0f);
    shared.MoveToUI({500, 300});
    sdl->Update(0.1f);
    // A cursor still reading the shared mouse would have gone to x 500.
    EXPECT_NEAR(sdl->GetPosition().x, 320.0f, 0.01f);
}

TEST_F(VirtualCursorTest, HoldThenFadeWithTheOpacity)
{
    SkipFirstUpdate();
    mouse->MoveToUI({100, 100});
    cursor->Update(0.5f); // the move restarts the hold, then the frame counts
    struct Point
    {
        float dt;
        bool active;
        float alpha;
    };
    // The hold lasts 3 s and the fade 1 s. The 0.5 s above plus 1 + 1 + 0.5 makes exactly 3, which
    // already counts as over. IsActive follows the hold, so it turns false while the cursor is
    // still fully visible.
    const Point timeline[] = {
        {1.0f, true, 1.0f},    {1.0f, true, 1.0f}, // 2.5 s of the hold gone
        {0.5f, false, 1.0f},                       // the hold is over, the fade has not begun
        {0.25f, false, 0.75f}, {0.5f, false, 0.25f}, {0.25f, false, 0.0f}, {1.0f, false, 0.0f},
    };
    for (const Point& point : timeline)
    {
        cursor->Update(point.dt);
        EXPECT_EQ(cursor->IsActive(), point.active);
        EXPECT_NEAR(cursor->GetAlpha(), point.alpha, 1e-5f);
    }

    mouse->MoveToUI({120, 100});
    cursor->Update(0.1f);
    EXPECT_FLOAT_EQ(cursor->GetAlpha(), 1.0f) << "a move shows it again";
    cursor->SetOpacity(0.3f);
    EXPECT_FLOAT_EQ(cursor->GetAlpha(), 0.3f);
    // The hold stands at 0.1 s, so this overshoots it by 0.1 s. The excess is not carried into the
    // fade: the next 0.5 s leaves exactly half, 0.3 * 0.5 = 0.15.
    cursor->Update(3.0f);
    cursor->Update(0.5f);
    EXPECT_NEAR(cursor->GetAlpha(), 0.15f, 1e-5f);
}

TEST_F(VirtualCursorTest, TheLastOverlappingEntryWins)
{
    X::Entity first = Button("first", {100, 100});
    X::Entity second = Button("second", {110, 100});
    X::Entity apart = Button("apart", {400, 300});
    EXPECT_EQ(UIVirtualCursor::FindHovered(space, {105, 100}, {10, 10}), second);
    // The last argument is a half size too: from x 50 the probe reaches 60, the left edge of
    // first, while second begins at 70.
    EXPECT_EQ(UIVirtualCursor::FindHovered(space, {50, 100}, {10, 10}), first) << "only the first reaches";
    space.GetComponent<CUICollider>(second).SetEnabled(false);
    EXPECT_EQ(UIVirtualCursor::FindHovered(space, {105, 100}, {10, 10}), first) << "a disabled collider is not hit";
    // apart ends at y 300 + 8 = 308 and the probe starts at 318 - 10 = 308, so contact is a hit;
    // at 318.5 there is a gap of 0.5.
    EXPECT_EQ(UIVirtualCursor::FindHovered(space, {400, 318}, {10, 10}), apart) << "edges touch";
    EXPECT_TRUE(UIVirtualCursor::FindHovered(space, {400, 318.5f}, {10, 10}).IsNull());

    X::Entity bare = space.CreateEntity();
    space.AddComponent<CTransform>(bare, glm::vec2{200.0f, 200.0f});
    space.AddComponent<CUICollider>(bare, space, bare, glm::vec2{50.0f, 50.0f});
    EXPECT_TRUE(UIVirtualCursor::FindHovered(space, {200, 200}, {10, 10}).IsNull()) << "a collider needs a selectable";
}

TEST_F(VirtualCursorTest, ClicksAcceptTheEnabledEntryUnderTheCursor)
{
    X::Entity play = Button("play", {200, 100});
    SkipFirstUpdate();
    mouse->MoveToUI({200, 100});
    cursor->Update(0.1f);
    TakeLog();

    mouse->buttons = SDL_BUTTON_LMASK;
    cursor->Update(0.1f);
    EXPECT_EQ(TakeLog(), Lines{"play accepted"});
    cursor->Update(0.1f);
    EXPECT_EQ(TakeLog(), Lines{}) << "held is not a new press";
    mouse->buttons = SDL_BUTTON_RMASK;
    cursor->Update(0.1f);
    EXPECT_EQ(TakeLog(), Lines{}) << "the right button is no click";

    mouse->buttons = 0;
    cursor->Update(0.1f);
    mouse->buttons = SDL_BUTTON_LMASK;
    mouse->x = -50; // outside the window: the pointer moves nothing, the press still counts
    // Nonzero motion reports a moved pointer, so the unchanged position is due to x being outside
    // and not to a still mouse.
    mouse->motion = {-3, 0};
    cursor->Update(0.1f);
    ExpectAt({200.0f, 100.0f});
    EXPECT_EQ(TakeLog(), Lines{"play accepted"});

    // Without this release the empty log would only prove that a held button is ignored, not that
    // the disabled entry refused a new press.
    mouse->buttons = 0;
    cursor->Update(0.1f);
    Sel(play).SetEnabled(false);
    mouse->buttons = SDL_BUTTON_LMASK;
    cursor->Update(0.1f);
    EXPECT_EQ(TakeLog(), Lines{}) << "a disabled entry accepts nothing";

    mouse->buttons = 0;
    mouse->MoveToUI({500, 300});
    cursor->Update(0.1f);
    mouse->buttons = SDL_BUTTON_LMASK;
    cursor->Update(0.1f);
    EXPECT_EQ(TakeLog(), Lines{}) << "nothing under the cursor";
}

TEST_F(VirtualCursorTest, AWindowWithoutSizeMovesNothing)
{
    SkipFirstUpdate();
    // A zero in either dimension is enough to ignore the pointer. Motion is nonzero in each pass,
    // so a still mouse cannot explain the result.
    for (glm::ivec2 size : {glm::ivec2{0, 0}, glm::ivec2{0, 720}, glm::ivec2{1280, 0}})
    {
        mouse->size = size;
        mouse->x = 0;
        mouse->y = 0;
        mouse->motion = {4, 4};
        cursor->Update(0.1f);
        EXPECT_EQ(cursor->GetPosition(), glm::vec2(320.0f, 180.0f));
        EXPECT_FALSE(cursor->IsActive());
    }
    cursor->SetMouseEnabled(false);
    // A usable size is put back so that the mouse switch alone keeps the cursor in place.
    mouse->size = {1280, 720};
    mouse->MoveToUI({10, 10});
    cursor->Update(0.1f);
    EXPECT_EQ(cursor->GetPosition(), glm::vec2(320.0f, 180.0f)) << "the mouse is off";
}

// With the global input manager: one device, then three.
class VirtualCursorDevicesTest : public VirtualCursorTest
{
  protected:
    void SetUp() override
    {
        // Has to come first: it clears the global manager and makes the cursor that Frame updates.
        VirtualCursorTest::SetUp();
        const char* keyMap = "DV_LX = CONTROLLER_AXIS_LEFTX\nDV_LY = CONTROLLER_AXIS_LEFTY\n";
        // The key map names the raw left-stick axes, and the context maps those names to the
        // ranges the cursor reads, scaling -32768..32767 to -1..1.
        const char* context = "RANGE_MoveX = DV_LX\nRANGE_MoveY = DV_LY\nEND\nEND\nEND\n"
                              "RANGE_MoveX -32768 32767 -1 1\nRANGE_MoveY -32768 32767 -1 1\nEND\n";
        manager = std::make_unique<Input::WindowsInputManager>(std::make_unique<FakeInputStateSource>(),
                                                               Input::InputFiles{keyMap, {{"Cursor", context}}});
        // Spends the cursor's first update, so the tests start past it.
        Frame();
    }
    // The order matters: with the pads unplugged, one more frame lets the manager handle their
    // removal while it still exists.
    void TearDown() override
    {
        pads.clear();
        Frame();
        manager.reset();
        Input::InputManager::Set(nullptr);
    }

    // The manager updates before the cursor, or the cursor would act on the previous frame's
    // input. dt goes to the cursor alone; the default 0 lets device changes through without
    // advancing its timers.
    void Frame(float dt = 0.0f)
    {
        manager->BeginFrame();
        manager->PollEvents();
        manager->Update();
        cursor->Update(dt);
    }

    // The frame after creation lets the manager notice the pad; only then can its instance id be
    // looked up. The context is pushed per device, so a pad without it would not steer.
    int32_t Plug()
    {
        pads.push_back(std::make_unique<VirtualController>());
        Frame();
        const int32_t id = manager->FindControllerSlot(pads.back()->InstanceId());
        manager->GetDevice(id)->PushContext("Cursor");
        return id;
    }

    std::unique_ptr<Input::WindowsInputManager> manager;
    std::vector<std::unique_ptr<VirtualController>> pads;
};

TEST_F(VirtualCursorDevicesTest, TimersTickOncePerFrameHoweverManyDevices)
{
    for (int devices : {1, 3})
    {
        SCOPED_TRACE(testing::Message() << devices << " devices");
        while (static_cast<int>(manager->GetDeviceIds().size()) < devices)
            Plug();
        // 101 on the first pass and 103 on the second, so the pointer really moves and restarts
        // the hold both times.
        mouse->MoveToUI({100.0f + devices, 100});
        Frame(0.1f);
        ASSERT_TRUE(cursor->IsActive());
        // The frame above plus these 28 make 2.9 s. Were time counted once per device, three
        // devices would use up the 3 s within about ten frames.
        for (int frame = 0; frame < 28; ++frame)
            Frame(0.1f);
        EXPECT_TRUE(cursor->IsActive()) << "2.9 s of a 3 s hold";
        // 2.9 + 0.15 ends the hold, the extra 0.05 s is dropped, and 0.5 s of a 1 s fade leaves
        // 0.5.
        Frame(0.15f);
        Frame(0.5f);
        EXPECT_FALSE(cursor->IsActive());
        EXPECT_NEAR(cursor->GetAlpha(), 0.5f, 1e-4f) << "half the fade";
    }
}

TEST_F(VirtualCursorDevicesTest, EveryPadSteersTheCursor)
{
    Plug();
    Plug();
    // Full right for 0.1 s is 40 units; the second pad rests at its centre and does not cancel the
    // move.
    pads[0]->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame(0.1f);
    ExpectAt({360.0f, 180.0f});
    pads[0]->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pads[1]->SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Frame(0.1f);
    ExpectAt({360.0f, 220.0f}); // pushed up
    Frame(0.1f);
    ExpectAt({360.0f, 260.0f}); // a held stick keeps moving it
}
