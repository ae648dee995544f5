#include "Game/Match/KorvaneGameMode.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/InputManager.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/ControlsScene.h"
#include "Game/Match/PlayerSelectScene.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/Stats.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Rendering/CLight.h"

namespace
{
void AddFactoryLights(X::Space& world)
{
    struct Light
    {
        glm::vec2 position;
        glm::vec4 colour;
    };
    static constexpr Light kLights[] = {
        {{90.0f, 317.0f}, {0.21f, 0.6f, 0.42f, 0.8f}},
        {{460.0f, 317.0f}, {0.21f, 0.6f, 0.42f, 0.8f}},
        {{360.0f, 317.0f}, {0.81f, 0.13f, 0.22f, 0.8f}},
    };
    for (const Light& light : kLights)
    {
        const X::Entity entity = world.CreateEntity();
        world.AddComponent<CTransform>(entity, light.position, glm::vec2(1.0f), 0.0f, 0.0f);
        world.AddComponent<CLight>(entity, light.colour, 16.0f);
    }
}

template <typename T> bool Is(const IScene* scene)
{
    return scene->GetSceneId() == SceneId::Of<T>();
}
} // namespace

KorvaneGameMode::KorvaneGameMode(SceneManager* sceneManager) : GameMode(sceneManager)
{
    scores.max_load_factor(1.0f);
    backdrops.push_back({"Factory", "ClassicMode:Environment:Textures:Background",
                         "ClassicMode:Environment:Textures:DepthMap", &AddFactoryLights});
    backdrops.push_back({"Holodeck", "LevelEditor:Environment:Textures:Background",
                         "LevelEditor:Environment:Textures:DepthMap", {}});
}

void KorvaneGameMode::Start()
{
    m_deviceConnected = Input::InputManager::OnDeviceConnected.Subscribe(
        this, +[](KorvaneGameMode* mode, int32_t device) { mode->OnPlayerJoined(device); });
    m_deviceDisconnected = Input::InputManager::OnDeviceDisconnected.Subscribe(
        this, +[](KorvaneGameMode* mode, int32_t device) { mode->OnPlayerLeft(device); });
    BuildSceneSequence();
    SceneManager* manager = GetSceneManager();
    m_scenePushed = manager->onScenePushed.Subscribe(
        this, +[](KorvaneGameMode* mode, IScene* scene) { mode->OnSceneEntered(scene); }, 0);
}

void KorvaneGameMode::Stop()
{
    SceneManager* manager = GetSceneManager();
    manager->onScenePushed.Unsubscribe(m_scenePushed);
    Input::InputManager::OnDeviceConnected.Unsubscribe(m_deviceConnected);
    Input::InputManager::OnDeviceDisconnected.Unsubscribe(m_deviceDisconnected);
    m_scenePushed = m_deviceConnected = m_deviceDisconnected = {};
}

void KorvaneGameMode::BuildSceneSequence()
{
    sceneSequence.insert(sceneSequence.end(),
                         {SceneId::Of<PlayerSelectScene>(), SceneId::Of<ControlsScene>(), SceneId::Of<ArenaScene>(),
                          SceneId::Of<ScoreTallyScene>(), SceneId::Of<WinnerScene>(), SceneId::Of<NoScene>()});
}

void KorvaneGameMode::CopyPlayers(const KorvaneGameMode& other)
{
    if (&other != this)
        players = other.players;
}

void KorvaneGameMode::OnPlayerJoined(int32_t deviceId)
{
    for (PlayerInfo& player : players)
    {
        if (player.id == deviceId)
        {
            player.present = true;
            return;
        }
    }
}

void KorvaneGameMode::OnPlayerLeft(int32_t deviceId)
{
    for (PlayerInfo& player : players)
    {
        if (player.id == deviceId)
        {
            player.present = false;
            return;
        }
    }
}

void KorvaneGameMode::SelectBackdrop(std::string_view name)
{
    for (size_t i = 0; i < backdrops.size(); ++i)
    {
        if (backdrops[i].name == name)
        {
            currentBackdrop = i;
            const ArenaBackdrop selected = backdrops[i];
            ArenaBackdropSelected.Invoke(selected);
            return;
        }
    }
}

void KorvaneGameMode::OnSceneEntered(IScene* scene)
{
    if (Is<ArenaScene>(scene))
    {
        Audio::SetState(MatchRules::kMatchStateGroup, MatchRules::kArenaState);
        MatchRules::StartRound(scores);
    }
    else if (Is<WinnerScene>(scene))
    {
        Audio::SetState(MatchRules::kMatchStateGroup, MatchRules::kWinnerState);
        std::vector<MatchRules::WinnerRow> rows = MatchRules::WinnerRows(scores);
        Stats::OnGameStarted(static_cast<int>(players.size()), rows.empty() ? -1 : rows.front().id);
        static_cast<WinnerScene*>(scene)->SetResults(std::move(rows), *this);
    }
}
