/*
 * Runs a mode in which one ball is fought over and the player who holds it long enough scores the
 * round. Events drive it: entering an arena resets the round and spawns a ball, a touch turns that
 * ball into a decoration on its holder, and the holder's death throws a new one. Update counts the
 * holder's timer down and refreshes the HUD. The ball's state is spread over holder, holderEntity,
 * ballEntity and ballHeld, which must change together. Start and Stop pair every subscription.
 */
#include "Game/Match/OddballGameMode.h"

#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/CollisionInfo.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Levels/OddballSpawnTile.h"
#include "Game/Levels/Tilemap.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/PlayerSelectScene.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/Stats.h"
#include "Game/Players/CParticlePhysics.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/RandomNumber.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/UIHelpers.h"

#include <limits>
#include <optional>
#include <random>
#include <string>

namespace
{
constexpr const char* kBallTexture = "Oddball:Oddball";
constexpr const char* kHeldBallName = "Held Oddball";
constexpr glm::vec2 kBallScale{25.0f, 25.0f};
// Offset and scale are local to the player the ball hangs on; UpdateHolder mirrors the x offset
// with the player's facing.
constexpr glm::vec2 kHeldBallOffset{0.25f, -0.2f};
constexpr glm::vec2 kHeldBallScale{0.25f, 0.25f};
constexpr float kBallGravity = -981.00006f;
constexpr glm::vec4 kPanelColour{0.19215687f, 0.19215687f, 0.2f, 0.7058824f};

// Compares scene ids, which makes the static_cast that follows a match in OnSceneEntered valid.
template <typename T> bool Is(const IScene* scene)
{
    return scene->GetSceneId() == SceneId::Of<T>();
}

// Checks everything needed to read a world position from a reference whose entity may already have
// been destroyed.
bool IsLive(const X::EntityRef& ref)
{
    return ref.space != nullptr && !ref.entity.IsNull() && ref.space->IsValid(ref.entity) &&
           ref.space->HasComponent<CTransform>(ref.entity);
}

// The player's sprite-sheet cell as the player's own sprite shows it now.
void CopyCell(X::Space& world, X::Entity player, CUniformsForward& head)
{
    if (player.IsNull() || !world.IsValid(player) || !world.HasComponent<CUniformsForward>(player))
        return;
    const CUniformsForward& body = world.GetComponent<CUniformsForward>(player);
    head.uvScale = body.uvScale;
    head.uvOffset = body.uvOffset;
}
} // namespace

OddballGameMode::OddballGameMode(SceneManager* sceneManager) : KorvaneGameMode(sceneManager)
{
    hudRoots.max_load_factor(1.0f);
    holdTimers.max_load_factor(1.0f);
}

// The base starts first. Each handle is kept in a member because Stop needs it to unsubscribe.
void OddballGameMode::Start()
{
    KorvaneGameMode::Start();
    m_kills = PlayerKilledEvent.Subscribe(
        this,
        +[](OddballGameMode* mode, X::EntityRef killer, X::EntityRef victim, int32_t killerId)
        { mode->OnHolderKilled(killer, victim, killerId); },
        0);
    m_roundStart = RoundStartEvent.Subscribe(this, +[](OddballGameMode* mode) { mode->OnRoundStarted(); }, 0);
    SceneManager* manager = GetSceneManager();
    m_scenePopped = manager->onScenePopping.Subscribe(
        this, +[](OddballGameMode* mode, IScene* scene) { mode->OnSceneLeft(scene); }, 1);
    m_scenePushed = manager->onScenePushed.Subscribe(
        this, +[](OddballGameMode* mode, IScene* scene) { mode->OnSceneEntered(scene); }, 1);
}

void OddballGameMode::Stop()
{
    PlayerKilledEvent.Unsubscribe(m_kills);
    RoundStartEvent.Unsubscribe(m_roundStart);
    SceneManager* manager = GetSceneManager();
    manager->onScenePopping.Unsubscribe(m_scenePopped);
    manager->onScenePushed.Unsubscribe(m_scenePushed);
    // A ball still lying in the arena must not call into a mode that is gone.
    if (ArenaScene* arena = GetArenaScene();
        arena != nullptr && !ballEntity.IsNull() && arena->world.IsValid(ballEntity) &&
        arena->world.HasComponent<AABBCollider>(ballEntity))
        arena->world.GetComponent<AABBCollider>(ballEntity).GetHitEvent().Unsubscribe(m_ballTouch);
    // Clears the handles so that none refers to a subscription that has ended.
    m_kills = m_roundStart = m_scenePopped = m_scenePushed = m_ballTouch = {};
    KorvaneGameMode::Stop();
}

void OddballGameMode::OnSceneLeft(IScene* scene)
{
    // After the base has set its deathmatch target from the players.
    if (Is<PlayerSelectScene>(scene))
        targetScore = OddballRules::kTargetScore;
}

void OddballGameMode::OnSceneEntered(IScene* scene)
{
    if (Is<ScoreTallyScene>(scene))
    {
        // A result of -1 means nobody has won yet, and the tally scene then keeps its own
        // winnerId.
        tallyWinner = OddballRules::TallyWinner(scores, targetScore);
        if (tallyWinner != -1)
            static_cast<ScoreTallyScene*>(scene)->winnerId = tallyWinner;
        return;
    }
    if (!Is<ArenaScene>(scene))
        return;
    auto& arena = *static_cast<ArenaScene*>(scene);
    PlayerManager& players = arena.GetPlayerManager();
    players.respawnEnabled = true;
    players.respawnDelay = respawnDelay;
    // The entity handles belong to the previous arena's world, so they are dropped here rather
    // than destroyed, and this must come before SpawnBall sets ballEntity anew.
    holder = -1;
    holderEntity = {};
    ballEntity = {};
    SpawnBall(kRandomTile, {0.0f, 0.0f});
    BuildPanels(arena);
    roundHoldTime = OddballRules::kRoundHoldSeconds;
    // Every player in the scores gets a full timer at the start of each arena; hold time does not
    // carry over between rounds.
    holdTimers.clear();
    for (const auto& [id, record] : scores)
        holdTimers[id] = roundHoldTime;
    // OnBallTouched refuses pickups while this is true, so it must be cleared here after a round
    // that ended with the ball held.
    ballHeld = false;
}

// Creates one group per scored player and records its root in hudRoots. UpdatePanels later finds
// the counter and the head by their names, so the names here and there must match.
void OddballGameMode::BuildPanels(ArenaScene& arena)
{
    X::Space& ui = arena.ui;
    hudRoots.clear();
    PlayerManager& players = arena.GetPlayerManager();
    int k = 0;
    for (const auto& [id, record] : scores)
    {
        // Centres each panel in a fifth of the screen: the first at 10% of the width, the second
        // at 30%, the fifth at 90%.
        const float x = ((static_cast<float>(k) + 1.0f) * 0.2f - 0.1f) * UI::kScreenWidth;
        const X::Entity root = UI::CreateGroup(ui, X::NullEntity, "Player UI Parent", {0.0f, 0.0f});
        hudRoots[id] = root;

        const X::Entity square = ui.CreateEntity();
        UI::CreateSprite(ui, square, "Square", UI::GetPackage("UI:Textures"), "Square", {125.0f, 40.0f},
                         {90.0f + 125.0f * static_cast<float>(k), 0.0f}, false);
        ui.GetComponent<CTransform>(square).SetLayer(-0.1f);
        ui.GetComponent<CUniformsForward>(square).colour = kPanelColour;

        const X::Entity counter = ui.CreateEntity();
        UI::CreateText(ui, counter, "0", "ScoreCounter", {80.0f, 45.0f}, {x + 50.0f, 10.0f}, {0.0f, 18.0f}, false,
                       "Fonts:Vector:SourceCodePro");
        CTextBox& text = ui.GetComponent<CTextBox>(counter);
        text.alignment = 1;
        text.fontSize = 18.0f;
        text.SetColour(players.GetPlayerColor(id));

        const X::Entity head = ui.CreateEntity();
        ui.AddComponent<CName>(head, "Player Head");
        ui.AddComponent<CTransform>(head, glm::vec2(x, 0.0f), glm::vec2(84.0f, 52.0f));
        ui.AddComponent<CRender>(head, SharedMeshes::Quad);
        CUniformsForward& look = ui.AddComponent<CUniformsForward>(head);
        const X::Entity player = players.GetPlayerEntity(id);
        // A player without an entity still gets a panel, but its head keeps the default texture
        // and cell.
        if (!player.IsNull() && arena.world.IsValid(player))
        {
            const CPlayer& fighter = arena.world.GetComponent<CPlayer>(player);
            // The head uses the player's own full-health sheet, and CopyCell narrows it to the
            // frame now shown on the body. UpdatePanels repeats only the cell copy, so the texture
            // is chosen once per arena.
            if (const auto sheet = fighter.textures.find(std::string(PlayerContent::kFullHealthKey));
                sheet != fighter.textures.end() && sheet->second)
                look.textureIndex = sheet->second->GetSlot();
            CopyCell(arena.world, player, look);
        }

        for (const X::Entity child : {square, counter, head})
            UI::AddNode(ui, child, root);
        ++k;
    }
}

// Creates the loose ball and makes it the current ballEntity. Passing kRandomTile as the position
// asks for a spawn place to be picked; any other value is used as it is. Without an arena nothing
// is created. An earlier ball is not removed here, so callers must have dealt with it first.
void OddballGameMode::SpawnBall(glm::vec2 position, glm::vec2 velocity)
{
    ArenaScene* arena = GetArenaScene();
    if (arena == nullptr)
        return;
    if (position == kRandomTile)
    {
        // Gathers the level's ball tiles and the players' spawn points as input for the pick,
        // along with half the level size. A level without a tilemap simply supplies no tiles.
        std::vector<glm::vec2> tiles;
        std::vector<glm::vec2> spawns;
        if (Tiles::Tilemap* map = arena->GetTileMap())
        {
            for (std::vector<OddballSpawnTile>* layer : map->GetLayerTiles<OddballSpawnTile>())
                for (const OddballSpawnTile& tile : *layer)
                    tiles.push_back(tile.point);
        }
        for (const Tiles::SpawnPoint& spawn : arena->GetPlayerManager().spawnPoints)
            spawns.push_back(spawn.point);
        std::mt19937 shuffle = RandomShuffler();
        position = OddballRules::PickBallSpawn(tiles, spawns, arena->GetLevelSize() * 0.5f, shuffle);
    }

    X::Space& world = arena->world;
    const X::Entity ball = world.CreateEntity();
    world.AddComponent<CTransform>(ball, position, kBallScale);
    world.AddComponent<CRender>(ball, SharedMeshes::Quad);
    SetTextureByName(world.AddComponent<CUniformsForward>(ball), kBallTexture);
    world.AddComponent<CPhysics>(ball);
    CParticlePhysics& body = world.AddComponent<CParticlePhysics>(ball);
    body.velocity = velocity;
    body.acceleration = {0.0f, kBallGravity};
    body.bounce = 0.4f;
    body.friction = 0.5f;
    // The ball uses the particle body for its motion, so an endless lifetime and zero fade keep it
    // from expiring as a particle would.
    body.lifetime = std::numeric_limits<float>::infinity();
    body.fade = 0.0f;
    body.boxCollision = true;
    // Before the round starts the ball waits in place until OnRoundStarted releases it; one
    // spawned during the round moves at once.
    body.paused = !arena->IsRoundRunning();
    // A trigger: a touch hands the ball over, it never shoves the fighter.
    AABBCollider collider(TransformHandle::Make(world, ball), kBallLayer, Collider::kHitter, {-1.0f, -1.0f});
    collider.SetRelativeSize({1.0f, 1.0f});
    collider.mask = kBallMask;
    collider.SetTrigger(true);
    collider.SetTrackContacts(true);
    // Only the latest ball's handle is kept, which is the one Stop unsubscribes.
    m_ballTouch = collider.GetHitEvent().Subscribe(
        this, +[](OddballGameMode* mode, const Physics::CollisionInfo& info) { mode->OnBallTouched(info); }, 0);
    world.AddComponent<AABBCollider>(ball, std::move(collider));
    world.AddComponent<CName>(ball, "Oddball");
    ballEntity = ball;
}

void OddballGameMode::OnBallTouched(const Physics::CollisionInfo& info)
{
    // Ignores touches while the ball is already held and touches by anything that is not a player,
    // so of several touches in one step only the first takes the ball.
    if (ballHeld || info.space == nullptr || !info.space->IsValid(info.entity) ||
        !info.space->HasComponent<CPlayer>(info.entity))
        return;
    X::Space& world = *info.space;
    const CPlayer& player = world.GetComponent<CPlayer>(info.entity);
    if (player.isDead)
        return;
    holder = player.playerId;
    // The loose ball is removed, and the one created below is a different entity with no collider
    // or physics, so it can neither be touched nor fall.
    if (!ballEntity.IsNull() && world.IsValid(ballEntity))
        world.DestroyEntity(ballEntity);

    const X::Entity held = world.CreateEntity();
    world.AddComponent<CName>(held, kHeldBallName);
    world.AddComponent<CRender>(held, SharedMeshes::Quad);
    world.AddComponent<CTransform>(held, kHeldBallOffset, kHeldBallScale);
    SetTextureByName(world.AddComponent<CUniformsForward>(held), kBallTexture);
    // Makes the player the parent, so the held ball follows without any position updates of its
    // own.
    world.AddComponent<CHierarchy>(held, world, held, info.entity);

    ballHeld = true;
    holderEntity = info.entity;
    ballEntity = {};
    Stats::OnOddballPickedUp();
}

// Records every player's death, but only the holder's death goes on to release the ball.
void OddballGameMode::OnHolderKilled(X::EntityRef killer, X::EntityRef victim, int32_t /*killerId*/)
{
    const int32_t victimId = victim.GetComponent<CPlayer>().playerId;
    Stats::OnPlayerDied(victimId);
    if (victimId != holder)
        return;
    holder = -1;
    holderEntity = {};
    // Blocks OnBallTouched while the new ball is being set up; pickups open again once SpawnBall
    // has returned.
    ballHeld = true;
    const glm::vec2 fall = TransformHandle::MakeFromEntityRef(victim).GetWorldPosition();
    // Stays empty when the killer no longer exists or there was none, and KnockLooseVelocity then
    // works from the place of death alone.
    std::optional<glm::vec2> from;
    if (IsLive(killer))
        from = TransformHandle::MakeFromEntityRef(killer).GetWorldPosition();
    SpawnBall(fall, OddballRules::KnockLooseVelocity(from, fall));
    ballHeld = false;
    Stats::MeasureOddballHold();
}

// Does nothing when there is no loose ball.
void OddballGameMode::OnRoundStarted()
{
    ArenaScene* arena = GetArenaScene();
    if (arena == nullptr || ballEntity.IsNull() || !arena->world.IsValid(ballEntity))
        return;
    arena->world.GetComponent<CParticlePhysics>(ballEntity).paused = false;
}

void OddballGameMode::Update(float dt)
{
    KorvaneGameMode::Update(dt);
    ArenaScene* arena = GetArenaScene();
    if (arena == nullptr || IsTopSceneOfType())
        return;
    UpdatePanels(*arena);
    UpdateHolder(*arena, dt);
    // A ball knocked out of the level would be lost for the round, so it is replaced by one at a
    // picked spawn place. Clearing ballEntity first keeps a dead handle from remaining if
    // SpawnBall finds no arena.
    if (!ballEntity.IsNull() && arena->world.IsValid(ballEntity) &&
        arena->IsOutsideLevel(arena->world.GetComponent<CTransform>(ballEntity).GetPosition()))
    {
        arena->world.DestroyEntity(ballEntity);
        ballEntity = {};
        SpawnBall(kRandomTile, {0.0f, 0.0f});
    }
}

// Runs before UpdateHolder in the same frame, so a counter shows the time left before this frame's
// tick. A player without a timer shows zero.
void OddballGameMode::UpdatePanels(ArenaScene& arena)
{
    PlayerManager& players = arena.GetPlayerManager();
    OddballRules::CounterText buffer;
    for (const auto& [id, root] : hudRoots)
    {
        if (!arena.ui.IsValid(root))
            continue;
        const CHierarchy& node = arena.ui.GetComponent<CHierarchy>(root);
        const X::Entity counter = node.FindChildByName("ScoreCounter");
        const X::Entity head = node.FindChildByName("Player Head");
        const auto timer = holdTimers.find(id);
        const float left = timer != holdTimers.end() ? timer->second : 0.0f;
        if (!counter.IsNull())
        {
            CTextBox& text = arena.ui.GetComponent<CTextBox>(counter);
            text.SetText(OddballRules::FormatCounter(left, buffer), glm::vec4(1.0f));
            // Must follow SetText, which passes white; otherwise the counter would lose the
            // player's colour.
            text.SetColour(players.GetPlayerColor(id));
        }
        if (!head.IsNull())
            CopyCell(arena.world, players.GetPlayerEntity(id), arena.ui.GetComponent<CUniformsForward>(head));
    }
}

// Keeps the held ball on the side the player faces and counts that player's timer down. The time
// is kept per player and is not reset when the ball is lost, so several short holds in a round add
// up.
void OddballGameMode::UpdateHolder(ArenaScene& arena, float dt)
{
    if (holder == -1)
        return;
    X::Space& world = arena.world;
    if (!holderEntity.IsNull() && world.IsValid(holderEntity) && world.HasComponent<CHierarchy>(holderEntity))
    {
        const X::Entity held = world.GetComponent<CHierarchy>(holderEntity).FindChildByName(kHeldBallName);
        if (!held.IsNull())
        {
            // Facing -1 puts the ball at x -0.25 and any other value at 0.25; the height stays the
            // same.
            const bool left = world.GetComponent<CPlayer>(holderEntity).facing == -1;
            world.GetComponent<CTransform>(held).SetPosition(
                {left ? -kHeldBallOffset.x : kHeldBallOffset.x, kHeldBallOffset.y});
        }
    }
    const auto timer = holdTimers.find(holder);
    if (timer == holdTimers.end() || !OddballRules::TickHold(timer->second, dt))
        return;
    if (const auto record = scores.find(holder); record != scores.end())
        record->second.score += 1;
    // Ends the counting, so the point is given once. ballHeld stays true, which blocks further
    // pickups until the next arena resets it.
    holder = -1;
    arena.SetTimeLimit(0.0f);
}
