#pragma once
// The textures the level code asks for, by their registry names. The content
// manifest test checks them; the pictures are drawn from sources under
// Art/ClassicMode.

#include <string_view>

namespace LevelContent
{
// Platform tiles: 3 x 2 cells; (1, 0) inner, (0, 0) left end, (2, 1) right
// end or a platform alone.
inline constexpr std::string_view kPlatformCapsTexture = "ClassicMode:Environment:Textures:TilemapEditCaps";
inline constexpr int kPlatformCapsColumns = 3;
inline constexpr int kPlatformCapsRows = 2;
} // namespace LevelContent
