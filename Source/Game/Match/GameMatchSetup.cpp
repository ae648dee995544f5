/*
 * Connects the match code to the engine through services, frame hooks, a mode factory and scene
 * registrations. A mode made by the factory is handed to the holder as pending, and the hook that
 * runs after the scene actions puts it in place. The engine owns the services and the holder,
 * while the hooks and the factory keep plain pointers to the holder. Startup therefore has to come
 * first, and the holder has to stay alive as long as the hooks can be called.
 */
#include "Game/Match/GameMatchSetup.h"

#include "Engine/Source/Core/Engine.h"
#include "Game/Match/Achievements.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/DeathmatchClassicGameMode.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/ModifierScene.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/ControlsScene.h"
#include "Game/Match/OddballGameMode.h"
#include "Game/Match/PauseScene.h"
#include "Game/Match/PlayerSelectScene.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/Stats.h"
#include "Game/Match/UserStats.h"
#include "Game/Match/WinnerScene.h"

namespace GameMatch
{
void Startup(Engine& engine)
{
    engine.userStats = std::make_shared<UserStats>();
    engine.achievements = std::make_shared<Achievements>();
    // Stats receives plain pointers, so both services must already exist, and the engine's shared
    // pointers must keep them alive while Stats uses them.
    Stats::Install(engine.userStats.get(), engine.achievements.get());
    // The holder's constructor activates an empty mode that subscribes to the scene manager's
    // events, but no scene is pushed yet.
    engine.gameModeHolder = std::make_shared<GameModeHolder>(&engine.sceneManager);

    GameModeHolder* holder = engine.gameModeHolder.get();
    engine.beforeSceneUpdate = [holder](float dt) { holder->Update(dt); };
    engine.afterSceneActions = [holder] { holder->ApplyPendingMode(); };

    // The factory returns a borrowed pointer, since the holder already owns the mode. A second
    // request before the switch deletes the first mode, so callers must not keep the pointer
    // across requests. An index without a mode returns null and leaves a pending mode untouched.
    InstallGameModeFactory(
        [holder](int index) -> KorvaneGameMode*
        {
            KorvaneGameMode* mode = nullptr;
            if (index == GameModes::kClassicDeathmatch)
                mode = new DeathmatchClassicGameMode(holder->GetSceneManager());
            if (index == GameModes::kOddball)
                mode = new OddballGameMode(holder->GetSceneManager());
            if (index == GameModes::kNeoDeathmatch)
                mode = new DeathmatchNeoGameMode(holder->GetSceneManager());
            if (mode != nullptr)
                holder->SetPendingMode(mode);
            return mode;
        });
    // Scene sequences hold bare scene ids; these entries pair each id with the function that
    // creates the scene. A scene class added to a mode's sequence needs an entry too.
    engine.sceneManager.RegisterScene(SceneId::Of<ArenaScene>(),
                                      SceneInfo{"Arena Scene", &Scene<ArenaScene>::Create});
    engine.sceneManager.RegisterScene(SceneId::Of<PauseScene>(),
                                      SceneInfo{"Pause Scene", &Scene<PauseScene>::Create});
    engine.sceneManager.RegisterScene(SceneId::Of<WinnerScene>(),
                                      SceneInfo{"Winner Scene", &Scene<WinnerScene>::Create});
    engine.sceneManager.RegisterScene(SceneId::Of<PlayerSelectScene>(),
                                      SceneInfo{"Player Select Scene", &Scene<PlayerSelectScene>::Create});
    engine.sceneManager.RegisterScene(SceneId::Of<ControlsScene>(),
                                      SceneInfo{"Controls Scene", &Scene<ControlsScene>::Create});
    engine.sceneManager.RegisterScene(SceneId::Of<ScoreTallyScene>(),
                                      SceneInfo{"Score Tally Scene", &Scene<ScoreTallyScene>::Create});
    engine.sceneManager.RegisterScene(SceneId::Of<ModifierScene>(),
                                      SceneInfo{"Modifier Scene", &Scene<ModifierScene>::Create});
}

void StopMatch(Engine& engine)
{
    // The holder itself stays, merely without a running mode, so the frame hooks still point at a
    // living object.
    if (engine.gameModeHolder)
        engine.gameModeHolder->DestroyCurrentMode();
}

void SaveStatistics(Engine& engine)
{
    // The result is dropped on purpose: at this point a failed save changes nothing in the flow.
    if (engine.userStats)
        (void)engine.userStats->Save();
}
} // namespace GameMatch
