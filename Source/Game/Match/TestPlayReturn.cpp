#include "Game/Match/TestPlayReturn.h"

#include "Engine/Source/Core/Engine.h"
#include "Game/Levels/LevelData.h"
#include "Game/UI/SceneByName.h"

namespace TestPlay
{
bool ReturnToEditor(Engine& engine)
{
    if (!engine.levelData || !engine.levelData->testPlay)
        return false;
    engine.levelData->EndTestPlay();
    (void)SceneByName::Replace(engine.sceneManager, kEditorSceneName, "Test play");
    return true;
}
} // namespace TestPlay
