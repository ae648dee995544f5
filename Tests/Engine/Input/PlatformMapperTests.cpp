/*
 * Checks the step from platform names in a map file to SDL numbers and the raw names bound to
 * them. A load fills a mapper's own lists for keys, buttons and axes, and also enters the names in
 * one table shared by the whole process. That table keeps its entries between loads and mappers,
 * so each test that binds names uses its own prefix, KM1 to KM6. Faulty lines are reported on the
 * error stream, which the tests compare word for word.
 */
#include "Engine/Source/Input/InputPlatformMapper.h"
#include "Engine/Source/Input/PlatformNames.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A null list, the answer for a code with no binding, gives an empty vector, so a missing binding
// fails a comparison instead of crashing the test.
std::vector<std::string> Names(const InputPlatformMapper::RawInputList* list)
{
    std::vector<std::string> names;
    if (list)
        for (const Input::RawInput& raw : *list)
            names.push_back(raw.name);
    return names;
}

// Loads the text and returns what was written to the standard error stream.
std::string LoadCapturingErrors(InputPlatformMapper& mapper, const std::string& text)
{
    // Capturing starts just before the load and ends right after it, so the returned text holds
    // the messages of this one load.
    testing::internal::CaptureStderr();
    mapper.LoadText(text, "keys.map");
    return testing::internal::GetCapturedStderr();
}
} // namespace

TEST(PlatformNames, CodesClassifyIntoSdlNumbers)
{
    struct Case
    {
        const char* name;
        Input::PlatformClass platformClass;
        int32_t sdlValue;
    };
    // Key values are SDL scancodes, where the digits run from 1 to 9 and then 0: KEYCODE_9 is 38
    // and KEYCODE_0 is 39. The last three rows are known names that stand for no input, so they
    // have a code but class None and value 0.
    const Case cases[] = {
        {"CONTROLLER_BUTTON_A", Input::PlatformClass::Button, 0},
        {"CONTROLLER_BUTTON_TOUCHPAD", Input::PlatformClass::Button, 20},
        {"CONTROLLER_AXIS_LEFTX", Input::PlatformClass::Axis, 0},
        {"CONTROLLER_AXIS_TRIGGERRIGHT", Input::PlatformClass::Axis, 5},
        {"KEYCODE_SPACE", Input::PlatformClass::Key, 44},
        {"KEYCODE_0", Input::PlatformClass::Key, 39},
        {"KEYCODE_9", Input::PlatformClass::Key, 38},
        {"KEYCODE_Z", Input::PlatformClass::Key, 29},
        {"KEYCODE_F12", Input::PlatformClass::Key, 69},
        {"KEYCODE_KP_0", Input::PlatformClass::Key, 98},
        {"KEYCODE_KP_9", Input::PlatformClass::Key, 97},
        {"KEYCODE_DOWN", Input::PlatformClass::Key, 81},
        {"CONTROLLER_BUTTON_MAX", Input::PlatformClass::None, 0},
        {"CONTROLLER_AXIS_INVALID", Input::PlatformClass::None, 0},
        {"KEYCODE_UNKNOWN", Input::PlatformClass::None, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::optional<int32_t> code = Input::FindPlatformCode(c.name);
        // A fatal check, because the code is dereferenced on the next line.
        ASSERT_TRUE(code.has_value());
        Input::PlatformInput platform = Input::ClassifyPlatformCode(*code);
        EXPECT_EQ(platform.platformClass, c.platformClass);
        EXPECT_EQ(platform.sdlValue, c.sdlValue);
        // The code must also lead back to the name it was found by.
        EXPECT_EQ(Input::PlatformName(*code), c.name);
    }
    // The platform code is a number of its own and not the SDL value: KEYCODE_DOWN has code 109
    // but scancode 81.
    EXPECT_EQ(Input::FindPlatformCode("KEYCODE_DOWN"), 109);
    EXPECT_FALSE(Input::FindPlatformCode("KEYBOARD_KEY_MAX").has_value());
    EXPECT_FALSE(Input::FindPlatformCode("keycode_a").has_value()) << "callers upper-case first";
}

TEST(PlatformMapper, BindsBothSidesInAnyCase)
{
    InputPlatformMapper mapper;
    EXPECT_EQ(LoadCapturingErrors(mapper, "km1_a = keycode_a\nKM1_B = KEYCODE_A\nKm1_Stick = controller_axis_leftx\n"
                                          "KM1_Pad = CONTROLLER_BUTTON_A # south face button\n"),
              "");
    // One key may carry several names, listed in the order of the file.
    EXPECT_EQ(Names(mapper.FindKey(4)), (std::vector<std::string>{"KM1_A", "KM1_B"}));
    // Axis 0 and button 0 are both bound here without clashing, since each class has its own
    // lookup.
    EXPECT_EQ(Names(mapper.FindAxis(0)), std::vector<std::string>{"KM1_STICK"});
    EXPECT_EQ(Names(mapper.FindButton(0)), std::vector<std::string>{"KM1_PAD"});
    // Scancode 5 is KEYCODE_B, which the text does not bind. The answer is null, not an empty
    // list.
    EXPECT_EQ(mapper.FindKey(5), nullptr);

    const Input::RawInput* stick = RawInputTable::Get().Find(Input::RawInput::Key("KM1_STICK"));
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->kind, Input::RawInputKind::Axis);
    EXPECT_EQ(stick->code, 0);
    const Input::RawInput* key = RawInputTable::Get().Find(Input::RawInput::Key("KM1_A"));
    ASSERT_NE(key, nullptr);
    // A keyboard key is stored as a Button too, so the kind tells digital from axis input and not
    // keyboard from controller.
    EXPECT_EQ(key->kind, Input::RawInputKind::Button);
    EXPECT_EQ(key->code, 4);
}

TEST(PlatformMapper, FirstBindingOfANameFixesItsTableEntry)
{
    InputPlatformMapper mapper;
    // Both lines bind in the mapper, but the shared table keeps the entry from the first. The code
    // proves it, 4 for the key against 0 for the button, while the kind would be Button either
    // way.
    LoadCapturingErrors(mapper, "KM2_X = KEYCODE_A\nKM2_X = CONTROLLER_BUTTON_A\n");
    EXPECT_EQ(Names(mapper.FindKey(4)), std::vector<std::string>{"KM2_X"});
    EXPECT_EQ(Names(mapper.FindButton(0)), std::vector<std::string>{"KM2_X"});
    const Input::RawInput* raw = RawInputTable::Get().Find(Input::RawInput::Key("KM2_X"));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->code, 4);
    EXPECT_EQ(raw->kind, Input::RawInputKind::Button);
}

TEST(PlatformMapper, EmptyAndCommentOnlyFilesBindNothing)
{
    for (const char* text : {"", "\n\n", "# only a note\n   # another\n", "   \t \n"})
    {
        InputPlatformMapper mapper;
        EXPECT_EQ(LoadCapturingErrors(mapper, text), "");
        EXPECT_EQ(mapper.FindKey(4), nullptr);
    }
}

TEST(PlatformMapper, NamesThatBindNothingAreAccepted)
{
    InputPlatformMapper mapper;
    EXPECT_EQ(LoadCapturingErrors(mapper, "KM3_A = KEYCODE_UNKNOWN\nKM3_B = CONTROLLER_BUTTON_INVALID\n"
                                          "KM3_C = CONTROLLER_BUTTON_MAX\nKM3_D = CONTROLLER_AXIS_INVALID\n"
                                          "KM3_E = CONTROLLER_AXIS_MAX\nKM3_F = KEYCODE_F\n"),
              "");
    // Names of class None load without a message, yet the raw name gets no entry in the table.
    EXPECT_EQ(RawInputTable::Get().Find(Input::RawInput::Key("KM3_A")), nullptr);
    // The last line still binds, so the five before it did not stop the load.
    EXPECT_EQ(Names(mapper.FindKey(9)), std::vector<std::string>{"KM3_F"});
}

TEST(PlatformMapper, BadLinesAreReportedAndTheRestStillBinds)
{
    struct Case
    {
        const char* badLine;
        const char* message;
    };
    // The bad line is always the second of three, hence the 2 in every message. The blank before
    // '=' is required, and a platform name missing from the list is reported by name.
    const Case cases[] = {
        {"KM4_X = KEYCODE_NOPE", "\"keys.map\":2: Key not in bi map: KEYCODE_NOPE\n"},
        {"KM4_X = KEYBOARD_KEY_MAX", "\"keys.map\":2: Key not in bi map: KEYBOARD_KEY_MAX\n"},
        {"KM4_X KEYCODE_A", "\"keys.map\":2: Expected '=' after \"KM4_X\"\n"},
        {"KM4_X= KEYCODE_A", "\"keys.map\":2: Expected a blank between \"KM4_X\" and '='\n"},
        {"KM4_X =", "\"keys.map\":2: Failed to read a required value\n"},
        {"= KEYCODE_A", "\"keys.map\":2: Failed to read a required value\n"},
        {"KM4_X = KEYCODE_A KEYCODE_B", "\"keys.map\":2: Unexpected text after \"KEYCODE_A\"\n"},
        {"KM4_X Y = KEYCODE_A", "\"keys.map\":2: Expected one name before '=', found \"KM4_X Y\"\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.badLine);
        InputPlatformMapper mapper;
        // The good lines on either side show that a bad one costs only itself. Their names return
        // in every round, which does no harm because they always bind the same keys.
        std::string text = std::string("KM4_BEFORE = KEYCODE_B\n") + c.badLine + "\nKM4_AFTER = KEYCODE_C\n";
        EXPECT_EQ(LoadCapturingErrors(mapper, text), c.message);
        EXPECT_EQ(Names(mapper.FindKey(5)), std::vector<std::string>{"KM4_BEFORE"});
        EXPECT_EQ(Names(mapper.FindKey(6)), std::vector<std::string>{"KM4_AFTER"});
        // Several bad lines do name KEYCODE_A, scancode 4. A line with an error must bind nothing,
        // even when its first part could be read.
        EXPECT_EQ(mapper.FindKey(4), nullptr);
    }
}

TEST(PlatformMapper, LineNumbersCountCommentAndBlankLines)
{
    InputPlatformMapper mapper;
    EXPECT_EQ(LoadCapturingErrors(mapper, "# header\n\nKM5_A = KEYCODE_A\n   # note\nKM5_B = NOPE\n"),
              "\"keys.map\":5: Key not in bi map: NOPE\n");
}

TEST(PlatformMapper, LoadingAgainRebuildsTheMaps)
{
    InputPlatformMapper mapper;
    LoadCapturingErrors(mapper, "KM6_A = KEYCODE_A\n");
    // The second load replaces the lists of the first, so key 4 loses its name, while the shared
    // table still knows KM6_A.
    LoadCapturingErrors(mapper, "KM6_B = KEYCODE_B\n");
    EXPECT_EQ(mapper.FindKey(4), nullptr);
    EXPECT_EQ(Names(mapper.FindKey(5)), std::vector<std::string>{"KM6_B"});
    EXPECT_NE(RawInputTable::Get().Find(Input::RawInput::Key("KM6_A")), nullptr) << "the table never forgets";
}
