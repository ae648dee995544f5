#pragma once
// The pictures of the match's screens around the arena (player select,
// controls, modifiers, pause, score tally, winner), by their registry
// names; the scenes take their names from here and the content manifest
// test walks the same table.

#include "Game/UI/ContentTexture.h"

#include <array>

namespace MatchScreensContent
{
inline constexpr std::string_view kPlayerSelectPackage = "UI:Textures:PlayerSelectScreen";
inline constexpr std::string_view kControlsPackage = "UI:Textures:ControlsScene";
inline constexpr std::string_view kModifierPackage = "UI:Textures:ModifierScene";
inline constexpr std::string_view kPausePackage = "UI:Textures:PauseScreen";
inline constexpr std::string_view kScoreTallyPackage = "UI:Textures:ScoreTallyScreen";
inline constexpr std::string_view kWinnerPackage = "UI:Textures:WinnerScreen";
inline constexpr std::string_view kTexturesPackage = "UI:Textures";

inline constexpr std::array kTextures = {
    ContentTexture{kPlayerSelectPackage, "Background", 640, 360},
    ContentTexture{kPlayerSelectPackage, "BackButtonBackground", 72, 41},
    ContentTexture{kPlayerSelectPackage, "BackButtonBar", 40, 41}, // tinted
    ContentTexture{kPlayerSelectPackage, "Frame", 120, 180},       // tinted
    ContentTexture{kPlayerSelectPackage, "FrameBackground", 120, 180},
    ContentTexture{kPlayerSelectPackage, "FlairLeft", 60, 20},
    ContentTexture{kPlayerSelectPackage, "FlairRight", 60, 20},
    ContentTexture{kPlayerSelectPackage, "Glow", 80, 100},
    ContentTexture{kPlayerSelectPackage, "Button", 70, 16},
    ContentTexture{kPlayerSelectPackage, "Hex", 14, 16}, // tinted
    ContentTexture{kControlsPackage, "Background", 640, 360},
    ContentTexture{kControlsPackage, "Controls", 455, 273},
    ContentTexture{kModifierPackage, "Background", 640, 360},
    ContentTexture{kModifierPackage, "RoundedSquare", 150, 40},
    ContentTexture{kPausePackage, "Line", 324, 29},
    ContentTexture{kPausePackage, "WhiteArrow", 13, 22},
    ContentTexture{kPausePackage, "Keyboard", 240, 90},
    ContentTexture{kPausePackage, "Controller", 360, 200},
    ContentTexture{kScoreTallyPackage, "Background", 640, 360},
    ContentTexture{kScoreTallyPackage, "FlairLeft", 200, 30},
    ContentTexture{kScoreTallyPackage, "FlairRight", 200, 30},
    ContentTexture{kWinnerPackage, "Background", 640, 360},
    ContentTexture{kTexturesPackage, "Square", 125, 40},
};
} // namespace MatchScreensContent
