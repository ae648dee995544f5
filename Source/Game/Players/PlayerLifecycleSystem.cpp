/*
 * Listens for players being damaged or killed and cancels the countdowns whose ids their CPlayer
 * holds. Both handlers first resolve the victim to its CPlayer and ignore one that has none. A hit
 * drops just the attack under way, while a kill cancels the slash, cool-down and protection
 * countdowns too.
 */
#include "Game/Players/PlayerLifecycleSystem.h"

#include "Engine/Source/Core/Countdown.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerQueues.h"

namespace
{
CPlayer* FindPlayer(const X::EntityRef& ref)
{
    // The order matters: a null space cannot be asked about the entity, and the component is
    // looked up on a valid entity only.
    if (ref.space == nullptr || !ref.space->IsValid(ref.entity) || !ref.space->HasComponent<CPlayer>(ref.entity))
        return nullptr;
    return &ref.GetComponent<CPlayer>();
}
} // namespace

PlayerLifecycleSystem::PlayerLifecycleSystem()
    : m_damaged(PlayerDamagedEvent.Subscribe(this, &PlayerLifecycleSystem::OnPlayerDamaged, 0)),
      m_killed(PlayerKilledEvent.Subscribe(this, &PlayerLifecycleSystem::OnPlayerKilled, 0))
{
}

PlayerLifecycleSystem::~PlayerLifecycleSystem()
{
    PlayerDamagedEvent.Unsubscribe(m_damaged);
    PlayerKilledEvent.Unsubscribe(m_killed);
}

void PlayerLifecycleSystem::CancelCountdown(std::string_view queue, uint64_t& id)
{
    // Zero stands for no countdown. Clearing the caller's id afterwards makes a second cancel a
    // no-op.
    if (id != 0)
        Delegate::GetCountdownQueue(queue).Cancel(id);
    id = 0;
}

void PlayerLifecycleSystem::DropAttack(CPlayer& player)
{
    player.isAttacking = false;
    player.canAttack = true;
    // Only the pending throws are cancelled here; the slash, cool-down and protection ids are left
    // to CancelAll.
    for (uint64_t& id : player.throwTimerIds)
        CancelCountdown(PlayerQueues::kManagerPostUpdate, id);
}

void PlayerLifecycleSystem::CancelAll(CPlayer& player)
{
    CancelCountdown(PlayerQueues::kManagerPostUpdate, player.slashTimerId);
    CancelCountdown(PlayerQueues::kManagerPostUpdate, player.attackCooldownTimerId);
    CancelCountdown(PlayerQueues::kStateMachinePostUpdate, player.protectionTimerId);
    for (uint64_t& id : player.throwTimerIds)
        CancelCountdown(PlayerQueues::kManagerPostUpdate, id);
}

void PlayerLifecycleSystem::OnPlayerDamaged(PlayerLifecycleSystem*, X::EntityRef, X::EntityRef victim)
{
    if (CPlayer* player = FindPlayer(victim))
        DropAttack(*player);
}

void PlayerLifecycleSystem::OnPlayerKilled(PlayerLifecycleSystem*, X::EntityRef, X::EntityRef victim, int32_t)
{
    CPlayer* player = FindPlayer(victim);
    if (player == nullptr)
        return;
    // CancelAll leaves the attack flags alone, so DropAttack follows to reset them; its own throw
    // loop then meets ids already at zero.
    CancelAll(*player);
    DropAttack(*player);
}
