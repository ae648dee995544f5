#pragma once
// The accent-light table: sixteen groups of three colours (0-255), chosen by a
// player's fourth palette entry. A player's light and its shurikens' sparks
// glow in the first colour of its group.

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>

namespace AccentLights
{
struct Colour
{
    uint8_t r, g, b;
};
using Group = std::array<Colour, 3>;

inline constexpr std::array<Group, 16> kGroups = {{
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

// The first colour of the group, each channel over 255. A group outside the
// table (a palette entry no selection makes) takes group 0.
inline glm::vec3 FirstColour(int32_t group)
{
    const Group& colours = kGroups[group >= 0 && group < static_cast<int32_t>(kGroups.size()) ? group : 0];
    return glm::vec3(colours[0].r, colours[0].g, colours[0].b) / 255.0f;
}
} // namespace AccentLights
