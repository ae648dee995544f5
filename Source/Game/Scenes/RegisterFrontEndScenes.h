#pragma once
// The front end's scenes by the names other libraries ask the scene registry
// for (the extra games and the match return to the main menu, push the exit
// question or go back to the mode list this way), and the names of the
// screens other libraries build that the main menu opens.

#include <string_view>

class SceneManager;

namespace FrontEnd
{
inline constexpr std::string_view kIntroSceneName = "Intro Scene";
inline constexpr std::string_view kMainMenuSceneName = "Game Main Menu Scene";
inline constexpr std::string_view kGameModeSelectSceneName = "GameMode Select Scene";
inline constexpr std::string_view kHowToPlaySceneName = "How To Play Scene";
inline constexpr std::string_view kOptionsSceneName = "Options Scene";
inline constexpr std::string_view kCreditsSceneName = "Credits Scene";
inline constexpr std::string_view kExitConfirmationSceneName = "Exit Confirmation Scene";
inline constexpr std::string_view kLevelEditorSceneName = "Level Editor";
inline constexpr std::string_view kPongSceneName = "Pong Scene";
inline constexpr std::string_view kTicTacToeSceneName = "TicTacToe Scene";
} // namespace FrontEnd

void RegisterFrontEndScenes(SceneManager& scenes);
