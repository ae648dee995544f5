#pragma once
// Enters the level editor and its five dialogs in the scene registry under
// their display names; the main menu and a finished test play reach the
// editor by its name, "Level Editor".

class SceneManager;

void RegisterLevelEditorScenes(SceneManager& scenes);
