/*
 * Looks a scene up by its display name and queues the change only when the lookup succeeds;
 * Replace and Push differ only in the request they make.
 */
#include "Game/UI/SceneByName.h"

#include "Engine/Source/Core/SceneManager.h"

#include <iostream>

namespace SceneByName
{
namespace
{
SceneId Find(SceneManager& scenes, std::string_view name, std::string_view caller)
{
    const SceneId scene = scenes.FindSceneByName(name);
    // A null type marks a failed lookup. The id is returned all the same, so each caller tests it
    // again before it touches the stack.
    if (scene.type == nullptr)
        std::cout << caller << ": no scene is registered as '" << name << "'; staying in this scene\n";
    return scene;
}
} // namespace

bool Replace(SceneManager& scenes, std::string_view name, std::string_view caller)
{
    const SceneId scene = Find(scenes, name, caller);
    if (scene.type == nullptr)
        return false;
    SceneManager::ReplaceScenes(&scenes, scene);
    return true;
}

bool Push(SceneManager& scenes, std::string_view name, std::string_view caller)
{
    const SceneId scene = Find(scenes, name, caller);
    if (scene.type == nullptr)
        return false;
    SceneManager::PushScene(&scenes, scene);
    return true;
}
} // namespace SceneByName
