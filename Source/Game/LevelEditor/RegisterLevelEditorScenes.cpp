/*
 * Ties each editor scene type to its display name in the scene manager, through one template that
 * takes the id and the create function from the same type, so the two cannot be mismatched.
 */
#include "Game/LevelEditor/RegisterLevelEditorScenes.h"

#include "Engine/Source/Core/SceneManager.h"
#include "Game/LevelEditor/LevelEditorLoadScene.h"
#include "Game/LevelEditor/LevelEditorNewScene.h"
#include "Game/LevelEditor/LevelEditorSaveAsScene.h"
#include "Game/LevelEditor/LevelEditorScene.h"
#include "Game/LevelEditor/LevelEditorSceneNames.h"
#include "Game/LevelEditor/LevelEditorTestScene.h"
#include "Game/LevelEditor/LevelEditorValidationScene.h"

namespace
{
// Only the character pointer is passed on, without the length, so a name must end in a null
// character, as string literals do.
template <typename T> void Register(SceneManager& scenes, std::string_view name)
{
    // The names are static texts, so their characters outlive the registry.
    scenes.RegisterScene(SceneId::Of<T>(), {name.data(), &Scene<T>::Create});
}
} // namespace

void RegisterLevelEditorScenes(SceneManager& scenes)
{
    using namespace LevelEditorSceneNames;
    Register<LevelEditorScene>(scenes, kEditor);
    Register<LevelEditorNewScene>(scenes, kNew);
    Register<LevelEditorValidationScene>(scenes, kValidation);
    Register<LevelEditorLoadScene>(scenes, kLoad);
    Register<LevelEditorSaveAsScene>(scenes, kSaveAs);
    Register<LevelEditorTestScene>(scenes, kTest);
}
