#pragma once
// The extra games return to scenes they do not link (the main menu lives in
// the front-end library above this one), so they name them by their display
// name in the scene registry. A name nobody registered is refused with a
// message and the stack is left alone, so a build without the front end keeps
// its current scene instead of ending on an empty stack.

#include <string_view>

class SceneManager;

namespace ExtraGames
{
inline constexpr std::string_view kMainMenuSceneName = "Game Main Menu Scene";
inline constexpr std::string_view kExitConfirmationSceneName = "Exit Confirmation Scene";

// Queues a replace-all with the scene registered as `name`; false, changing
// nothing, when no class is registered under it.
bool ReplaceScenesByName(SceneManager& scenes, std::string_view name);
// Queues a push of the scene registered as `name`; false when there is none.
bool PushSceneByName(SceneManager& scenes, std::string_view name);
} // namespace ExtraGames
