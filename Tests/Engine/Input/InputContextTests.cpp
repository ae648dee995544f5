/*
 * Parses small context texts held in the tests and checks the resulting tables together with the
 * exact messages printed on standard error. The fixture first loads a tiny key map, because a
 * context can refer only to raw names that are already known. Each test then goes through Load,
 * which returns the context and leaves the messages in `errors`, and looks names up with the
 * Actions, States and Ranges helpers. The last test uses the context that is built without any
 * text.
 */
#include "Engine/Source/Input/InputContext.h"
#include "Engine/Source/Input/InputPlatformMapper.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// Raw inputs for these tests, with names no other test binds.
class InputContextTest : public testing::Test
{
  protected:
    // LoadText enters the CT_ names in the shared raw-input table, where the context reader finds
    // them. The mapper is static, so it outlives this function and is there for every test.
    static void SetUpTestSuite()
    {
        static InputPlatformMapper mapper;
        mapper.LoadText("CT_KEY = KEYCODE_A\nCT_KEY2 = KEYCODE_B\nCT_PAD = CONTROLLER_BUTTON_A\n"
                        "CT_STICK = CONTROLLER_AXIS_LEFTX\n",
                        "context-test.map");
    }

    // Parses the text; `errors` receives what went to the standard error stream.
    std::unique_ptr<Input::InputContext> Load(const std::string& text)
    {
        // The capture covers the parse alone. Each call replaces `errors`, so it must be checked
        // before the next Load.
        testing::internal::CaptureStderr();
        auto context = Input::InputContext::FromText(text, "test.ctx");
        errors = testing::internal::GetCapturedStderr();
        return context;
    }

    // Gives an empty list when the raw input has no mapping of this kind, so tests can check for
    // absence by size.
    static std::vector<Input::MappedName> Actions(const Input::InputContext& context, const char* raw)
    {
        std::vector<Input::MappedName> names;
        context.FindActions(Input::RawInput::Key(raw), names);
        return names;
    }
    static std::vector<Input::MappedName> States(const Input::InputContext& context, const char* raw)
    {
        std::vector<Input::MappedName> names;
        context.FindStates(Input::RawInput::Key(raw), names);
        return names;
    }
    static std::vector<Input::MappedName> Ranges(const Input::InputContext& context, const char* raw)
    {
        std::vector<Input::MappedName> names;
        context.FindRanges(Input::RawInput::Key(raw), names);
        return names;
    }

    std::string errors;
};

// Four sections in fixed order, each closed by END: mappings, dead zones, sensitivities and range
// conversions. The same name may appear in all of them. The lower-case ct_key is deliberate: raw
// names match whatever their case.
const char* const kFullFile = "# a full context\n"
                              "ACTION_Accept = ct_key\n"
                              "STATE_Held = CT_KEY\n"
                              "RANGE_MoveX:-1 = CT_KEY2\n"
                              "RANGE_MoveX = CT_STICK\n"
                              "END\n"
                              "RANGE_MoveX -8000 8000\n"
                              "END\n"
                              "RANGE_MoveX 0.5\n"
                              "END\n"
                              "RANGE_MoveX -32768 32767 -1 1\n"
                              "END\n";
} // namespace

TEST_F(InputContextTest, ClosedSectionsLoadWhateverFollowsTheLastEnd)
{
    // The last tail would be a bad line in any section, yet no error is expected, because reading
    // stops at the fourth END.
    for (std::string tail : {"", "\n", "  \t\n\n", "# trailing note\n", "never read = at all\nEND\n"})
    {
        SCOPED_TRACE(tail);
        auto context = Load(kFullFile + tail);
        EXPECT_EQ(errors, "");
        EXPECT_EQ(Actions(*context, "CT_KEY").size(), 1u);
        EXPECT_EQ(States(*context, "CT_KEY").size(), 1u);
        ASSERT_NE(context->GetDeadzones(), nullptr);
        // 8000 is the upper bound itself, so the ends of a dead zone belong to it.
        EXPECT_TRUE(context->GetDeadzones()->Contains(Input::MappedName("RANGE_MOVEX"), 8000));
        EXPECT_DOUBLE_EQ(context->GetSensitivity(Input::MappedName("range_movex")), 0.5);
        // A range without an entry has a sensitivity of 1, which leaves its value unchanged.
        EXPECT_DOUBLE_EQ(context->GetSensitivity(Input::MappedName("RANGE_OTHER")), 1.0);
        ASSERT_NE(context->GetRangeConverter(), nullptr);
        EXPECT_NE(context->GetRangeConverter()->Find(Input::MappedName("RANGE_MOVEX")), nullptr);
    }
}

TEST_F(InputContextTest, AFileMayStopAfterAnySection)
{
    struct Case
    {
        std::string text;
        bool deadzones;
        bool converter;
    };
    // A table exists once the section before it has been closed, even if nothing follows. One END
    // therefore gives dead zones, but the converter needs three. Callers must expect null for
    // either.
    const Case cases[] = {
        {"ACTION_A = CT_KEY", false, false},
        {"ACTION_A = CT_KEY\n", false, false},
        {"ACTION_A = CT_KEY\nEND\n", true, false},
        {"ACTION_A = CT_KEY\nEND\nRANGE_X -1 1\n", true, false},
        {"ACTION_A = CT_KEY\nEND\nEND\nRANGE_X 2\n", true, false},
        {"ACTION_A = CT_KEY\nEND\nEND\nEND\n", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto context = Load(c.text);
        EXPECT_EQ(errors, "");
        EXPECT_EQ(Actions(*context, "CT_KEY").size(), 1u);
        EXPECT_EQ(context->GetDeadzones() != nullptr, c.deadzones);
        EXPECT_EQ(context->GetRangeConverter() != nullptr, c.converter);
    }
}

TEST_F(InputContextTest, BlankAndCommentOnlyFilesGiveAnEmptyContext)
{
    for (const char* text : {"", "\n", "# nothing\n# here\n"})
    {
        auto context = Load(text);
        EXPECT_EQ(errors, "");
        EXPECT_TRUE(context->GetRawInputNames().empty());
        // Null rather than an empty table, since no END was read.
        EXPECT_EQ(context->GetDeadzones(), nullptr);
    }
}

TEST_F(InputContextTest, MappedTokenSuffixes)
{
    struct Case
    {
        const char* line;
        const char* raw;
        Input::InputKind kind;
        int32_t value;
        int32_t actionDirection;
    };
    using K = Input::InputKind;
    // For an action, `value` holds the edge as one of these numbers. For states and ranges it
    // holds a direction.
    const int up = 0, down = 1, unspecified = 2;
    // Suffix numbers shrink to their sign, so ACTION_X:UP:-20 on the stick gives direction -1.
    // Where a direction has no use it becomes 0: actions and states keep it only on an axis,
    // ranges only on a button. DOWNUP counts as up, and an unknown word such as HOLD gives the
    // unspecified edge without an error.
    const Case cases[] = {
        {"ACTION_X = CT_KEY", "CT_KEY", K::Action, down, 0},
        {"ACTION_X:UP = CT_KEY", "CT_KEY", K::Action, up, 0},
        {"ACTION_X:down = CT_KEY", "CT_KEY", K::Action, down, 0},
        {"ACTION_X:HOLD = CT_KEY", "CT_KEY", K::Action, unspecified, 0},
        {"ACTION_X:DOWNUP = CT_KEY", "CT_KEY", K::Action, up, 0},
        {"ACTION_X:DOWN:1 = CT_KEY", "CT_KEY", K::Action, down, 0},
        {"ACTION_X:DOWN:1 = CT_STICK", "CT_STICK", K::Action, down, 1},
        {"ACTION_X:UP:-20 = CT_STICK", "CT_STICK", K::Action, up, -1},
        {"ACTION_X:DOWN = CT_STICK", "CT_STICK", K::Action, down, 0},
        {"ACTION_X = CT_STICK", "CT_STICK", K::Action, down, 0},
        {"STATE_X = CT_PAD", "CT_PAD", K::State, 0, 0},
        {"STATE_X:1 = CT_PAD", "CT_PAD", K::State, 0, 0},
        {"STATE_X:-1 = CT_STICK", "CT_STICK", K::State, -1, 0},
        {"STATE_X:+3 = CT_STICK", "CT_STICK", K::State, 1, 0},
        {"STATE_X = CT_STICK", "CT_STICK", K::State, 0, 0},
        {"RANGE_X:-1 = CT_KEY", "CT_KEY", K::Range, -1, 0},
        {"RANGE_X = CT_KEY", "CT_KEY", K::Range, 0, 0},
        {"RANGE_X:-1 = CT_STICK", "CT_STICK", K::Range, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        auto context = Load(c.line);
        EXPECT_EQ(errors, "");
        std::vector<Input::MappedName> names = c.kind == K::Action  ? Actions(*context, c.raw)
                                               : c.kind == K::State ? States(*context, c.raw)
                                                                    : Ranges(*context, c.raw);
        ASSERT_EQ(names.size(), 1u);
        // The expected name is the line up to its first colon or blank, so suffixes must not end
        // up in the stored name.
        EXPECT_EQ(names[0].name, std::string(c.line).substr(0, std::string(c.line).find_first_of(": ")));
        EXPECT_EQ(names[0].value, c.value);
        EXPECT_EQ(names[0].actionDirection, c.actionDirection);
    }
}

TEST_F(InputContextTest, BadMappingLinesAreReportedAndTheNextLinesLoad)
{
    struct Case
    {
        const char* badLine;
        const char* message;
    };
    // The bad line is always the second, hence the 2 in each message. The lower-case "end" does
    // not close a section; it is read as the start of a mapping.
    const Case cases[] = {
        {"ACTION_X= CT_PAD", "\"test.ctx\":2: Expected a blank between \"ACTION_X\" and '='\n"},
        {"ACTION_X=CT_PAD", "\"test.ctx\":2: Expected a blank between \"ACTION_X\" and '='\n"},
        {"ACTION_X CT_PAD", "\"test.ctx\":2: Expected '=' after \"ACTION_X\"\n"},
        {"ACTION_X =", "\"test.ctx\":2: Failed to read a required value\n"},
        {"ACTION_X = CT_PAD CT_KEY2", "\"test.ctx\":2: Unexpected text after \"CT_PAD\"\n"},
        {"MOVE_X = CT_PAD", "\"test.ctx\":2: Unknown mapping in context: MOVE_X with CT_PAD\n"},
        {"ACTION_X = CT_NOWHERE", "\"test.ctx\":2: Unknown raw input CT_NOWHERE for ACTION_X\n"},
        {"end", "\"test.ctx\":2: Expected '=' after \"end\"\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.badLine);
        auto context = Load(std::string("ACTION_Before = CT_KEY\n") + c.badLine +
                            "\nACTION_After = CT_KEY2\nEND\nEND\nEND\nEND\n");
        EXPECT_EQ(errors, c.message);
        EXPECT_EQ(Actions(*context, "CT_KEY").size(), 1u);
        EXPECT_EQ(Actions(*context, "CT_KEY2").size(), 1u);
        // CT_PAD occurs only in the bad lines, so finding it would mean that a rejected line had
        // been stored in part. This includes the line with a second raw name after it.
        EXPECT_TRUE(Actions(*context, "CT_PAD").empty());
        EXPECT_NE(context->GetRangeConverter(), nullptr) << "later sections still load";
    }
}

TEST_F(InputContextTest, BadTableLinesAreReportedAndTheNextLinesLoad)
{
    auto context = Load("ACTION_A = CT_KEY\nEND\n"
                        "RANGE_A 1 -1\nRANGE_B -1 1\nEND\n"
                        "RANGE_A\nRANGE_A many\nRANGE_A 2\nrange_a 3\nEND\n"
                        "RANGE_A 1 1 0 1\nRANGE_B 0 1 0 1 9\nRANGE_C 0 1 0 1\nEND\n");
    EXPECT_EQ(errors, "\"test.ctx\":3: Deadzone minimum is greater then maximum!\n"
                      "\"test.ctx\":6: Failed to read a required value\n"
                      "\"test.ctx\":7: Failed to read a required value\n"
                      "\"test.ctx\":11: Invalid input range conversion\n"
                      "\"test.ctx\":12: Unexpected text after \"1\"\n");
    EXPECT_TRUE(context->GetDeadzones()->Contains(Input::MappedName("RANGE_B"), 0));
    EXPECT_DOUBLE_EQ(context->GetSensitivity(Input::MappedName("RANGE_A")), 2) << "first entry wins";
    EXPECT_EQ(context->GetRangeConverter()->Find(Input::MappedName("RANGE_A")), nullptr);
    EXPECT_NE(context->GetRangeConverter()->Find(Input::MappedName("RANGE_C")), nullptr);
}

TEST_F(InputContextTest, CommentsEndAtTheLineEnd)
{
    auto context = Load("ACTION_A = CT_KEY # accept\n#ACTION_B = CT_KEY2\nEND # dead zones next\n");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(Actions(*context, "CT_KEY").size(), 1u);
    EXPECT_TRUE(Actions(*context, "CT_KEY2").empty());
    // The dead zones exist only if END was recognised with a comment behind it.
    EXPECT_NE(context->GetDeadzones(), nullptr);
}

TEST_F(InputContextTest, DuplicateLinesStayAndRawNamesListEveryTable)
{
    auto context = Load("ACTION_A = CT_KEY\nACTION_A = CT_KEY\nSTATE_A = CT_KEY\nRANGE_A = CT_STICK\n");
    // Repeated mappings are kept, so one press of CT_KEY yields ACTION_A twice.
    EXPECT_EQ(Actions(*context, "CT_KEY").size(), 2u);
    std::vector<std::string> raws = context->GetRawInputNames();
    std::sort(raws.begin(), raws.end());
    // A raw name is listed once for each table it is in: CT_KEY for actions, where its two lines
    // count once, and again for states. The list is sorted first so that the tables' own order
    // does not matter.
    EXPECT_EQ(raws, (std::vector<std::string>{"CT_KEY", "CT_KEY", "CT_STICK"}));
}

TEST_F(InputContextTest, BuiltInContext)
{
    Input::InputContext context;
    EXPECT_EQ(context.GetName(), "Default Context");
    std::vector<Input::MappedName> names;
    ASSERT_TRUE(context.FindActions(Input::RawInput::Key("RAW_A"), names));
    EXPECT_EQ(names[0].name, "ACTION_A");
    EXPECT_EQ(names[0].Edge(), Input::ActionEdge::Down);
    // The vector is reused without clearing and the new name is expected at index 0, so a lookup
    // must replace the earlier contents, not append to them.
    ASSERT_TRUE(context.FindStates(Input::RawInput::Key("RAW_D"), names));
    EXPECT_EQ(names[0].name, "STATE_D");
    ASSERT_TRUE(context.FindRanges(Input::RawInput::Key("RAW_LEFT_STICK"), names));
    EXPECT_EQ(names[0].name, "RANGE_ONE");
    // RAW_A has an action but no state, and a lookup that finds nothing returns false.
    EXPECT_FALSE(context.FindStates(Input::RawInput::Key("RAW_A"), names));
    EXPECT_TRUE(context.GetDeadzones()->Contains(Input::MappedName("RANGE_ONE"), 100));
    EXPECT_NE(context.GetRangeConverter()->Find(Input::MappedName("RANGE_TWO")), nullptr);
    EXPECT_EQ(context.GetRawInputNames().size(), 5u);
}
