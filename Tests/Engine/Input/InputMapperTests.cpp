/*
 * Drives an input mapper by hand, frame by frame, and checks which actions, states and ranges its
 * stack of contexts makes of key and axis events. The fixture binds the raw names once for the
 * suite and parses the contexts anew for each test. A typical test pushes a context, calls
 * BeginFrame, sends events through the Key and Axis helpers and reads the result through In().
 * Actions and rangesThisFrame last until the next BeginFrame, while states and ranges carry over,
 * so the place of each BeginFrame call decides what an assertion proves.
 */
#include "Engine/Source/Input/InputMapper.h"
#include "Engine/Source/Input/InputPlatformMapper.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
class InputMapperTest : public testing::Test
{
  protected:
    // Runs once before the first test. It must come before SetUp and Raw(), because Raw() finds
    // these three names in the table shared by the whole process.
    static void SetUpTestSuite()
    {
        static InputPlatformMapper keys;
        keys.LoadText("MP_KEY = KEYCODE_A\nMP_OTHER = KEYCODE_B\nMP_STICK = CONTROLLER_AXIS_LEFTX\n", "mapper.map");
    }

    void SetUp() override
    {
        // Lower maps both keys to an action and a state. Upper, below, maps MP_KEY to actions and
        // nothing else, which is what lets the stacking tests tell a search for actions from a
        // search for states.
        Add("Lower", "ACTION_LowerPress = MP_KEY\nSTATE_LowerHeld = MP_KEY\nACTION_Other = MP_OTHER\n"
                     "STATE_OtherHeld = MP_OTHER\n");
        Add("Upper", "ACTION_Press = MP_KEY\nACTION_Release:UP = MP_KEY\nACTION_Never:HOLD = MP_KEY\n");
        // Sections follow one another by position, each closed by END: bindings, dead zones,
        // sensitivities, conversions. The second END closes an empty dead zone section; without it
        // the sensitivity line would be read as a dead zone.
        Add("Keys", "ACTION_Press = MP_KEY\nACTION_Release:UP = MP_KEY\nSTATE_Held = MP_KEY\n"
                    "RANGE_Walk:-1 = MP_KEY\nRANGE_Plain:1 = MP_OTHER\nEND\nEND\nRANGE_Walk 0.5\nEND\n"
                    "RANGE_Walk -1000 1000 -3 3\nEND\n");
        // The number after an action's edge or a state's name picks the side of the axis, 1 or -1.
        // This context has a dead zone of -8000 to 8000, an empty sensitivity section and a
        // conversion from the SDL range to -1..1.
        Add("Stick",
            "ACTION_Right:DOWN:1 = MP_STICK\nACTION_RightDone:UP:1 = MP_STICK\nACTION_Left:DOWN:-1 = MP_STICK\n"
            "STATE_Right:1 = MP_STICK\nSTATE_Left:-1 = MP_STICK\nRANGE_MoveX = MP_STICK\nEND\n"
            "RANGE_MoveX -8000 8000\nEND\nEND\nRANGE_MoveX -32768 32767 -1 1\nEND\n");
        // The text stops after its binding, with no END and no tables. Add() expects silence here
        // too, so leaving the sections out counts as valid input.
        Add("Bare", "RANGE_MoveX = MP_STICK\n");
        // A menu's d-pad and stick: a key stands in for the d-pad button.
        Add("Menu", "ACTION_Left = MP_KEY\nACTION_Left:DOWN:-1 = MP_STICK\nSTATE_Left = MP_KEY\n"
                    "STATE_Left:-1 = MP_STICK\n");
    }

    // Parses a context and stores it under its name. Any parser message on the error stream fails
    // the test, so a typo in the fixture's text shows up here and not as a puzzling mapping
    // failure later.
    void Add(const std::string& name, const std::string& text)
    {
        testing::internal::CaptureStderr();
        contexts[name] = Input::InputContext::FromText(text, name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
    }

    // Wraps one raw input in a list, the form the mapper's handlers take. The name must be one
    // that SetUpTestSuite bound, since the result of Find is dereferenced at once.
    static std::vector<Input::RawInput> Raw(const char* name)
    {
        return {*RawInputTable::Get().Find(Input::RawInput::Key(name))};
    }

    // Sends one key event to both handlers: the digital one drives actions and states, the range
    // one gets 1.0 for down and 0.0 for up. The flag says whether the key was already down before
    // the event, so (true, false) is a press, (true, true) a repeat and (false, true) a release.
    void Key(bool down, bool flag, const char* raw = "MP_KEY")
    {
        mapper.HandleDigital(Raw(raw), down, flag);
        mapper.HandleRange(Raw(raw), down ? 1.0 : 0.0);
    }
    void Press(const char* raw = "MP_KEY") { Key(true, false, raw); }
    void Repeat() { Key(true, true); }
    void Release(const char* raw = "MP_KEY") { Key(false, true, raw); }

    // One axis event, in SDL units, as the manager hands it on.
    void Axis(double sdl, float converted, float previous)
    {
        // Ranges are worked out from the raw SDL number, sides from the converted value and the
        // one before it. The caller supplies that previous value, so a wrong one invents or hides
        // an edge.
        mapper.HandleRange(Raw("MP_STICK"), sdl);
        mapper.HandleAnalog(Raw("MP_STICK"), converted, previous);
    }

    const Input::MappedInput& In() const { return mapper.GetMappedInput(); }

    // Declared before the mapper, which is given its address, so the table is built first and
    // destroyed last. SetUp fills it after the mapper exists, before a test pushes a context by
    // name.
    Input::ContextTable contexts;
    Input::InputMapper mapper{&contexts};
};
} // namespace

TEST_F(InputMapperTest, PressRepeatReleaseAcrossFrames)
{
    mapper.PushContext("Keys");
    mapper.BeginFrame();
    Press();
    EXPECT_TRUE(In().HasAction("ACTION_Press"));
    EXPECT_FALSE(In().HasAction("ACTION_Release"));
    EXPECT_TRUE(In().HasState("STATE_Held"));

    // Three frames of key repeat: the action set stays empty because a repeat is no new edge,
    // while the state stays on.
    for (int frame = 0; frame < 3; ++frame)
    {
        mapper.BeginFrame();
        Repeat();
        EXPECT_TRUE(In().actions.empty()) << "a held key fires its press once";
        EXPECT_TRUE(In().HasState("STATE_Held"));
    }

    mapper.BeginFrame();
    Release();
    EXPECT_FALSE(In().HasAction("ACTION_Press"));
    EXPECT_TRUE(In().HasAction("ACTION_Release"));
    EXPECT_FALSE(In().HasState("STATE_Held"));

    // No event arrives in this frame, so the empty set shows that BeginFrame itself drops the
    // release action.
    mapper.BeginFrame();
    EXPECT_TRUE(In().actions.empty());
}

TEST_F(InputMapperTest, EdgesWithinOneFrameStayVisibleForThatFrame)
{
    mapper.PushContext("Keys");
    mapper.BeginFrame();
    Press();
    Repeat();
    EXPECT_TRUE(In().HasAction("ACTION_Press")) << "a repeat in the frame of the press keeps the press";

    // Both edges fall into one frame. Actions pile up until the next BeginFrame, so the later
    // press does not erase the earlier release.
    mapper.BeginFrame();
    Release();
    Press();
    EXPECT_TRUE(In().HasAction("ACTION_Release"));
    EXPECT_TRUE(In().HasAction("ACTION_Press"));

    // The key is released and a new frame begun before the contexts are swapped, so what is read
    // below comes from Lower alone.
    mapper.BeginFrame();
    Release();
    mapper.BeginFrame();
    mapper.PopContext();
    mapper.PushContext("Lower");
    Press();
    Release();
    EXPECT_TRUE(In().HasAction("ACTION_LowerPress")) << "a tap shorter than a frame still counts";
    EXPECT_FALSE(In().HasState("STATE_LowerHeld"));
}

TEST_F(InputMapperTest, UpEdgesAndUnspecifiedEdges)
{
    // Upper gives one key three actions that differ in their edge: without a suffix it fires on
    // the press, with UP on the release, and the HOLD one must stay silent at the release.
    mapper.PushContext("Upper");
    mapper.BeginFrame();
    Press();
    EXPECT_TRUE(In().HasAction("ACTION_Press"));
    EXPECT_FALSE(In().HasAction("ACTION_Release"));
    mapper.BeginFrame();
    Release();
    EXPECT_TRUE(In().HasAction("ACTION_Release"));
    EXPECT_FALSE(In().HasAction("ACTION_Press"));
    EXPECT_FALSE(In().HasAction("ACTION_Never"));

    mapper.BeginFrame();
    // Up now and not down before: the event reports a release, but nothing changed, so even the UP
    // action must not fire.
    mapper.HandleDigital(Raw("MP_KEY"), false, false);
    EXPECT_TRUE(In().actions.empty()) << "a release that is no edge fires nothing";
}

TEST_F(InputMapperTest, EachKindFallsThroughToTheTopmostContextThatMapsIt)
{
    // The stack is searched from the top separately for actions and for states. Upper has actions
    // for MP_KEY, which ends that search, but no states, so the search for states goes on to
    // Lower.
    mapper.PushContext("Lower");
    mapper.PushContext("Upper");
    mapper.BeginFrame();
    Press();
    EXPECT_TRUE(In().HasAction("ACTION_Press"));
    EXPECT_FALSE(In().HasAction("ACTION_LowerPress")) << "the top context takes the key's actions";
    EXPECT_TRUE(In().HasState("STATE_LowerHeld")) << "the lower context still supplies its states";

    Press("MP_OTHER");
    EXPECT_TRUE(In().HasAction("ACTION_Other")) << "a key the top does not map reaches the context below";
    EXPECT_TRUE(In().HasState("STATE_OtherHeld"));
}

TEST_F(InputMapperTest, ReleaseAfterAPushReleasesWhatTheNewTopMaps)
{
    mapper.PushContext("Lower");
    mapper.BeginFrame();
    Press("MP_KEY");
    Press("MP_OTHER");
    // Pushing a context keeps the states already held. A later release is looked up in the stack
    // as it stands then, not as it stood at the press.
    mapper.PushContext("Keys");
    mapper.BeginFrame();
    Press("MP_KEY");
    ASSERT_TRUE(In().HasState("STATE_Held"));
    Release("MP_KEY");
    EXPECT_FALSE(In().HasState("STATE_Held"));
    EXPECT_TRUE(In().HasState("STATE_LowerHeld")) << "only the old context mapped it: held until a pop";
    // Keys maps MP_OTHER to a range but to no state, so the search for states passes through it
    // and Lower's state is released.
    Release("MP_OTHER");
    EXPECT_FALSE(In().HasState("STATE_OtherHeld"));
}

TEST_F(InputMapperTest, AxisEntersAndLeavesSides)
{
    mapper.PushContext("Stick");
    // One row is one frame: the stick's new position and the full sets of actions and states
    // expected after it.
    struct Frame
    {
        float value;
        std::vector<const char*> actions;
        std::vector<const char*> states;
    };
    // From 0.7 to 0.9 the stick stays on the right, so no action fires. From 0.9 to -0.8 a single
    // event leaves the right and enters the left, which gives two actions and swaps the state.
    const Frame frames[] = {
        {0.0f, {}, {}},
        {0.7f, {"ACTION_Right"}, {"STATE_Right"}},
        {0.9f, {}, {"STATE_Right"}},
        {-0.8f, {"ACTION_RightDone", "ACTION_Left"}, {"STATE_Left"}},
        {0.0f, {}, {}},
    };
    float previous = 0.0f;
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.value);
        mapper.BeginFrame();
        Axis(frame.value * 32767, frame.value, previous);
        // Carried into the next row only after the event is sent, since the mapper compares the
        // two values to find a crossing.
        previous = frame.value;
        // The sizes are compared as well as the names, so an unexpected extra action or state
        // fails too.
        EXPECT_EQ(In().actions.size(), frame.actions.size());
        for (const char* action : frame.actions)
            EXPECT_TRUE(In().HasAction(action)) << action;
        EXPECT_EQ(In().states.size(), frame.states.size()) << "a jump across releases the side it left";
        for (const char* state : frame.states)
            EXPECT_TRUE(In().HasState(state)) << state;
    }
}

TEST_F(InputMapperTest, AFlickOutAndBackWithinOneFrameFiresBothEdges)
{
    mapper.PushContext("Stick");
    mapper.BeginFrame();
    Axis(30000, 0.9f, 0.0f);
    // The previous value 0.9 marks this as leaving the right side, which fires the UP action and
    // drops the state. The press from the first event stays until the next frame.
    Axis(0, 0.0f, 0.9f);
    EXPECT_TRUE(In().HasAction("ACTION_Right")) << "a side entered during the frame counts, as a tap does";
    EXPECT_TRUE(In().HasAction("ACTION_RightDone"));
    EXPECT_EQ(In().actions.size(), 2u);
    EXPECT_TRUE(In().states.empty()) << "the stick is back at rest";
}

TEST_F(InputMapperTest, AnAxisTakesBackNothingAnotherInputFired)
{
    // Here the key and the stick's left side feed the same ACTION_Left and STATE_Left. An axis
    // event that crosses no side must therefore leave both alone, or it would wipe out what the
    // key set.
    mapper.PushContext("Menu");
    mapper.BeginFrame();
    Press();                 // the d-pad
    Axis(2500, 0.0f, 0.0f);  // a resting stick's jitter, inside the dead zone
    Axis(-2500, 0.0f, 0.0f); // and again
    EXPECT_TRUE(In().HasAction("ACTION_Left")) << "the d-pad's press survives the stick's reports";
    EXPECT_TRUE(In().HasState("STATE_Left"));

    // BeginFrame drops the action and keeps the state. The key sends nothing in this frame, so the
    // state could be lost only to the axis event.
    mapper.BeginFrame();
    Axis(2500, 0.0f, 0.0f);
    EXPECT_TRUE(In().HasState("STATE_Left")) << "the held d-pad stays held";
    EXPECT_TRUE(In().actions.empty());

    mapper.BeginFrame();
    // The release clears the state set by the key, so what the next event leaves behind is the
    // stick's own doing.
    Release();
    Axis(-30000, -0.9f, 0.0f);
    EXPECT_TRUE(In().HasAction("ACTION_Left")) << "the stick fires its own press";
    EXPECT_TRUE(In().HasState("STATE_Left"));
    Axis(0, 0.0f, -0.9f);
    EXPECT_FALSE(In().HasState("STATE_Left")) << "leaving its side releases the stick's state";
    EXPECT_TRUE(In().HasAction("ACTION_Left"));
}

TEST_F(InputMapperTest, AxisRangesUseDeadZoneSensitivityAndConversion)
{
    mapper.PushContext("Stick");
    mapper.BeginFrame();
    Axis(32767, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(*In().GetRange("RANGE_MoveX"), 1.0f);
    EXPECT_EQ(In().rangesThisFrame.size(), 1u);

    mapper.BeginFrame();
    // 8000 is the very edge of the dead zone and still counts as inside, so the range becomes
    // exactly 0. That 0 is also recorded as this frame's value, so a reader of rangesThisFrame
    // learns that the stick was centred.
    Axis(8000, 0.0f, 1.0f);
    EXPECT_EQ(*In().GetRange("RANGE_MoveX"), 0.0f) << "inside the dead zone the range rests";
    ASSERT_EQ(In().rangesThisFrame.count(Input::MappedName("RANGE_MoveX")), 1u) << "centring shows in the frame";
    EXPECT_EQ(In().rangesThisFrame.at(Input::MappedName("RANGE_MoveX")), 0.0);

    mapper.BeginFrame();
    EXPECT_TRUE(In().rangesThisFrame.empty()) << "a frame without axis events has nothing new";

    // Bare now lies on top and maps the stick to the same range name, so Stick's tables play no
    // part. With Stick's conversion, -12000 would come out near -0.37.
    mapper.PushContext("Bare");
    mapper.BeginFrame();
    Axis(-12000, -0.4f, 0.0f);
    EXPECT_EQ(*In().GetRange("RANGE_MoveX"), -12000.0f) << "no tables: the raw value unconverted";
}

TEST_F(InputMapperTest, KeyRanges)
{
    mapper.PushContext("Keys");
    mapper.BeginFrame();
    Press();
    EXPECT_DOUBLE_EQ(*In().GetRange("RANGE_Walk"), -1.5) << "outMax 3 x sensitivity 0.5 x direction -1";
    Press("MP_OTHER");
    EXPECT_DOUBLE_EQ(*In().GetRange("RANGE_Plain"), 1.0) << "no conversion: the plain direction";
    Release();
    // With direction -1 the released value can be negative zero, which still compares equal to
    // 0.0f.
    EXPECT_EQ(*In().GetRange("RANGE_Walk"), 0.0f);
    Release("MP_OTHER");
    EXPECT_EQ(*In().GetRange("RANGE_Plain"), 0.0f);
}

TEST_F(InputMapperTest, ContextStackOperations)
{
    // The inner catch checks the message and rethrows, so that EXPECT_THROW can check the type as
    // well.
    EXPECT_THROW(
        {
            try
            {
                mapper.PopContext();
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_STREQ(error.what(), "Cannot pop input context, no contexts active!");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_THROW(
        {
            try
            {
                // Keys is a known context, yet the call throws, because an empty stack is an error
                // whatever the name.
                mapper.RemoveContext("Keys");
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_STREQ(error.what(), "Cannot remove input context, no contexts active!");
                throw;
            }
        },
        std::runtime_error);
    // Context names keep their case, unlike mapped names: "keys" is not "Keys". The failed push
    // must leave the stack empty.
    try
    {
        mapper.PushContext("keys");
        ADD_FAILURE() << "context names match exactly";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Invalid input context pushed");
    }
    EXPECT_TRUE(mapper.GetContextStack().empty());

    // Keys is pushed twice, at the bottom and at the top, so that the removal below has to choose
    // between the two.
    mapper.PushContext("Keys");
    mapper.PushContext("Lower");
    mapper.PushContext("Keys");
    mapper.BeginFrame();
    Press();
    ASSERT_FALSE(In().states.empty());

    // Stick is a known context that is not on the stack, Nowhere is no context at all. With a
    // stack that is not empty, neither throws or clears any input.
    mapper.RemoveContext("Stick");
    mapper.RemoveContext("Nowhere");
    EXPECT_EQ(mapper.GetContextStack().size(), 3u) << "a name not on the stack leaves it intact";
    EXPECT_FALSE(In().states.empty());

    // The stack Keys, Lower, Keys becomes Keys, Lower, with index 0 at the bottom. A removal that
    // succeeds also clears the held states and ranges, so nothing stays stuck from the context
    // that went.
    mapper.RemoveContext("Keys");
    ASSERT_EQ(mapper.GetContextStack().size(), 2u);
    EXPECT_EQ(mapper.GetContextStack()[0], contexts["Keys"].get());
    EXPECT_EQ(mapper.GetContextStack()[1], contexts["Lower"].get()) << "the topmost occurrence goes";
    EXPECT_TRUE(In().states.empty());
    EXPECT_TRUE(In().ranges.empty());

    // Lower is on top now, so this press sets its action and state. PopContext must clear both.
    Press();
    mapper.PopContext();
    EXPECT_EQ(mapper.GetContextStack().size(), 1u);
    EXPECT_TRUE(In().actions.empty());
    EXPECT_TRUE(In().states.empty());
}

TEST_F(InputMapperTest, DispatchHandsTheRecordToEveryHandler)
{
    mapper.PushContext("Keys");
    int calls = 0;
    int32_t seenId = -1;
    bool sawPress = false;
    // The handler writes to locals by reference, so Dispatch must be called while they are in
    // scope. It runs before Dispatch returns, which is why the results can be read straight
    // afterwards.
    mapper.GetMappedInputEvent().Subscribe(
        [&](void*, int32_t id, const Input::MappedInput& input)
        {
            ++calls;
            seenId = id;
            sawPress = input.HasAction("ACTION_Press");
        });
    mapper.BeginFrame();
    Press();
    mapper.Dispatch(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenId, 3);
    EXPECT_TRUE(sawPress);
}
