#pragma once
// The fixed table of platform names that the platform key map binds raw
// inputs to. A name's position is its platform code; the code's range tells
// whether it stands for a controller button, a controller axis or a key, and
// converts to SDL's own number for it. The last name, "KEYBOARD_KEY_MAX",
// marks the end of the table and is not a name a file may use.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Input
{
enum class PlatformClass
{
    None,   // accepted names that bind nothing ("KEYCODE_UNKNOWN" and the like)
    Button, // SDL game-controller button
    Axis,   // SDL game-controller axis
    Key,    // SDL scancode
};

struct PlatformInput
{
    PlatformClass platformClass = PlatformClass::None;
    int32_t sdlValue = 0; // button number, axis number or scancode
};

// Code of an upper-case platform name, or nothing for a name outside the table.
std::optional<int32_t> FindPlatformCode(std::string_view upperName);

// Name at a code; empty outside 0 to 109.
std::string_view PlatformName(int32_t code);

// What a code stands for in SDL's terms.
PlatformInput ClassifyPlatformCode(int32_t code);
} // namespace Input
