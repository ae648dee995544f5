#include "Game/ExtraGames/SceneByName.h"

#include "Game/UI/SceneByName.h"

namespace ExtraGames
{
bool ReplaceScenesByName(SceneManager& scenes, std::string_view name)
{
    return SceneByName::Replace(scenes, name, "Extra games");
}

bool PushSceneByName(SceneManager& scenes, std::string_view name)
{
    return SceneByName::Push(scenes, name, "Extra games");
}
} // namespace ExtraGames
