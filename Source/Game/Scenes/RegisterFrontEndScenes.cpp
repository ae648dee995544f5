/*
 * Enters the front end's scene classes in the scene manager, each with its id, its name and its
 * static Create, so that code which knows only a name can open one.
 */
#include "Game/Scenes/RegisterFrontEndScenes.h"

#include "Engine/Source/Core/SceneManager.h"
#include "Game/Scenes/CreditsScene.h"
#include "Game/Scenes/ExitConfirmationScene.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Game/Scenes/GameModeSelectScene.h"
#include "Game/Scenes/HowToPlayScene.h"
#include "Game/Scenes/IntroScene.h"
#include "Game/Scenes/OptionsScene.h"

namespace
{
// T supplies both the id and the creator, so the two cannot be mismatched. Only the pointer of
// name is passed on, so the view must end at a null character.
template <typename T> void Enter(SceneManager& scenes, std::string_view name)
{
    // The names are literals, so their text outlives the registry.
    scenes.RegisterScene(SceneId::Of<T>(), {name.data(), &Scene<T>::Create});
}
} // namespace

void RegisterFrontEndScenes(SceneManager& scenes)
{
    Enter<IntroScene>(scenes, FrontEnd::kIntroSceneName);
    Enter<GameMainMenuScene>(scenes, FrontEnd::kMainMenuSceneName);
    Enter<GameModeSelectScene>(scenes, FrontEnd::kGameModeSelectSceneName);
    Enter<HowToPlayScene>(scenes, FrontEnd::kHowToPlaySceneName);
    Enter<OptionsScene>(scenes, FrontEnd::kOptionsSceneName);
    Enter<CreditsScene>(scenes, FrontEnd::kCreditsSceneName);
    Enter<ExitConfirmationScene>(scenes, FrontEnd::kExitConfirmationSceneName);
}
