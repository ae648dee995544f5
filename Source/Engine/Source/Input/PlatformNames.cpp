/*
 * Translates between platform names, platform codes and SDL's own numbers. A code is a position:
 * the controller names come first and the keys follow, so the two arrays together define the
 * numbering. The name lookup is built from PlatformName and so cannot disagree with it, while
 * ClassifyPlatformCode turns a code into the class and value that SDL events use.
 */
#include "Engine/Source/Input/PlatformNames.h"

#include <array>
#include <string>
#include <unordered_map>

namespace Input
{
namespace
{
// A key's platform code comes from its row, not from its scancode: row i has code 32 + i.
// Inserting or moving a row renumbers the rows after it.
struct NamedKey
{
    std::string_view name;
    int32_t scancode;
};

// Platform codes 0 to 31: controller buttons and axes in SDL's order.
constexpr std::array<std::string_view, 32> kControllerNames = {
    "CONTROLLER_BUTTON_INVALID",
    "CONTROLLER_BUTTON_A",
    "CONTROLLER_BUTTON_B",
    "CONTROLLER_BUTTON_X",
    "CONTROLLER_BUTTON_Y",
    "CONTROLLER_BUTTON_BACK",
    "CONTROLLER_BUTTON_GUIDE",
    "CONTROLLER_BUTTON_START",
    "CONTROLLER_BUTTON_LEFTSTICK",
    "CONTROLLER_BUTTON_RIGHTSTICK",
    "CONTROLLER_BUTTON_LEFTSHOULDER",
    "CONTROLLER_BUTTON_RIGHTSHOULDER",
    "CONTROLLER_BUTTON_DPAD_UP",
    "CONTROLLER_BUTTON_DPAD_DOWN",
    "CONTROLLER_BUTTON_DPAD_LEFT",
    "CONTROLLER_BUTTON_DPAD_RIGHT",
    "CONTROLLER_BUTTON_MISC1",
    "CONTROLLER_BUTTON_PADDLE1",
    "CONTROLLER_BUTTON_PADDLE2",
    "CONTROLLER_BUTTON_PADDLE3",
    "CONTROLLER_BUTTON_PADDLE4",
    "CONTROLLER_BUTTON_TOUCHPAD",
    "CONTROLLER_BUTTON_MAX",
    "CONTROLLER_AXIS_INVALID",
    "CONTROLLER_AXIS_LEFTX",
    "CONTROLLER_AXIS_LEFTY",
    "CONTROLLER_AXIS_RIGHTX",
    "CONTROLLER_AXIS_RIGHTY",
    "CONTROLLER_AXIS_TRIGGERLEFT",
    "CONTROLLER_AXIS_TRIGGERRIGHT",
    "CONTROLLER_AXIS_MAX",
    "KEYCODE_UNKNOWN",
};

// Platform codes 32 to 109, each with its SDL scancode.
constexpr std::array<NamedKey, 78> kKeys = {{
    {"KEYCODE_SPACE", 44},
    {"KEYCODE_APOSTROPHE", 52},
    {"KEYCODE_COMMA", 54},
    {"KEYCODE_MINUS", 45},
    {"KEYCODE_PERIOD", 55},
    {"KEYCODE_SLASH", 56},
    {"KEYCODE_0", 39},
    {"KEYCODE_1", 30},
    {"KEYCODE_2", 31},
    {"KEYCODE_3", 32},
    {"KEYCODE_4", 33},
    {"KEYCODE_5", 34},
    {"KEYCODE_6", 35},
    {"KEYCODE_7", 36},
    {"KEYCODE_8", 37},
    {"KEYCODE_9", 38},
    {"KEYCODE_SEMICOLON", 51},
    {"KEYCODE_EQUAL", 46},
    {"KEYCODE_A", 4},
    {"KEYCODE_B", 5},
    {"KEYCODE_C", 6},
    {"KEYCODE_D", 7},
    {"KEYCODE_E", 8},
    {"KEYCODE_F", 9},
    {"KEYCODE_G", 10},
    {"KEYCODE_H", 11},
    {"KEYCODE_I", 12},
    {"KEYCODE_J", 13},
    {"KEYCODE_K", 14},
    {"KEYCODE_L", 15},
    {"KEYCODE_M", 16},
    {"KEYCODE_N", 17},
    {"KEYCODE_O", 18},
    {"KEYCODE_P", 19},
    {"KEYCODE_Q", 20},
    {"KEYCODE_R", 21},
    {"KEYCODE_S", 22},
    {"KEYCODE_T", 23},
    {"KEYCODE_U", 24},
    {"KEYCODE_V", 25},
    {"KEYCODE_W", 26},
    {"KEYCODE_X", 27},
    {"KEYCODE_Y", 28},
    {"KEYCODE_Z", 29},
    {"KEYCODE_LEFT_BRACKET", 47},
    {"KEYCODE_BACKSLASH", 49},
    {"KEYCODE_RIGHT_BRACKET", 48},
    {"KEYCODE_ESCAPE", 41},
    {"KEYCODE_ENTER", 40},
    {"KEYCODE_TAB", 43},
    {"KEYCODE_BACKSPACE", 42},
    {"KEYCODE_INSERT", 73},
    {"KEYCODE_F1", 58},
    {"KEYCODE_F2", 59},
    {"KEYCODE_F3", 60},
    {"KEYCODE_F4", 61},
    {"KEYCODE_F5", 62},
    {"KEYCODE_F6", 63},
    {"KEYCODE_F7", 64},
    {"KEYCODE_F8", 65},
    {"KEYCODE_F9", 66},
    {"KEYCODE_F10", 67},
    {"KEYCODE_F11", 68},
    {"KEYCODE_F12", 69},
    {"KEYCODE_KP_0", 98},
    {"KEYCODE_KP_1", 89},
    {"KEYCODE_KP_2", 90},
    {"KEYCODE_KP_3", 91},
    {"KEYCODE_KP_4", 92},
    {"KEYCODE_KP_5", 93},
    {"KEYCODE_KP_6", 94},
    {"KEYCODE_KP_7", 95},
    {"KEYCODE_KP_8", 96},
    {"KEYCODE_KP_9", 97},
    {"KEYCODE_RIGHT", 79},
    {"KEYCODE_LEFT", 80},
    {"KEYCODE_UP", 82},
    {"KEYCODE_DOWN", 81},
}};

// The first key code follows the last controller name, so it is 32 here. Adding a controller name
// would shift every key code, and the literal bounds in ClassifyPlatformCode would need checking.
constexpr int32_t kFirstKeyCode = static_cast<int32_t>(kControllerNames.size());
// One past the last valid code: 32 + 78 = 110.
constexpr int32_t kCodeCount = kFirstKeyCode + static_cast<int32_t>(kKeys.size());

const std::unordered_map<std::string_view, int32_t>& NameToCode()
{
    // Built once, on the first lookup, and shared by later ones. The string_view keys stay valid
    // because they point at string literals.
    static const auto table = []
    {
        std::unordered_map<std::string_view, int32_t> names;
        // emplace keeps the first entry for a name, so if a name were listed twice the lower code
        // would win.
        for (int32_t code = 0; code < kCodeCount; ++code)
            names.emplace(PlatformName(code), code);
        return names;
    }();
    return table;
}
} // namespace

// Matches exactly, so the caller must upper-case the name first. Placeholder names such as
// KEYCODE_UNKNOWN are found as well; ClassifyPlatformCode sorts them out afterwards.
std::optional<int32_t> FindPlatformCode(std::string_view upperName)
{
    auto it = NameToCode().find(upperName);
    if (it == NameToCode().end())
        return std::nullopt;
    return it->second;
}

std::string_view PlatformName(int32_t code)
{
    // Checked before either array is indexed; a negative code or one from 110 up gives an empty
    // view.
    if (code < 0 || code >= kCodeCount)
        return {};
    if (code < kFirstKeyCode)
        return kControllerNames[code];
    return kKeys[code - kFirstKeyCode].name;
}

PlatformInput ClassifyPlatformCode(int32_t code)
{
    // SDL numbers buttons from 0, while code 0 is the invalid entry, hence the shift by one:
    // CONTROLLER_BUTTON_A is code 1 and SDL button 0, CONTROLLER_BUTTON_TOUCHPAD is code 21 and
    // button 20.
    if (code >= 1 && code <= 21)
        return {PlatformClass::Button, code - 1};
    // Axes start after the button limit (22) and the invalid axis (23): CONTROLLER_AXIS_LEFTX is
    // 24 and becomes axis 0, CONTROLLER_AXIS_TRIGGERRIGHT is 29 and becomes 5.
    if (code >= 24 && code <= 29)
        return {PlatformClass::Axis, code - 24};
    // Keys need the table, as scancodes do not follow code order: code 32 is KEYCODE_SPACE with
    // scancode 44, code 109 is KEYCODE_DOWN with 81.
    if (code >= kFirstKeyCode && code < kCodeCount)
        return {PlatformClass::Key, kKeys[code - kFirstKeyCode].scancode};
    // Reached by the placeholders 0, 22, 23, 30 and 31 and by codes outside the table.
    return {};
}
} // namespace Input
