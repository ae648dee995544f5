/*
 * Ends a running level test in the level data first, then queues the editor scene in place of the
 * whole stack.
 */
#include "Game/Match/TestPlayReturn.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Game/Levels/LevelData.h"

namespace TestPlay
{
bool ReturnToEditor(Engine& engine)
{
    if (!engine.levelData || !engine.levelData->testPlay)
        return false;
    engine.levelData->EndTestPlay();
    (void)SceneManager::ReplaceScenesByName(&engine.sceneManager, kEditorSceneName);
    return true;
}
} // namespace TestPlay
