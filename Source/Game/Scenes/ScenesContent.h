#pragma once
// The pictures of the front end's screens (intro, main menu, game-mode list,
// how to play, options, exit question), by their registry names. The
// scenes take their names from here and the content manifest test walks the
// same table. Drawn from the sources under Art/UI/Textures.

#include "Game/UI/ContentTexture.h"

#include <array>

namespace ScenesContent
{
inline constexpr std::string_view kIntroPackage = "UI:Textures:IntroScene";
inline constexpr std::string_view kMainMenuPackage = "UI:Textures:MainMenu";
inline constexpr std::string_view kGameModeSelectPackage = "UI:Textures:GameModeSelectScreen";
inline constexpr std::string_view kHowToPlayPackage = "UI:Textures:HowToPlayScreen";
inline constexpr std::string_view kOptionsPackage = "UI:Textures:OptionsScreen";
inline constexpr std::string_view kExitConfirmationPackage = "UI:Textures:ExitConfirmationScreen";

// How to play: the animation sheet's 10 x 11 cells, and each page's cells
// (page 0 holds one).
inline constexpr int kHowToAnimationColumns = 10;
inline constexpr int kHowToAnimationRows = 11;
struct CellRange
{
    int first;
    int last;
};
inline constexpr std::array kHowToPageCells = {CellRange{104, 104}, CellRange{0, 25}, CellRange{27, 51},
                                               CellRange{53, 77}, CellRange{79, 103}};

inline constexpr std::array kTextures = {
    ContentTexture{kIntroPackage, "Background", 640, 360},
    ContentTexture{kIntroPackage, "Collegium", 400, 96},
    ContentTexture{kIntroPackage, "SoundKit", 305, 270},
    ContentTexture{kIntroPackage, "QRT", 640, 360},
    ContentTexture{kIntroPackage, "Controls", 400, 277},
    ContentTexture{kMainMenuPackage, "Background", 640, 360},
    ContentTexture{kMainMenuPackage, "BackgroundOverlay", 640, 360},
    ContentTexture{kMainMenuPackage, "KV_Logo_Ascent_Flattened", 371, 210},
    ContentTexture{kMainMenuPackage, "FlairLeft", 128, 11},
    ContentTexture{kMainMenuPackage, "FlairRight", 128, 11},
    ContentTexture{kMainMenuPackage, "StartGame", 74, 14},
    ContentTexture{kMainMenuPackage, "ExitGame", 74, 14},
    ContentTexture{kGameModeSelectPackage, "Background", 640, 360},
    ContentTexture{kGameModeSelectPackage, "BackgroundOverlay", 640, 360},
    ContentTexture{kGameModeSelectPackage, "BackgroundLine", 640, 27},
    ContentTexture{kGameModeSelectPackage, "ButtonOutline", 260, 30},
    ContentTexture{kGameModeSelectPackage, "ButtonBack", 260, 30},
    ContentTexture{kHowToPlayPackage, "Background", 640, 360},
    ContentTexture{kHowToPlayPackage, "HowTo0", 354, 190},
    ContentTexture{kHowToPlayPackage, "HowTo1", 448, 252},
    ContentTexture{kHowToPlayPackage, "HowTo2", 448, 252},
    ContentTexture{kHowToPlayPackage, "HowTo3", 448, 252},
    ContentTexture{kHowToPlayPackage, "HowTo4", 448, 252},
    ContentTexture{kHowToPlayPackage, "RadioButton", 19, 19, 1, 2},
    ContentTexture{kHowToPlayPackage, "Animations", 80, 80, kHowToAnimationColumns, kHowToAnimationRows},
    ContentTexture{kOptionsPackage, "Background", 640, 360},
    ContentTexture{kOptionsPackage, "FlairRight", 256, 30},
    ContentTexture{kOptionsPackage, "WhiteArrow", 6, 11},
    ContentTexture{kExitConfirmationPackage, "Background", 640, 360},
    ContentTexture{kExitConfirmationPackage, "WhiteArrow", 16, 16},
};
} // namespace ScenesContent
