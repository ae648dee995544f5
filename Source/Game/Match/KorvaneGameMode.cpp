/*
 * Runs the common course of a match, from player selection through rounds and tallies to the
 * winner. Most of the work hangs on scene events: OnSceneLeft harvests results from a scene that
 * is going, and OnSceneEntered feeds the next one. Players, scores and targetScore live in the
 * mode and carry data between scenes that never meet. Since a step queues its pop before its push,
 * the data of the old scene is stored before the new scene asks for it.
 */
#include "Game/Match/KorvaneGameMode.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/InputManager.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/ControlsScene.h"
#include "Game/Match/PlayerSelectScene.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/Stats.h"
#include "Game/Match/UIPlayerSelect.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Players/ParticlePhysicsSystem.h"
#include "Game/Rendering/CLight.h"

namespace
{
// The lights are entities of the given world, so they end with that arena and are added again for
// each new one.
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

// Compares exact ids, so a scene class derived from T does not match. The casts in this mode rely
// on this test.
template <typename T> bool Is(const IScene* scene)
{
    return scene->GetSceneId() == SceneId::Of<T>();
}
} // namespace

KorvaneGameMode::KorvaneGameMode(SceneManager* sceneManager) : GameMode(sceneManager)
{
    scores.max_load_factor(1.0f);
    // SelectBackdrop finds these entries by name, and OnSceneEntered passes the same two names as
    // literals, so a rename has to cover both places.
    backdrops.push_back({"Factory", "ClassicMode:Environment:Textures:Background",
                         "ClassicMode:Environment:Textures:DepthMap", &AddFactoryLights});
    // This backdrop brings no function that adds lights.
    backdrops.push_back({"Holodeck", "LevelEditor:Environment:Textures:Background",
                         "LevelEditor:Environment:Textures:DepthMap", {}});
}

void KorvaneGameMode::Start()
{
    m_deviceConnected = Input::InputManager::OnDeviceConnected.Subscribe(
        this, +[](KorvaneGameMode* mode, int32_t device) { mode->OnPlayerJoined(device); });
    m_deviceDisconnected = Input::InputManager::OnDeviceDisconnected.Subscribe(
        this, +[](KorvaneGameMode* mode, int32_t device) { mode->OnPlayerLeft(device); });
    if (Engine* engine = Engine::Get())
        m_focusLost =
            engine->onFocusLost.Subscribe(this, +[](KorvaneGameMode* mode) { mode->OnPauseRequested(); }, 0);
    // The holder reads the sequence straight after activation to push the first scene, so it must
    // be filled by the end of Start.
    BuildSceneSequence();
    SceneManager* manager = GetSceneManager();
    m_scenePopped = manager->onScenePopping.Subscribe(
        this, +[](KorvaneGameMode* mode, IScene* scene) { mode->OnSceneLeft(scene); }, 0);
    m_scenePushed = manager->onScenePushed.Subscribe(
        this, +[](KorvaneGameMode* mode, IScene* scene) { mode->OnSceneEntered(scene); }, 0);
    // SetUpTally reads the target that OnSceneEntered stores in the tally scene, so it has to run
    // after it on the same push.
    m_tallySetUp = manager->onScenePushed.Subscribe(
        this, +[](KorvaneGameMode* mode, IScene* scene) { mode->SetUpTally(scene); }, 2);
}

void KorvaneGameMode::Stop()
{
    // Undoes Start: the static input events and the engine outlive the mode, and their handlers
    // hold a raw pointer to it.
    SceneManager* manager = GetSceneManager();
    manager->onScenePopping.Unsubscribe(m_scenePopped);
    manager->onScenePushed.Unsubscribe(m_scenePushed);
    manager->onScenePushed.Unsubscribe(m_tallySetUp);
    Input::InputManager::OnDeviceConnected.Unsubscribe(m_deviceConnected);
    Input::InputManager::OnDeviceDisconnected.Unsubscribe(m_deviceDisconnected);
    if (Engine* engine = Engine::Get())
        engine->onFocusLost.Unsubscribe(m_focusLost);
    // Cleared handles keep a later Stop from reusing old ones, for instance when no engine was
    // there to give a new focus handle.
    m_scenePopped = m_scenePushed = m_tallySetUp = m_deviceConnected = m_deviceDisconnected = m_focusLost = {};
}

void KorvaneGameMode::Update(float dt)
{
    ArenaScene* arena = GetArenaScene();
    // The arena is also found under a pause, and this step does not ask whether the round runs. An
    // arena without a level is skipped because the particles need its map.
    if (arena != nullptr && arena->GetTileMap() != nullptr)
        ParticlePhysicsSystem::Update(dt, *arena->GetTileMap());
}

ArenaScene* KorvaneGameMode::GetArenaScene() const
{
    const std::vector<IScene*>& stack = GetSceneManager()->GetStack();
    for (IScene* scene : stack)
    {
        // NoScene is first on every stack; the arena is the first scene above it.
        if (Is<NoScene>(scene))
            continue;
        // The first scene above NoScene decides: if it is something else, the answer is null even
        // with an arena higher up.
        return Is<ArenaScene>(scene) ? static_cast<ArenaScene*>(scene) : nullptr;
    }
    return nullptr;
}

void KorvaneGameMode::OnPauseRequested()
{
    if (ArenaScene* arena = GetArenaScene(); arena != nullptr && !IsTopSceneOfType())
        (void)arena->RequestPause(-1);
}

void KorvaneGameMode::BuildSceneSequence()
{
    // Indices run from 0 for PlayerSelectScene to 5 for NoScene. A back event from the tally at 3
    // returns to the arena at 2, which begins another round; a finished event goes on to the
    // winner at 4.
    sceneSequence.insert(sceneSequence.end(),
                         {SceneId::Of<PlayerSelectScene>(), SceneId::Of<ControlsScene>(), SceneId::Of<ArenaScene>(),
                          SceneId::Of<ScoreTallyScene>(), SceneId::Of<WinnerScene>(), SceneId::Of<NoScene>()});
}

void KorvaneGameMode::CopyPlayers(const KorvaneGameMode& other)
{
    // Takes over the player list without the scores. When PlayerSelectScene is entered afterwards,
    // OnSceneEntered uses the list to restore the panels.
    if (&other != this)
        players = other.players;
}

void KorvaneGameMode::OnPlayerJoined(int32_t deviceId)
{
    // A device that belongs to no known player is ignored here; new players enter the list when
    // PlayerSelectScene is left.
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
            // The entry stays in the list, so a player who plugs the device in again keeps
            // variant, colours and place.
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
            // Listeners get a copy, so one that changes the backdrop list cannot invalidate what
            // the others receive. An unknown name raises no event and keeps the current backdrop.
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
        // Runs before the level check, so the scores are made ready even when there is no level
        // registry.
        MatchRules::StartRound(scores);
        // The level and the backdrop come with the game's levels; a match
        // driven without them has the flow and the scores only.
        Engine* engine = Engine::Get();
        if (LevelRegistry* levels = engine != nullptr ? engine->levelRegistry.get() : nullptr)
        {
            auto* arena = static_cast<ArenaScene*>(scene);
            // A level under test is used as it is; otherwise the draw depends on the mode's index.
            arena->SetTileMap(levels->IsTesting() ? &levels->testMap : levels->PickRandomLevel(GetModeIndex()));
            arena->SpawnPlayers(players);
            const bool testPlay = engine->levelData && engine->levelData->testPlay;
            SelectBackdrop(testPlay ? "Holodeck" : "Factory");
            GetCurrentBackdrop().Apply(arena->world);
        }
    }
    else if (Is<ScoreTallyScene>(scene))
    {
        // Counted on entering the tally, so a round that never reaches it does not count.
        roundsPlayed += 1;
        static_cast<ScoreTallyScene*>(scene)->target = targetScore;
    }
    else if (Is<PlayerSelectScene>(scene))
    {
        // A new match with the same players: those still plugged in get their
        // panels back as they left them.
        auto* select = static_cast<PlayerSelectScene*>(scene);
        for (const PlayerInfo& player : players)
        {
            if (!player.present)
                continue;
            select->AssignDeviceToFreePanel(player.id);
            // Assigning a device may leave it without a panel, so the lookup result is tested
            // before the colours are restored.
            if (UIPlayerSelect* panel = select->FindPanel(player.id))
            {
                for (int part = 0; part < 4; ++part)
                    panel->SetColour(part, player.colourSlots[static_cast<size_t>(part)], true);
                panel->SetVariant(player.variant);
            }
        }
    }
    else if (Is<WinnerScene>(scene))
    {
        Audio::SetState(MatchRules::kMatchStateGroup, MatchRules::kWinnerState);
        std::vector<MatchRules::WinnerRow> rows = MatchRules::WinnerRows(scores);
        // The first row's id is read before the rows are moved into the scene below; without rows
        // the id is -1.
        Stats::OnGameStarted(static_cast<int>(players.size()), rows.empty() ? -1 : rows.front().id);
        static_cast<WinnerScene*>(scene)->SetResults(std::move(rows), *this);
    }
}

void KorvaneGameMode::OnSceneLeft(IScene* scene)
{
    if (Is<PlayerSelectScene>(scene))
    {
        // The scene is still alive while it is being popped, so its panels can be read. The list
        // is rebuilt from them, which drops players whose panel is now free.
        players.clear();
        int32_t joinOrder = 0;
        for (const std::shared_ptr<UIPlayerSelect>& panel : static_cast<PlayerSelectScene*>(scene)->GetPanels())
        {
            if (panel->GetState() == UIPlayerSelect::kFree)
                continue;
            PlayerInfo player;
            player.id = panel->GetDevice();
            player.variant = panel->GetVariant();
            player.colourSlots = panel->GetColours();
            // Shared, not copied: each texture keeps its own pixels alive.
            player.fullHealthTexture = panel->GetFullHealthTexture();
            player.damagedTexture = panel->GetDamagedTexture();
            player.present = true;
            players.push_back(player);

            // A device seen for the first time gets a new record; a known one keeps the fields not
            // set here, so earlier results survive a return to the selection.
            PlayerScore& record = scores[player.id];
            record.id = player.id;
            record.colour = panel->GetColour();
            // Counts occupied panels, not panel positions: if the second and fourth are taken,
            // they get 0 and 1.
            record.joinOrder = joinOrder++;
            // The slot is a bare number that keeps nothing alive; the texture is held by the
            // player entry. Without a texture the slot is -1.
            record.portraitTexture = player.fullHealthTexture ? player.fullHealthTexture->GetSlot() : -1;
        }
        // The target depends on the number of score records, so it is worked out after the loop
        // has added them.
        targetScore = MatchRules::TargetScore(scores.size());
    }
    else if (Is<ScoreTallyScene>(scene))
    {
        // The credit is booked as the tally leaves, in time for the rows that the winner scene
        // builds from the same scores.
        MatchRules::CreditMatchWinner(scores, static_cast<ScoreTallyScene*>(scene)->winnerId);
    }
}

void KorvaneGameMode::SetUpTally(IScene* scene)
{
    if (!Is<ScoreTallyScene>(scene))
        return;
    auto* tally = static_cast<ScoreTallyScene*>(scene);
    // The records must be in the scene before BuildUI, which is called last so that it can lay
    // them out.
    tally->records = MatchRules::PrepareTally(scores, tally->target);
    tally->BuildUI();
}
