#pragma once
// The textures the level code asks for, by their registry names. The content
// manifest test checks them; the pictures are drawn from sources under
// Art/ClassicMode.

#include <array>
#include <string_view>

namespace LevelContent
{
// Platform tiles: 3 x 2 cells; (1, 0) inner, (0, 0) left end, (2, 1) right
// end or a platform alone.
inline constexpr std::string_view kPlatformCapsTexture = "ClassicMode:Environment:Textures:TilemapEditCaps";
inline constexpr int kPlatformCapsColumns = 3;
inline constexpr int kPlatformCapsRows = 2;

// The arenas' two backdrops (background and the depth map the lights read,
// each 640 x 360 over the whole view) and the border drawn over them, which
// frames the level exactly where an official level's outer solid tiles lie.
inline constexpr std::string_view kFactoryBackground = "ClassicMode:Environment:Textures:Background";
inline constexpr std::string_view kFactoryDepthMap = "ClassicMode:Environment:Textures:DepthMap";
inline constexpr std::string_view kHolodeckBackground = "LevelEditor:Environment:Textures:Background";
inline constexpr std::string_view kHolodeckDepthMap = "LevelEditor:Environment:Textures:DepthMap";
inline constexpr std::string_view kBorderTexture = "ClassicMode:Environment:Textures:BrokenCeiling";
inline constexpr std::array kBackdropTextures = {kFactoryBackground, kFactoryDepthMap, kHolodeckBackground,
                                                 kHolodeckDepthMap, kBorderTexture};
inline constexpr int kBackdropWidth = 640;
inline constexpr int kBackdropHeight = 360;
} // namespace LevelContent
