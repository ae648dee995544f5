/*
 * Runs the fighters through each frame and carries them across device changes, deaths and
 * respawns. Update reads input into CPlayer, lets the state machines act on it, then applies
 * gravity and appearance, so the later passes see what the machines decided in the same frame.
 * Device events change membership of activePlayers, which chooses between the steered and the
 * unsteered step. A respawn builds a new entity under the same player number, so the number is the
 * lasting link between the tables. Timed work sits in named queues outside the manager and has to
 * be cancelled at teardown.
 */
#include "Game/Players/PlayerManager.h"

#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/InputManager.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Game/Players/PlayerColours.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerDamagedState.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/PlayerInput.h"
#include "Game/Players/PlayerMeleeStates.h"
#include "Game/Players/PlayerQueues.h"
#include "Game/Players/PlayerStateRules.h"
#include "Game/Players/RandomNumber.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/GameRenderingContext.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// The light eases between two targets: this idle colour and radius, and the accent pair below
// while the jetpack runs or an attack state is active.
constexpr glm::vec4 kIdleLight{1.0f, 1.0f, 1.0f, 0.5f};
constexpr float kIdleLightRadius = 64.0f;
constexpr float kAccentLightAlpha = 0.6f;
constexpr float kAccentLightRadius = 128.0f;
// Sideways distance of the slash box from its player; the sign follows the horizontal flip.
constexpr float kSlashBoxOffset = 40.0f;
constexpr float kCrownBob = 0.04f;

// The flips reach every descendant that draws, however deep.
void CopyFlips(X::Space& space, const CHierarchy& node, bool flipX, bool flipY)
{
    for (const X::Entity child : node.GetChildren())
    {
        if (space.HasComponent<CUniformsForward>(child))
        {
            CUniformsForward& uniforms = space.GetComponent<CUniformsForward>(child);
            uniforms.flipX = flipX;
            uniforms.flipY = flipY;
        }
        // A child that draws nothing is still descended, so drawing nodes below it get the flips
        // too.
        if (space.HasComponent<CHierarchy>(child))
            CopyFlips(space, space.GetComponent<CHierarchy>(child), flipX, flipY);
    }
}

// The effects' post effects live in the engine's game rendering context;
// there is none without an engine (tests hand the effects their own).
GameRenderingContext* GameRenderingContextOfEngine()
{
    Engine* engine = Engine::Get();
    return engine != nullptr ? engine->GetRenderingContext<GameRenderingContext>() : nullptr;
}
} // namespace

PlayerManager::PlayerManager(X::Space& space)
    : space(space), particleEffects(space, GameRenderingContextOfEngine()), afterimages(space)
{
    // The handlers are static and receive this as their first argument, so the manager must keep
    // its address while subscribed. The members are already built here, so an event can find them
    // ready.
    m_deviceConnected = Input::InputManager::OnDeviceConnected.Subscribe(this, &PlayerManager::OnDeviceConnected, 0);
    m_deviceDisconnected =
        Input::InputManager::OnDeviceDisconnected.Subscribe(this, &PlayerManager::OnDeviceDisconnected, 0);
    m_swordThrown = SwordThrownEvent.Subscribe(this, &PlayerManager::OnSwordThrown, 0);
    m_swordPickedUp = SwordPickedUpEvent.Subscribe(this, &PlayerManager::OnSwordPickedUp, 0);
    // The three kinds of hit share one handler.
    m_shurikenHit = ShurikenHitEvent.Subscribe(this, &PlayerManager::OnDamage, 0);
    m_meleeHit = MeleeHitEvent.Subscribe(this, &PlayerManager::OnDamage, 0);
    m_heavyHit = HeavyHitEvent.Subscribe(this, &PlayerManager::OnDamage, 0);
    m_playerKilled = PlayerKilledEvent.Subscribe(this, &PlayerManager::OnPlayerKilled, 0);
}

PlayerManager::~PlayerManager()
{
    // Unsubscribing comes first, so no event can reach the manager while its tables are being
    // emptied.
    Input::InputManager::OnDeviceConnected.Unsubscribe(m_deviceConnected);
    Input::InputManager::OnDeviceDisconnected.Unsubscribe(m_deviceDisconnected);
    SwordThrownEvent.Unsubscribe(m_swordThrown);
    SwordPickedUpEvent.Unsubscribe(m_swordPickedUp);
    ShurikenHitEvent.Unsubscribe(m_shurikenHit);
    MeleeHitEvent.Unsubscribe(m_meleeHit);
    HeavyHitEvent.Unsubscribe(m_heavyHit);
    PlayerKilledEvent.Unsubscribe(m_playerKilled);

    // The machines go first: their states' exits may still queue work, which
    // the cancelling below then finds.
    stateMachines.clear();
    // The queues are not members, so an entry left in one would outlive the manager. The query
    // reads the space, which must therefore still exist here.
    X::Internal::Query<CPlayer>::ForEach(space,
                                         [](X::Entity, CPlayer& player)
                                         {
                                             PlayerLifecycleSystem::CancelAll(player);
                                             player.isAttacking = false;
                                         });
    // The systems and tables go in reverse order of construction with the members.
}

PlayerStateMachine* PlayerManager::FindStateMachine(X::Entity entity)
{
    // The pointer survives insertions of other machines but not the erasing of this one, so look
    // it up again rather than keep it.
    const auto found = stateMachines.find(entity);
    return found == stateMachines.end() ? nullptr : &found->second;
}

X::Entity PlayerManager::GetPlayerEntity(int32_t playerId) const
{
    const auto found = playerEntities.find(playerId);
    return found == playerEntities.end() ? X::NullEntity : found->second;
}

glm::vec4 PlayerManager::GetPlayerColor(int32_t playerId) const
{
    const auto found = playerColors.find(playerId);
    return found == playerColors.end() ? glm::vec4(0.0f) : found->second;
}

void PlayerManager::Update(float dt)
{
    time += dt;
    // Done before any pass, so the tables hold no controller of a destroyed entity when the passes
    // below use them.
    DropGoneControllers();
    Delegate::UpdateCountdownGroup(PlayerQueues::kStateMachinePreUpdate);

    X::Internal::Query<CPlayer, CPhysics>::ForEach(space,
                                                   [this, dt](X::Entity entity, CPlayer& player, CPhysics&)
                                                   {
                                                       // Membership means the player's device is connected.
                                                       // Without it the stored input is stale and must not
                                                       // steer the machine.
                                                       if (!activePlayers.contains(entity))
                                                       {
                                                           UpdateUnsteered(entity, player, dt);
                                                           return;
                                                       }
                                                       UpdateInput(player);
                                                       // A player without a machine still gets its input
                                                       // read but takes no state step.
                                                       if (PlayerStateMachine* machine = FindStateMachine(entity))
                                                           machine->Update(dt);
                                                   });

    Delegate::UpdateCountdownGroup(PlayerQueues::kStateMachinePostUpdate);
    UpdateLights(dt);
    // Gravity is added after the machines have run, so it acts on the velocity they set in this
    // frame.
    UpdateBodies(dt);
    UpdateRespawns(dt);
    swordManager.Update(dt);
    shurikenManager.PostUpdate(dt);
    particleEffects.Update(dt);
    afterimages.Update(dt);
    // This queue holds the slash, cool-down and throw countdowns. It advances last, so what it
    // releases is first seen by the machines in the next Update.
    Delegate::UpdateCountdownList(Delegate::GetCountdownQueue(PlayerQueues::kManagerPostUpdate), dt);
}

void PlayerManager::UpdateUnsteered(X::Entity entity, const CPlayer& player, float dt)
{
    // A hit taken without a device still plays out: its knock-back, stun and
    // protection run in the damaged state, which reads no input. Otherwise the
    // frozen machine brakes nothing, so the body brakes as a player standing
    // idle would, or a knock-back would carry it across the arena for good.
    PlayerStateMachine* machine = FindStateMachine(entity);
    // IsIn asks for the damaged state alone; a player in another state falls through to the
    // braking below.
    if (machine != nullptr && machine->GetMachine().IsIn<PlayerState::Damaged>())
    {
        machine->Update(dt);
        return;
    }
    CPhysics& body = space.GetComponent<CPhysics>(entity);
    glm::vec2 v = body.GetVelocity();
    // Friction times dt is the most the speed may change in this step, and the target is zero.
    // Only x is touched, so a fall goes on.
    v.x = PlayerState::Approach(v.x, 0.0f, PlayerState::Movement(player).standingFriction * dt);
    body.SetVelocity(v);
}

void PlayerManager::UpdateInput(CPlayer& player)
{
    // Each early return leaves player.input as it was, so an absent manager or device does not
    // release held keys.
    Input::InputManager* manager = Input::InputManager::Get();
    if (manager == nullptr)
        return;
    Input::InputMapper* device = manager->FindDevice(player.playerId);
    if (device == nullptr)
        return;
    ReadPlayerActions(device->GetMappedInput(), player.input);
}

void PlayerManager::UpdateLights(float dt)
{
    // The share of the old value that remains after dt, which makes the fade independent of the
    // frame rate: two steps of half a second keep 0.316 each, together 0.1, as one full second
    // does. Going from radius 64 to 128, one second reaches 0.1 * 64 + 0.9 * 128 = 121.6.
    const float k = std::pow(0.1f, dt);
    X::Internal::Query<CPlayer, CLight>::ForEach(space,
                                                 [this, k](X::Entity entity, CPlayer& player, CLight& light)
                                                 {
                                                     glm::vec4 target = kIdleLight;
                                                     float targetRadius = kIdleLightRadius;
                                                     const PlayerStateMachine* machine = FindStateMachine(entity);
                                                     const bool attacking =
                                                         machine != nullptr &&
                                                         (machine->GetMachine().IsIn<PlayerState::AttackSlash>() ||
                                                          machine->GetMachine().IsIn<PlayerState::AttackDown>());
                                                     if (player.jetpackActive || attacking)
                                                     {
                                                         // The accent takes its colour from the fourth
                                                         // palette slot, so it differs with the player's
                                                         // chosen colours.
                                                         target = glm::vec4(PlayerColours::AccentLight(player.palette[3]),
                                                                            kAccentLightAlpha);
                                                         targetRadius = kAccentLightRadius;
                                                     }
                                                     light.SetRadius(k * light.radius + (1.0f - k) * targetRadius);
                                                     light.colour = k * light.colour + (1.0f - k) * target;
                                                 });
}

void PlayerManager::UpdateBodies(float dt)
{
    // The query lists the components UpdatePlayerBody fetches without checking. An entity that
    // lacks one is skipped here, and a direct caller must ensure they are present.
    X::Internal::Query<CPlayer, CPhysics, CUniformsForward, CHierarchy, CColliderCollection, CHealth>::ForEach(
        space, [this, dt](X::Entity entity, CPlayer&, CPhysics&, CUniformsForward&, CHierarchy&, CColliderCollection&,
                          CHealth&) { UpdatePlayerBody(entity, dt); });
}

void PlayerManager::UpdatePlayerBody(X::Entity entity, float dt)
{
    CPlayer& player = space.GetComponent<CPlayer>(entity);
    CPhysics& body = space.GetComponent<CPhysics>(entity);
    CUniformsForward& uniforms = space.GetComponent<CUniformsForward>(entity);
    CHierarchy& node = space.GetComponent<CHierarchy>(entity);
    CColliderCollection& colliders = space.GetComponent<CColliderCollection>(entity);
    const CHealth& health = space.GetComponent<CHealth>(entity);

    glm::vec2 velocity = body.GetVelocity();
    // Taken before gravity is added, so it holds the velocity as the machines and the physics step
    // left it.
    player.lastVelocity = velocity;
    const float gravity = player.gravityFlipped ? -kGravity : kGravity;
    // Rising bodies are pulled harder, which shortens the way up. With normal gravity, a speed
    // factor of 1 and dt 0.01, a rise of 300 loses about 13.24, while a fall gains 9.81.
    velocity.y += gravity * player.speedFactor * dt * (velocity.y > 0.0f ? kRisingGravityFactor : 1.0f);
    body.SetVelocity(velocity);

    // Facing changes only while exactly one direction is held and the player is neither hurt nor
    // attacking, so a knock-back or a swing keeps the side it began with.
    if (!player.isDamaged && !player.isAttacking &&
        player.Input(PlayerAction::MoveLeft).held != player.Input(PlayerAction::MoveRight).held)
    {
        constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
        // The side comes from the motion, not the key: a player sliding right with left held faces
        // right until the velocity changes sign. At near zero speed the last facing stays.
        if (velocity.x > kEpsilon)
            player.facing = 1;
        else if (velocity.x < -kEpsilon)
            player.facing = -1;
        uniforms.flipX = player.facing == -1;
    }
    // Copied on every pass, even when nothing turned, so children attached since the last frame
    // match the body.
    CopyFlips(space, node, uniforms.flipX, uniforms.flipY);

    for (CColliderCollection::NamedCollider& named : colliders.colliders)
    {
        Collider* collider = GetCollider(named.collider);
        // Only tag 4 triggers move to the facing side. The two named boxes carry the same tag but
        // keep their own offset, so a renamed box would start to be shifted.
        if (collider == nullptr || !collider->IsTrigger() || collider->GetTag() != 4 ||
            named.name == "Down Attack HurtBox" || named.name == "Momentum HurtBox")
            continue;
        collider->GetOffset().x = uniforms.flipX ? -kSlashBoxOffset : kSlashBoxOffset;
    }

    if (health.invulnerable)
    {
        if (const Delegate::CountdownEntry* entry =
                Delegate::GetCountdownQueue(PlayerQueues::kStateMachinePostUpdate).Find(player.protectionTimerId))
        {
            if (const auto* countdown = dynamic_cast<const Delegate::TimeCountDown*>(entry->countdown.get()))
                uniforms.colour.a = std::min(0.75f, std::abs(std::sin(10.0f * countdown->remaining)));
        }
    }
    else
    {
        uniforms.colour.a = 1.0f;
    }

    // The crown is found by position, so the order in which a player's children are attached
    // matters: it must be the third.
    const X::Entity crown = node.GetChild(2);
    // The bob uses the manager's shared clock, so all crowns move in step, one cycle in about 3.14
    // seconds.
    if (!crown.IsNull() && space.HasComponent<CTransform>(crown))
        space.GetComponent<CTransform>(crown).SetPosition({0.0f, kCrownBob * std::sin(2.0f * time)});

    // Cleared on each pass, so a crush direction does not linger into later frames and has to be
    // set again while the contact lasts.
    player.crushDirection = glm::vec2(0.0f);
    UpdateHealthLook(entity, player);
}

void PlayerManager::UpdateHealthLook(X::Entity entity, const CPlayer& player)
{
    const auto found = animationControllers.find(entity);
    if (found == animationControllers.end())
        return;
    PlayerAnimationController& controller = found->second;
    const std::string_view wanted = player.showDamaged ? PlayerContent::kDamagedKey : PlayerContent::kFullHealthKey;
    const std::string_view other = player.showDamaged ? PlayerContent::kFullHealthKey : PlayerContent::kDamagedKey;
    // Acts only when the opposite sheet is loaded. The sheet is thus reloaded once per change
    // instead of every frame, and a controller showing neither of the two is left alone.
    if (controller.sheetName != other)
        return;
    controller.sheetName = wanted;
    // The sheet is loaded by name, so the new name has to be set first; the clips are named after
    // the load.
    controller.LoadSheet();
    controller.ClipNames();
}

void PlayerManager::DropGoneControllers()
{
    // Both tables are keyed by entity, so one test serves them, and an overlay is judged by its
    // own entity rather than its player's.
    const auto gone = [this](const auto& entry) { return !space.IsValid(entry.first); };
    std::erase_if(animationControllers, gone);
    std::erase_if(overlayAnimationControllers, gone);
}

void PlayerManager::UpdateRespawns(float dt)
{
    for (size_t i = 0; i < deadPlayers.size();)
    {
        DeadPlayer& dead = deadPlayers[i];
        // Time keeps running below zero while no spawn point exists, so a waiting player returns
        // in the first Update after one is added.
        dead.remaining -= dt;
        // With no spawn point to go to the player waits: the arena starts no
        // match without them, and the next point added takes it.
        if (dead.remaining > 0.0f || spawnPoints.empty())
        {
            ++i;
            continue;
        }
        // Copied because the erase ends the element that dead refers to. The index stays put,
        // since the next entry has moved into this place.
        const DeadPlayer respawning = dead;
        deadPlayers.erase(deadPlayers.begin() + static_cast<std::ptrdiff_t>(i));
        Respawn(respawning);
    }
}

void PlayerManager::Respawn(const DeadPlayer& dead)
{
    const int32_t number = dead.player.playerId;
    bool wasActive = false;
    // Read before CreatePlayer replaces the number's entity. Device events during the wait still
    // change the old entity's membership, so the new one starts steered or not by the device's
    // latest state.
    if (const auto old = playerEntities.find(number); old != playerEntities.end())
        wasActive = activePlayers.erase(old->second) > 0;

    PlayerInfo info;
    info.id = number;
    info.colourSlots = dead.player.palette;
    info.present = wasActive;

    // The modulo needs at least one spawn point, which UpdateRespawns has checked. With three
    // points a pick of 7 gives index 1.
    const uint32_t pick = RandomNumber() % static_cast<uint32_t>(spawnPoints.size());
    CreatePlayer(info, spawnPoints[pick].point);

    // Looked up again because the player now has a new entity; the old one must not receive the
    // protection.
    const X::Entity entity = GetPlayerEntity(number);
    X::Space* world = &space;
    space.GetComponent<CHealth>(entity).invulnerable = true;
    ProtectionStartedEvent.Invoke(X::EntityRef{world, entity});
    // The id is kept so that the body pass can read the remaining time for the blinking and
    // CancelAll can stop the countdown.
    space.GetComponent<CPlayer>(entity).protectionTimerId = Delegate::AppendCountdown(
        PlayerQueues::kStateMachinePostUpdate, std::make_unique<Delegate::TimeCountDown>(kRespawnProtection),
        [world, entity]
        {
            // The entity may be destroyed before the countdown ends. The callback captures the
            // space and the entity by value, so it depends on neither this call nor the manager.
            if (!world->IsValid(entity))
                return;
            world->GetComponent<CHealth>(entity).invulnerable = false;
            ProtectionEndedEvent.Invoke(X::EntityRef{world, entity});
        });
}

void PlayerManager::OnDeviceConnected(PlayerManager* self, int32_t device)
{
    // A device whose number has no player is ignored. Inserting into a set makes a repeated
    // connect harmless.
    if (const auto found = self->playerEntities.find(device); found != self->playerEntities.end())
        self->activePlayers.insert(found->second);
}

void PlayerManager::OnDeviceDisconnected(PlayerManager* self, int32_t device)
{
    const auto found = self->playerEntities.find(device);
    if (found == self->playerEntities.end())
        return;
    // The player stays in the arena and merely leaves the steered set, so the next Update takes
    // the unsteered step for it.
    self->activePlayers.erase(found->second);
    // The states that steer the body stop with the device: a run under way
    // would otherwise carry the player across the arena on its own. It still
    // falls.
    const X::Entity player = found->second;
    // The number may still map to a killed player's entity that is already gone.
    if (self->space.IsValid(player) && self->space.HasComponent<CPhysics>(player))
    {
        CPhysics& body = self->space.GetComponent<CPhysics>(player);
        body.SetVelocity({0.0f, body.GetVelocity().y});
    }
}

void PlayerManager::SetHeldSwordVisible(const X::EntityRef& player, bool visible)
{
    // Sword events are shared by all subscribers, so a player from another space is possible and
    // is ignored, as is one already destroyed.
    if (player.space != &space || !space.IsValid(player.entity) || !space.HasComponent<CHierarchy>(player.entity))
        return;
    // The overlay is found by its exact child name. Only its visibility changes, so the entity
    // stays ready for the next pick-up.
    const X::Entity overlay = space.GetComponent<CHierarchy>(player.entity).FindChildByName("Held Sword Overlay");
    if (!overlay.IsNull() && space.HasComponent<CRender>(overlay))
        space.GetComponent<CRender>(overlay).visible = visible;
}

void PlayerManager::OnSwordThrown(PlayerManager* self, X::EntityRef player)
{
    self->SetHeldSwordVisible(player, false);
}

void PlayerManager::OnSwordPickedUp(PlayerManager* self, X::EntityRef player, X::EntityRef)
{
    self->SetHeldSwordVisible(player, true);
}
