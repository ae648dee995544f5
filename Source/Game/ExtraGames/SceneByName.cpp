/*
 * Passes each request, and its bool answer, straight through SceneManager's static functions, so
 * callers can do with a forward declaration.
 */
#include "Game/ExtraGames/SceneByName.h"

#include "Engine/Source/Core/SceneManager.h"

namespace ExtraGames
{
bool ReplaceScenesByName(SceneManager& scenes, std::string_view name)
{
    return SceneManager::ReplaceScenesByName(&scenes, name);
}

bool PushSceneByName(SceneManager& scenes, std::string_view name)
{
    return SceneManager::PushSceneByName(&scenes, name);
}
} // namespace ExtraGames
