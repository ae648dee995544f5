#pragma once
// The two colour tables of the fighters, indexed by palette entries: the
// player colour (entry 0; the player-select panels show the same table) and
// the accent-light groups (entry 3; the light takes a group's first colour,
// the shuriken sparks use the others). Rows are 0-255 RGB; an index outside
// the table takes the nearest row.

#include <algorithm>
#include <array>
#include <cstdint>
#include <glm/vec3.hpp>

namespace PlayerColours
{
using Rgb = std::array<uint8_t, 3>;
inline constexpr size_t kRows = 16;

inline constexpr std::array<Rgb, kRows> kPlayerColours = {{
    {206, 32, 56},
    {234, 109, 0},
    {255, 221, 47},
    {118, 226, 29},
    {70, 147, 51},
    {0, 214, 174},
    {102, 209, 255},
    {30, 108, 204},
    {146, 48, 165},
    {185, 121, 196},
    {255, 131, 148},
    {232, 64, 190},
    {228, 228, 228},
    {119, 119, 119},
    {44, 44, 61},
    {112, 37, 32},
}};

inline constexpr std::array<std::array<Rgb, 3>, kRows> kAccentLights = {{
    {{{255, 56, 72}, {158, 0, 26}, {224, 24, 61}}},
    {{{255, 136, 50}, {229, 51, 32}, {229, 94, 32}}},
    {{{234, 221, 0}, {209, 132, 0}, {239, 167, 0}}},
    {{{142, 193, 0}, {49, 135, 0}, {70, 163, 0}}},
    {{{44, 204, 74}, {18, 130, 59}, {23, 165, 73}}},
    {{{0, 255, 150}, {54, 153, 106}, {27, 204, 128}}},
    {{{56, 195, 255}, {24, 128, 247}, {24, 167, 244}}},
    {{{71, 154, 255}, {0, 110, 255}, {38, 132, 255}}},
    {{{252, 119, 255}, {142, 52, 216}, {214, 81, 219}}},
    {{{185, 121, 196}, {120, 77, 160}, {146, 94, 193}}},
    {{{255, 89, 138}, {211, 12, 102}, {224, 60, 123}}},
    {{{242, 58, 205}, {188, 26, 134}, {226, 31, 161}}},
    {{{204, 197, 199}, {132, 128, 130}, {158, 153, 155}}},
    {{{181, 148, 148}, {130, 101, 101}, {150, 120, 120}}},
    {{{107, 127, 160}, {76, 90, 114}, {87, 103, 130}}},
    {{{211, 155, 112}, {153, 95, 74}, {181, 111, 88}}},
}};

inline constexpr size_t Row(int32_t index)
{
    return static_cast<size_t>(std::clamp<int32_t>(index, 0, static_cast<int32_t>(kRows) - 1));
}

inline constexpr glm::vec3 ToUnit(const Rgb& rgb)
{
    return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
}

// The player colour of a palette's entry 0, channels 0-1.
inline constexpr glm::vec3 PlayerColour(int32_t row)
{
    return ToUnit(kPlayerColours[Row(row)]);
}

// Colour `which` (0-2) of the accent group of a palette's entry 3, channels 0-1.
inline constexpr glm::vec3 AccentLight(int32_t group, size_t which = 0)
{
    return ToUnit(kAccentLights[Row(group)][which]);
}
} // namespace PlayerColours
