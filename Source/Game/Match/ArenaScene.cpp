/*
 * Runs one round from the enter slide to the exit slide. The constructor builds the scenery and
 * the READY sign and queues StartRound; SetTileMap must come before SpawnPlayers, which takes its
 * points from the map. Update works in phases with early returns: enter slide, exit slide, end
 * countdown, then the start countdowns and play. The countdown queues are global and their actions
 * capture this arena, so the destructor has to remove them.
 */
#include "Game/Match/ArenaScene.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/FlagRegistry.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Input/InputManager.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Engine/Source/Renderer/Window.h"
#include "Game/Levels/SpawnPointTile.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Match/MatchContent.h"
#include "Game/Match/PauseScene.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/RandomNumber.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CParticleEmitter.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CTextureRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"
#include "Game/UI/UIHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

Delegate::Event<> RoundStartEvent;

namespace
{
constexpr const char* kBorderTexture = "ClassicMode:Environment:Textures:BrokenCeiling";
constexpr const char* kRainTexture = "ClassicMode:Environment:Textures:Particles:RainDrop";
constexpr float kRainLifetime = 2.5f;
constexpr float kRainSpeed = 375.0f;

const Input::MappedName& PauseAction()
{
    static const Input::MappedName name("ACTION_Pause");
    return name;
}

// Shadows, rain and effects need the game's passes; a bare device has none.
GameRenderingContext* GameContext()
{
    Engine* engine = Engine::Get();
    return engine != nullptr ? engine->GetRenderingContext<GameRenderingContext>() : nullptr;
}

// Null without an engine, a game context or the pipeline, so callers test the result and go
// without shadows.
Lighting::ShadowPipeline* Shadows()
{
    GameRenderingContext* context = GameContext();
    return context != nullptr ? context->GetPipeline<Lighting::ShadowPipeline>() : nullptr;
}

// Updates the flag if it exists and registers it otherwise, so no earlier set-up of the flag is
// needed.
void SetMatchMusicFlag(bool value)
{
    if (auto flag = FlagRegistry().find(kMatchMusicPlaying); flag != FlagRegistry().end())
        flag->second.value = value;
    else
        RegisterFlag(kMatchMusicPlaying, "The match music is playing", value);
}

// A flag that was not registered yet reads as false, which lets the first arena start the music.
bool MatchMusicFlag()
{
    const auto flag = FlagRegistry().find(kMatchMusicPlaying);
    return flag != FlagRegistry().end() && flag->second.value;
}
} // namespace

bool IsTopSceneOfType()
{
    Engine* engine = Engine::Get();
    const IScene* top = engine != nullptr ? engine->sceneManager.GetTopScene() : nullptr;
    return top != nullptr && top->GetSceneId() == SceneId::Of<PauseScene>();
}

ArenaScene::ArenaScene()
{
    const X::Entity camera = world.CreateEntity();
    world.AddComponent<CCamera>(camera);

    CreateBorder();
    // The emitter needs the particle pool, so an arena without one simply has no rain.
    if (ParticleDataPool::instance != nullptr)
        CreateRain();

    m_readyText = CreateSign("READY?", "Ready");

    // The flag lives in the global registry and outlasts this scene, so a following arena does not
    // post the event a second time while it is set.
    if (!MatchMusicFlag())
    {
        (void)Audio::PostEvent(MatchContent::kMatchMusicEvent);
        SetMatchMusicFlag(true);
    }

    // Only queued here; Update advances the queue once the enter slide is over, so the 2 s do not
    // include the slide.
    Delegate::AppendCountdown(kRoundStartQueue, std::make_unique<Delegate::TimeCountDown>(ArenaRules::kReadySeconds),
                              [this] { StartRound(); });
}

ArenaScene::~ArenaScene()
{
    // Both queues may still hold actions that capture this arena and would run on a destroyed
    // object.
    Delegate::GetCountdownQueue(kGoSignQueue).Clear();
    Delegate::GetCountdownQueue(kRoundStartQueue).Clear();
    // The scene queue is shared with other scene actions, so only this arena's own entry is
    // cancelled, not the whole queue.
    if (m_pauseQueued != 0)
        Delegate::GetCountdownQueue(SceneManager::kActionQueue).Cancel(m_pauseQueued);
    // A null map makes the pipeline remove the shadow geometry, which would otherwise outlive the
    // level it was built from.
    if (Lighting::ShadowPipeline* shadows = Shadows())
        shadows->BuildShadowGeometry(world, nullptr);
}

void ArenaScene::CreateBorder()
{
    const X::Entity border = world.CreateEntity();
    UI::CreateSpriteFromPath(world, border, "Border", kBorderTexture, {640.0f, 360.0f}, {320.0f, 180.0f}, false);
    world.GetComponent<CTransform>(border).SetLayer(-0.4f);
}

void ArenaScene::CreateRain()
{
    const X::Entity rain = world.CreateEntity();
    world.AddComponent<CName>(rain, "Rain");
    world.AddComponent<CHierarchy>(rain, world, rain);
    // Without an engine or a window the height falls back to 360, which puts the emitter at y =
    // 90.
    const float windowHeight =
        Engine::Get() != nullptr && Engine::Get()->window ? static_cast<float>(Engine::Get()->window->GetSize().height)
                                                          : 360.0f;
    world.AddComponent<CTransform>(rain, glm::vec2(320.0f, windowHeight * 0.25f), glm::vec2(300.0f, 50.0f), 0.0f);
    world.AddComponent<CTextureRender>(rain, SharedMeshes::ScreenQuad);
    world.AddComponent<CUniformsForward>(rain);

    CParticleEmitter& emitter = CParticleEmitter::Add(
        world, rain, kRainLifetime, 100,
        [](const int* slots, int count, ParticleData& data, ParticleArchetype& archetype, CParticleEmitter::Info&)
        {
            // The texture is added to the archetype only after the emitter exists, so an empty
            // list has to be handled here.
            const int32_t texture = archetype.textures.empty() ? 0 : archetype.textures.front();
            for (int i = 0; i < count; ++i)
            {
                const int slot = slots[i];
                const float u1 = RandomFraction();
                const float u2 = RandomFraction();
                // Gives -pi for u1 = 0 and -7/8 pi for u1 = 1. The velocity below is turned a
                // further quarter circle, so drops fall between straight down, (0, -375), and 22.5
                // degrees to the right, about (144, -346).
                const float angle = u1 * std::numbers::pi_v<float> / 8.0f - std::numbers::pi_v<float>;
                // For u2 from 0 to 1, x spans -100 to 700. Starting left of zero lets drops that
                // drift right also cover the left edge.
                data.position[slot] = {u2 * 800.0f - 100.0f, 400.0f, -0.45f, angle};
                data.textureIndex[slot] = texture;
                data.velocity[slot] = kRainSpeed * glm::vec2(std::cos(angle + std::numbers::pi_v<float> / 2.0f),
                                                             std::sin(angle + std::numbers::pi_v<float> / 2.0f));
            }
        },
        [](const int* slots, int count, ParticleData& data, ParticleArchetype&, CParticleEmitter::Info&, float dt)
        {
            for (int i = 0; i < count; ++i)
            {
                const int slot = slots[i];
                data.position[slot].x += data.velocity[slot].x * dt;
                data.position[slot].y += data.velocity[slot].y * dt;
                // Opacity follows the lifetime value with a floor of 0.3: 1.25 s gives 0.5, and
                // anything below 0.75 s stays at 0.3.
                data.colour[slot].a = std::max(0.3f, data.lifetime[slot] / kRainLifetime);
            }
        });
    // The registry hands out a weak reference, so the lock can come back empty; the
    // missing-texture slot then stands in.
    const std::shared_ptr<TextureAsset> drop = AssetRegistry::GetAsset<TextureAsset>(kRainTexture).lock();
    emitter.archetype.textures.push_back(drop ? drop->GetSlot() : UI::MissingTextureIndex());
    emitter.archetype.size = {3.5f, 3.9375f};
}

// Signs go into the ui space, not the world, so they must be destroyed through ui as well.
X::Entity ArenaScene::CreateSign(const char* text, const char* name)
{
    const X::Entity sign = ui.CreateEntity();
    UI::CreateText(ui, sign, text, name, {160.0f, 90.0f}, {320.0f, 180.0f}, {0.0f, 40.0f}, false);
    CTextBox& box = ui.GetComponent<CTextBox>(sign);
    box.alignment = 1;
    box.fontSize = 40.0f;
    return sign;
}

void ArenaScene::SetTileMap(Tiles::Tilemap* map)
{
    // Stored even when null, which GetLevelSize and IsOutsideLevel allow for. The arena does not
    // delete the map, so the map has to outlive its use here.
    m_map = map;
    if (map == nullptr)
        return;
    // Has to come before the shadow geometry: the casters are read from the colliders and
    // transforms of the tile entities this call creates.
    map->AddToSpace(world);
    m_framing.SetTileMap(*map);
    if (Lighting::ShadowPipeline* shadows = Shadows())
        shadows->BuildShadowGeometry(world, map);
}

void ArenaScene::SpawnPlayers(const std::vector<PlayerInfo>& players)
{
    std::vector<glm::vec2> points;
    glm::vec2 centre{0.0f, 0.0f};
    if (m_map != nullptr)
    {
        for (std::vector<SpawnPointTile>* tiles : m_map->GetLayerTiles<SpawnPointTile>())
            for (const SpawnPointTile& tile : *tiles)
                points.push_back(tile.point);
        centre = GetLevelSize() * 0.5f;
    }
    // Shuffling the points once makes the deal random, while DealSpawns itself stays a plain walk
    // through the list.
    std::mt19937 shuffle = RandomShuffler();
    std::shuffle(points.begin(), points.end(), shuffle);

    m_players.spawnPoints.clear();
    for (const glm::vec2 point : points)
    {
        Tiles::SpawnPoint spawn;
        spawn.point = point;
        m_players.spawnPoints.push_back(spawn);
    }
    // The manager's list thus holds at least one point: the level's centre, or (0, 0) without a
    // map.
    if (m_players.spawnPoints.empty())
    {
        Tiles::SpawnPoint spawn;
        spawn.point = centre;
        m_players.spawnPoints.push_back(spawn);
    }

    // Receives the unpadded points, since DealSpawns has its own fallback to the centre. It
    // returns one position per player, so dealt[i] stays in range.
    const std::vector<glm::vec2> dealt = ArenaRules::DealSpawns(points, players.size(), centre);
    for (size_t i = 0; i < players.size(); ++i)
        m_players.CreatePlayer(players[i], dealt[i]);
}

void ArenaScene::StartRound()
{
    // Set before the event is raised, so listeners that ask IsRoundRunning already get true.
    m_roundRunning = true;
    RoundStartEvent.Invoke();
    if (!m_readyText.IsNull())
        ui.DestroyEntity(m_readyText);
    // Clearing the handle keeps GetReadyText from returning a destroyed entity and makes the null
    // test above hold on another call.
    m_readyText = {};
    m_goText = CreateSign("GO", "Go");
    Delegate::AppendCountdown(kGoSignQueue, std::make_unique<Delegate::TimeCountDown>(ArenaRules::kGoSeconds),
                              [this]
                              {
                                  ui.DestroyEntity(m_goText);
                                  m_goText = {};
                              });
}

glm::vec2 ArenaScene::GetLevelSize() const
{
    return m_map != nullptr ? glm::vec2(m_map->GetGridSize()) * Tiles::Tilemap::GetTileSize() : glm::vec2(0.0f);
}

bool ArenaScene::IsOutsideLevel(glm::vec2 position) const
{
    // Without a map the level size is zero, and nearly every position would count as outside, so
    // the test is skipped.
    if (m_map == nullptr)
        return false;
    return ArenaRules::IsOutside(position, GetLevelSize());
}

void ArenaScene::DamagePlayersOutOfBounds()
{
    X::Internal::Query<CTransform, CPlayer, CHealth>::ForEach(world,
                                                            [this](X::Entity entity, CTransform& transform, CPlayer&,
                                                                   CHealth&)
                                                            {
                                                                // Uses the transform's position alone, so a player
                                                                // whose body overlaps the edge is still inside until
                                                                // that point crosses it.
                                                                if (IsOutsideLevel(transform.GetPosition()))
                                                                    CHealth::Damage(world, entity, entity);
                                                            });
}

bool ArenaScene::RequestPause(int32_t device)
{
    // A non-zero m_pauseQueued means a push is still waiting in the scene queue. The other two
    // tests keep a pause from landing on an arena that is leaving.
    if (m_pauseQueued != 0 || m_exit.active || m_finished)
        return false;
    Engine* engine = Engine::Get();
    if (engine == nullptr || engine->sceneManager.GetTopScene() != this)
        return false;
    // Recorded only after the checks, so a refused request does not replace the device that
    // paused.
    m_pausingDevice = device;
    onPushScene.Invoke(SceneId::Of<PauseScene>());
    // Runs right after the push in the scene queue.
    m_pauseQueued = Delegate::AppendCountdown(SceneManager::kActionQueue, std::make_unique<Delegate::FrameCountDown>(0),
                                              [this] { m_pauseQueued = 0; });
    return true;
}

void ArenaScene::PollPauseActions()
{
    Input::InputManager* input = Input::InputManager::Get();
    if (input == nullptr)
        return;
    // If several devices press pause in one frame, the first accepted request wins and the pending
    // entry makes RequestPause refuse the rest.
    input->ForEachDevice(
        [this](int32_t device, const Input::InputMapper& mapper)
        {
            if (mapper.GetMappedInput().HasAction(PauseAction()))
                (void)RequestPause(device);
        });
}

void ArenaScene::Update(float dt)
{
    // The base update and the camera framing run ahead of the early returns, so they continue
    // during both slides.
    IScene::Update(dt);
    m_framing.Update(dt);
    // Nothing below runs during the enter slide, so the READY countdown, the players and pausing
    // from a device all wait for it.
    if (m_enter.timer > 0.0f)
    {
        m_enter.Update(dt);
        return;
    }
    if (m_exit.active)
    {
        if (m_exit.timer <= 0.0f)
        {
            // The finished exit is reached again on each later frame, so m_finished limits onNext
            // to a single call.
            if (!m_finished)
            {
                m_finished = true;
                onNext.Invoke();
            }
            return;
        }
        m_exit.Update(dt);
        return;
    }
    // Ticked before play, so the frame in which the countdown runs out only activates the exit;
    // the slide itself advances from the next Update.
    if (m_end.Tick(dt))
    {
        m_exit.active = true;
        return;
    }
    Input::InputManager* input = Input::InputManager::Get();
    // F1 goes straight to the exit without waiting for the end countdown. An input query with no
    // value counts as not pressed.
    if (input != nullptr && input->IsInputPressed("Raw_Scancode_F1", -1).value_or(false))
    {
        m_exit.active = true;
        return;
    }
    // Advanced after the slide checks, so neither countdown moves during a slide. The first
    // queue's action is StartRound, which fills the second.
    Delegate::UpdateCountdownList(Delegate::GetCountdownQueue(kRoundStartQueue), dt);
    Delegate::UpdateCountdownList(Delegate::GetCountdownQueue(kGoSignQueue), dt);
    // StartRound sets this, so tiles, players and bounds damage stand still while READY is shown.
    if (!m_roundRunning)
        return;
    if (m_map != nullptr)
        m_map->Update(dt);
    m_players.Update(dt);
    // Follows the player update so that the bounds are tested against the positions it leaves
    // behind.
    DamagePlayersOutOfBounds();
    PollPauseActions();
}
