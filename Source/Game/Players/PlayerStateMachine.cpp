/*
 * Builds a fighter's states and the table of moves between them. Each Allow call names the state
 * entered, then the states it may be entered from, and the handler that prepares the entry.
 * Handlers pass on what the new state cannot know by itself, such as the lunge and return state of
 * a slash or whether Air began on the ground. The accessors at the end look the components up
 * again on each call.
 */
#include "Game/Players/PlayerStateMachine.h"

#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerDamagedState.h"
#include "Game/Players/PlayerMeleeStates.h"
#include "Game/Players/PlayerMovementStates.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/PlayerThrowStates.h"

#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CPhysics.h"

#include <type_traits>

using namespace PlayerState;

namespace
{
// Used for Idle and Run entered from Air. A dive that ends in Idle does not come through here; its
// landing is reported by DownAttackImpactEvent.
template <typename T> void Landed(T& entered, FiniteStateInterface&)
{
    entered.Fire(LandedEvent);
}

// An attack made in the air hands the jetpack back armed and running.
void AirAfterAttack(Air& entered, FiniteStateInterface&)
{
    // Keeps a Jump held through the attack from starting a new jump in Air::Enter. If Jump is not
    // held or the fuel is gone, the first UpdateJetpack fires the stop event and clears
    // jetpackActive again.
    entered.jumpOnEnter = false;
    CPlayer& player = entered.Player();
    player.jetpackArmed = true;
    player.jetpackActive = true;
}

void AirFromGround(Air& entered, FiniteStateInterface&)
{
    entered.jumpOnEnter = true;
}

// For attacks begun in Run: they end in Idle, which goes on to Run if a move key is still held.
template <typename T> void ReturnToIdle(T& entered, FiniteStateInterface&)
{
    entered.returnState = typeid(Idle);
}

template <typename From> void SlashFrom(AttackSlash& entered, FiniteStateInterface&)
{
    if constexpr (std::is_same_v<From, Air>)
    {
        entered.returnState = typeid(Air);
        entered.lunge = {81.0f, 0.0f};
    }
    else
    {
        // Run and Idle share the return to Idle but not the lunge. It is added to the current
        // speed, so a run at 200 slashing forward reaches 290.
        entered.returnState = typeid(Idle);
        entered.lunge = {std::is_same_v<From, Idle> ? 300.0f : 90.0f, 0.0f};
    }
}

// The fold registers the same handler for each From state in turn.
template <typename To, typename... From> void Allow(FiniteStateMachine& machine, typename FiniteState<To>::EntryHandler handler)
{
    (machine.Get<To>().template AllowEntryFrom<From>(handler), ...);
}
} // namespace

PlayerStateMachine::PlayerStateMachine(const X::EntityRef& player)
    : colliderRef(player), playerRef(player), physicsRef(player)
{
    machine.AddState<Idle>(*this);
    machine.Start<Idle>();
    machine.AddState<Air>(*this);
    machine.AddState<AttackDown>(*this);
    machine.AddState<AttackShuriken>(*this);
    machine.AddState<AttackSlash>(*this);
    machine.AddState<ThrowSword>(*this);
    machine.AddState<Damaged>(*this);
    machine.AddState<Crouch>(*this);
    machine.AddState<Run>(*this);

    // Allow fetches the target state from the machine, so all states have to be added before this
    // table.
    Allow<Idle, Air>(machine, &Landed<Idle>);
    Allow<Idle, AttackDown, AttackShuriken, AttackSlash, ThrowSword, Damaged, Crouch, Run>(machine, nullptr);
    Allow<Air, AttackShuriken, AttackSlash, ThrowSword>(machine, &AirAfterAttack);
    Allow<Air, Crouch, Idle, Run>(machine, &AirFromGround);
    Allow<Damaged, Air, AttackDown, AttackShuriken, AttackSlash, Crouch, Idle, Run, ThrowSword>(machine, nullptr);
    // A player frozen in Damaged by a lost device is hit again once its
    // protection runs out.
    Allow<Damaged, Damaged>(machine, &Damaged::Restart);
    Allow<AttackShuriken, Air, Idle>(machine, &AttackShuriken::ReturnToLeft);
    Allow<AttackShuriken, Run>(machine, &ReturnToIdle<AttackShuriken>);
    Allow<AttackSlash, Air>(machine, &SlashFrom<Air>);
    Allow<AttackSlash, Idle>(machine, &SlashFrom<Idle>);
    Allow<AttackSlash, Run>(machine, &SlashFrom<Run>);
    Allow<ThrowSword, Air, Idle>(machine, &ThrowSword::ReturnToLeft);
    Allow<ThrowSword, Run>(machine, &ReturnToIdle<ThrowSword>);
    Allow<Run, Air>(machine, &Landed<Run>);
    Allow<Run, Idle>(machine, nullptr);
    Allow<Crouch, Idle, Run>(machine, nullptr);
    // The dive attack is entered from Air alone. Neither it nor Damaged leads straight back to
    // Air; both have to pass through Idle.
    Allow<AttackDown, Air>(machine, &AttackDown::FinishPendingTimers);
}

CPlayer& PlayerStateMachine::Player() const
{
    return playerRef.GetComponent<CPlayer>();
}

CPhysics& PlayerStateMachine::Body() const
{
    return physicsRef.GetComponent<CPhysics>();
}

CColliderCollection& PlayerStateMachine::Colliders() const
{
    return colliderRef.GetComponent<CColliderCollection>();
}
