#pragma once
// Enters the four extra-game scenes in the scene registry under their display
// names. The Minesweeper menu is reached only through its row here.

class SceneManager;

void RegisterExtraGameScenes(SceneManager& scenes);
