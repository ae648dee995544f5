#pragma once
// The registered display names of the editor's scenes and of the one scene
// it reaches by name (the main menu belongs to a library above this one).

#include <string_view>

namespace LevelEditorSceneNames
{
inline constexpr std::string_view kEditor = "Level Editor";
inline constexpr std::string_view kNew = "Level Editor New Scene";
inline constexpr std::string_view kValidation = "Level Editor Validation Scene";
inline constexpr std::string_view kLoad = "Level Editor Load Scene";
inline constexpr std::string_view kSaveAs = "Level Editor SaveAs Scene";
inline constexpr std::string_view kTest = "Level Editor Test Scene";
inline constexpr std::string_view kMainMenu = "Game Main Menu Scene";
} // namespace LevelEditorSceneNames
