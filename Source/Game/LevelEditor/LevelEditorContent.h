#pragma once
// The pictures of the level editor's screens, by their registry names; the
// editor takes its names from here and the content manifest test walks the
// same table. Pictures marked tinted are white for the editor's colours.

#include "Game/UI/ContentTexture.h"

#include <array>

namespace LevelEditorContent
{
inline constexpr std::string_view kEditorPackage = "UI:Textures:LevelEditorScene";
inline constexpr std::string_view kLoadPackage = "UI:Textures:LevelEditorLoadScene";
inline constexpr std::string_view kNewPackage = "UI:Textures:LevelEditorNewScene";
inline constexpr std::string_view kTestPackage = "UI:Textures:LevelEditorTestScene";
inline constexpr std::string_view kSaveAsPackage = "UI:Textures:LevelEditorSaveAsScene";
inline constexpr std::string_view kValidationPackage = "UI:Textures:LevelEditorValidationScene";

inline constexpr std::array kTextures = {
    ContentTexture{kEditorPackage, "Background", 640, 360},
    ContentTexture{kEditorPackage, "SquareOutline", 12, 12}, // tinted
    ContentTexture{kEditorPackage, "Square", 10, 10},        // tinted
    ContentTexture{kEditorPackage, "Tab", 100, 20},          // tinted
    ContentTexture{kEditorPackage, "TilePlain", 25, 25},     // tinted
    ContentTexture{kEditorPackage, "RoninFill", 41, 51},     // tinted
    ContentTexture{kEditorPackage, "IconTools", 32, 32, 1, 2},
    ContentTexture{kEditorPackage, "IconOps", 32, 32, 1, 2},
    ContentTexture{kEditorPackage, "Button", 190, 30, 1, 2}, // drawn 100 to 190 wide
    ContentTexture{kEditorPackage, "TileArrow", 190, 45},
    ContentTexture{kEditorPackage, "DpadUp", 30, 30},
    ContentTexture{kEditorPackage, "Controls", 500, 250},
    ContentTexture{kEditorPackage, "Arrow", 8, 19},
    ContentTexture{kLoadPackage, "Background", 640, 360},
    ContentTexture{kLoadPackage, "Button", 250, 30, 1, 2},
    ContentTexture{kLoadPackage, "LeftArrow", 14, 9},
    ContentTexture{kLoadPackage, "RightArrow", 15, 15},
    ContentTexture{kLoadPackage, "RoundedSquare", 300, 240},
    ContentTexture{kNewPackage, "Background", 640, 360},
    ContentTexture{kNewPackage, "Button", 250, 30, 1, 2}, // drawn 130 to 250 wide
    ContentTexture{kTestPackage, "Background", 640, 360},
    ContentTexture{kTestPackage, "Button", 250, 30, 1, 2},
    ContentTexture{kSaveAsPackage, "Background", 640, 360},
    ContentTexture{kSaveAsPackage, "RightArrow", 15, 15},
    ContentTexture{kSaveAsPackage, "Button", 320, 30, 1, 2},
    ContentTexture{kSaveAsPackage, "Bar", 320, 4},
    ContentTexture{kSaveAsPackage, "OutlineVertical", 15, 20},
    ContentTexture{kValidationPackage, "Background", 640, 360},
    ContentTexture{kValidationPackage, "CheckBox", 30, 30, 2, 2},   // ticked across, focused down
    ContentTexture{kValidationPackage, "CrossCheck", 20, 20, 1, 2}, // the cross above
    ContentTexture{kValidationPackage, "RoundedSquare", 270, 180},
};
} // namespace LevelEditorContent
