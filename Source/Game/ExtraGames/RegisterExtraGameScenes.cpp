/*
 * Ties each scene class to a display name and its Create function, so that the scene manager can
 * find it by class id or by name.
 */
#include "Game/ExtraGames/RegisterExtraGameScenes.h"

#include "Engine/Source/Core/SceneManager.h"
#include "Game/ExtraGames/MinesweeperGameScene.h"
#include "Game/ExtraGames/MinesweeperMenuScene.h"
#include "Game/ExtraGames/PongScene.h"
#include "Game/ExtraGames/TicTacToeScene.h"

void RegisterExtraGameScenes(SceneManager& scenes)
{
    scenes.RegisterScene(SceneId::Of<TicTacToeScene>(), {"TicTacToe Scene", &Scene<TicTacToeScene>::Create});
    scenes.RegisterScene(SceneId::Of<Minesweeper::MenuScene>(),
                         {"Minesweeper Menu", &Scene<Minesweeper::MenuScene>::Create});
    // The Minesweeper menu's Play button asks for this scene by its class id.
    scenes.RegisterScene(SceneId::Of<Minesweeper::GameScene>(),
                         {"Minesweeper Game", &Scene<Minesweeper::GameScene>::Create});
    scenes.RegisterScene(SceneId::Of<PongScene>(), {"Pong Scene", &Scene<PongScene>::Create});
}
