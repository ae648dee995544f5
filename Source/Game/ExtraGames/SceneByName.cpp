#include "Game/ExtraGames/SceneByName.h"

#include "Engine/Source/Core/SceneManager.h"

#include <iostream>

namespace ExtraGames
{
namespace
{
SceneId Find(SceneManager& scenes, std::string_view name)
{
    const SceneId scene = scenes.FindSceneByName(name);
    if (scene.type == nullptr)
        std::cout << "Extra games: no scene is registered as '" << name << "'; staying in this scene\n";
    return scene;
}
} // namespace

bool ReplaceScenesByName(SceneManager& scenes, std::string_view name)
{
    const SceneId scene = Find(scenes, name);
    if (scene.type == nullptr)
        return false;
    SceneManager::ReplaceScenes(&scenes, scene);
    return true;
}

bool PushSceneByName(SceneManager& scenes, std::string_view name)
{
    const SceneId scene = Find(scenes, name);
    if (scene.type == nullptr)
        return false;
    SceneManager::PushScene(&scenes, scene);
    return true;
}
} // namespace ExtraGames
