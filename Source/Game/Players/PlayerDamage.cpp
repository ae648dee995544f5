// The damage path after CHealth: the relays that turn a player's damage
// events into the three program-wide hit events, the damage decision that
// knocks players back or kills them, and the kill handler.
//
// All of it may run inside a physics step's collision callback and inside
// the dispatch of a CHealth event or of PlayerKilledEvent, so nothing here
// adds or removes components of player entities: a kill queues the entity for
// the end of the frame and the respawn for a later Update. A killed player
// keeps its components (and isDead) until then, so a second hit in the same
// frame finds it dead.

#include "Game/Players/PlayerManager.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Game/Match/CBomb.h"
#include "Game/Players/CShuriken.h"
#include "Game/Players/PlayerDamagedState.h"
#include "Game/Players/CSword.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Rendering/CUniformsForward.h"

#include <cmath>

namespace
{
bool IsLive(const X::EntityRef& ref)
{
    return ref.space != nullptr && ref.space->IsValid(ref.entity);
}

int32_t Sign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

struct Killer
{
    X::EntityRef ref;
    int32_t number;
};

// Who a kill is credited to: a weapon's thrower or a bomb's owner by the
// number kept in it (the thrower may be gone), a player itself, or for
// anything else the victim.
Killer FindKiller(const X::EntityRef& attacker, const CPlayer& victim)
{
    if (!IsLive(attacker))
        return {attacker, victim.playerId};
    X::Space& space = *attacker.space;
    if (space.HasComponent<CShuriken>(attacker.entity))
    {
        const CShuriken& shuriken = attacker.GetComponent<CShuriken>();
        return {shuriken.thrower, shuriken.throwerId};
    }
    if (space.HasComponent<CSword>(attacker.entity))
    {
        const CSword& sword = attacker.GetComponent<CSword>();
        return {sword.thrower, sword.throwerId};
    }
    if (space.HasComponent<CBomb>(attacker.entity))
    {
        const CBomb& bomb = attacker.GetComponent<CBomb>();
        return {bomb.owner, bomb.ownerId};
    }
    if (space.HasComponent<CPlayer>(attacker.entity))
        return {attacker, attacker.GetComponent<CPlayer>().playerId};
    return {attacker, victim.playerId};
}
} // namespace

void PlayerManager::RegisterDamageHandlers(CHealth& health)
{
    health.GetEvent(CHealth::ShurikenHit).Subscribe(this, &PlayerManager::OnShurikenHit, 0);
    health.GetEvent(CHealth::HeavyHit).Subscribe(this, &PlayerManager::OnHeavyHit, 0);
    health.GetEvent(CHealth::MeleeHit).Subscribe(this, &PlayerManager::OnMeleeHit, 0);
}

void PlayerManager::OnShurikenHit(PlayerManager*, const CHealth::DamageInfo& info)
{
    if (!info.target.GetComponent<CHealth>().invulnerable)
        ShurikenHitEvent.Invoke(info.source, info.target);
}

void PlayerManager::OnHeavyHit(PlayerManager*, const CHealth::DamageInfo& info)
{
    if (!info.target.GetComponent<CHealth>().invulnerable)
        HeavyHitEvent.Invoke(info.source, info.target);
}

void PlayerManager::OnMeleeHit(PlayerManager*, const CHealth::DamageInfo& info)
{
    CHealth& health = info.target.GetComponent<CHealth>();
    if (health.invulnerable || CHealth::IsOwnAttack(*info.target.space, info.source.entity, info.target.entity))
        return;
    // A melee hit always leaves a multiple of 3, so it knocks back: 5 -> 2 -> 3.
    health.health = (health.health + 2) / 3 * 3;
    MeleeHitEvent.Invoke(info.source, info.target);
}

void PlayerManager::OnDamage(PlayerManager* self, X::EntityRef attacker, X::EntityRef victim)
{
    if (!IsLive(victim) || !victim.space->HasComponent<CPlayer>(victim.entity))
        return;
    CHealth& health = victim.GetComponent<CHealth>();
    CPlayer& player = victim.GetComponent<CPlayer>();
    if (health.shield)
    {
        // A dead player's machine is already gone: the shield is still used
        // up, but no state changes.
        if (!player.isDead)
            self->EnterDamagedState(attacker, victim);
        health.shield = false;
        const X::Entity shield = victim.GetComponent<CHierarchy>().GetChild(1);
        if (!shield.IsNull() && victim.space->HasComponent<CUniformsForward>(shield))
            victim.space->GetComponent<CUniformsForward>(shield).colour.a = 0.0f;
        return;
    }
    if (player.isDead)
        return;
    if (health.health > 0)
    {
        if (health.health % 3 == 0)
        {
            self->EnterDamagedState(attacker, victim);
            victim.GetComponent<CPlayer>().showDamaged = true;
        }
        return;
    }
    player.isDead = true;
    const Killer killer = FindKiller(attacker, player);
    PlayerKilledEvent.Invoke(killer.ref, victim, killer.number);
}

KnockBack PlayerManager::ComputeKnockBack(const X::EntityRef& attacker, const X::EntityRef& victim)
{
    KnockBack knock{};
    if (!IsLive(attacker))
        return {1, kDefaultKnockSpeed};
    X::Space& space = *attacker.space;
    if (space.HasComponent<CPhysics>(attacker.entity))
    {
        const float vx = attacker.GetComponent<CPhysics>().GetVelocity().x;
        knock = {Sign(vx), 2.0f * std::abs(vx)};
    }
    else
    {
        const float dx = TransformHandle::Make(*victim.space, victim.entity).GetWorldPosition().x -
                         TransformHandle::Make(space, attacker.entity).GetWorldPosition().x;
        knock = {Sign(dx), kDefaultKnockSpeed};
    }
    if (space.HasComponent<CPlayer>(attacker.entity))
        knock.direction = attacker.GetComponent<CPlayer>().facing;
    return knock;
}

void PlayerManager::EnterDamagedState(const X::EntityRef& attacker, const X::EntityRef& victim)
{
    if (PlayerStateMachine* machine = FindStateMachine(victim.entity))
    {
        FiniteStateMachine& states = machine->GetMachine();
        states.ChangeState<PlayerState::Damaged>();
        // Written after the change: the state applies the hit at its first update.
        const KnockBack knock = ComputeKnockBack(attacker, victim);
        PlayerState::Damaged& damaged = states.Get<PlayerState::Damaged>();
        damaged.knockDirection = knock.direction;
        damaged.knockSpeed = knock.speed;
    }
    victim.GetComponent<CHealth>().invulnerable = true;
    PlayerDamagedEvent.Invoke(attacker, victim);
}

void PlayerManager::OnPlayerKilled(PlayerManager* self, X::EntityRef, X::EntityRef victim, int32_t)
{
    if (victim.space != &self->space || !IsLive(victim) || !victim.space->HasComponent<CPlayer>(victim.entity))
        return;
    const CPlayer copy = victim.GetComponent<CPlayer>();
    // The machine's states unsubscribe as they go, inside this very dispatch:
    // the event skips listeners removed while it runs.
    self->stateMachines.erase(victim.entity);
    self->space.DestroyEntity(victim.entity);
    if (self->respawnEnabled)
        self->deadPlayers.push_back(DeadPlayer{copy, self->respawnDelay});
}
