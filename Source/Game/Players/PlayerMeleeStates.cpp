/*
 * Carries out the slash and the diving attack by way of body velocity, a hurt box and countdowns
 * in the attack queue. Both attacks set isAttacking and clear canAttack on entry; isAttacking
 * falls when the slash ends or the dive lands, and ScheduleAttackRearm then gives canAttack back
 * after a delay. A countdown ends the slash and changes the state itself, while the dive is
 * stepped by its Update, first on velocity and then on elapsed time. The countdown ids sit in
 * CPlayer, so the dive can finish what an earlier attack left pending.
 */
#include "Game/Players/PlayerMeleeStates.h"

#include "Game/Players/CParticlePhysics.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerMovementStates.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/PlayerStateRules.h"

#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Physics/CPhysics.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>

namespace PlayerState
{
void ScheduleAttackRearm(const X::EntityRef& player, float seconds)
{
    player.GetComponent<CPlayer>().attackCooldownTimerId =
        Delegate::AppendCountdown(kAttackQueue, std::make_unique<Delegate::TimeCountDown>(seconds),
                                  [player]
                                  {
                                      // The countdown can outlast the entity, so the component is
                                      // looked up when it fires and not captured by reference.
                                      if (player.space->IsValid(player.entity))
                                          player.GetComponent<CPlayer>().canAttack = true;
                                  });
}

// AttackSlash ------------------------------------------------------------------

AttackSlash::AttackSlash(PlayerStateMachine& owner) : PlayerStateBase(owner), returnState(typeid(AttackSlash)) {}

// Reads lunge, so the entry handler that sets it has to run first. The lunge is added to the speed
// the body already has: facing -1 with a lunge of 300 changes v.x by -300.
void AttackSlash::Enter()
{
    Fire(AnyStateEnteredEvent);
    Fire(AttackSlashEnteredEvent);
    Fire(SlashStartedEvent);

    CPlayer& player = Player();
    const float facing = static_cast<float>(player.facing);
    Body().AddVelocity({facing * lunge.x, facing * lunge.y});
    player.canAttack = false;
    player.isAttacking = true;
    SetHurtBoxEnabled(owner->Colliders(), kSlashHurtBoxName, true);

    // Exit cancels this countdown whenever the slash is left another way or
    // the machine goes, so the state it names is alive when it fires.
    const X::EntityRef playerRef = owner->playerRef;
    const X::EntityRef colliderRef = owner->colliderRef;
    player.slashTimerId = Delegate::AppendCountdown(
        kAttackQueue, std::make_unique<Delegate::TimeCountDown>(kSlashDuration),
        [this, playerRef, colliderRef]
        {
            if (!playerRef.space->IsValid(playerRef.entity) || !colliderRef.space->IsValid(colliderRef.entity))
                return;
            // Cleared before the state change, so that Exit sees no pending countdown and skips
            // its cancel.
            Player().slashTimerId = 0;
            EndSlash();
            // Finished early from inside another transition (a dive begun
            // meanwhile), the slash is no longer current: nothing to leave.
            if (owner->GetMachine().IsIn<AttackSlash>())
                machine->ChangeState(returnState);
        });
}

// Shared by the countdown and an early Exit. A slash that runs its full length keeps attacks off
// for about 0.18 + 0.15 = 0.33 s.
void AttackSlash::EndSlash()
{
    SetHurtBoxEnabled(owner->Colliders(), kSlashHurtBoxName, false);
    Player().isAttacking = false;
    ScheduleAttackRearm(owner->playerRef, kAttackRearmDelay);
}

StateResult AttackSlash::Update(float dt)
{
    CPhysics& body = Body();
    glm::vec2 v = body.GetVelocity();
    // Friction acts on the ground alone; in the air this state leaves the lunge speed as it is.
    if (body.IsGrounded())
        v.x = Approach(v.x, 0.0f, Movement(Player()).slashFriction * dt);
    body.SetVelocity(v);
    return machine->NoChange();
}

void AttackSlash::Exit()
{
    CPlayer& player = Player();
    // A nonzero id means the slash was interrupted, so the work of its countdown is done here
    // instead.
    if (player.slashTimerId != 0)
    {
        Delegate::GetCountdownQueue(kAttackQueue).Cancel(player.slashTimerId);
        player.slashTimerId = 0;
        if (player.isAttacking)
            EndSlash();
    }
    Fire(AttackSlashExitedEvent);
    Fire(AnyStateExitedEvent);
}

// AttackDown -------------------------------------------------------------------

void AttackDown::FinishPendingTimers(AttackDown& entered, FiniteStateInterface&)
{
    CPlayer& player = entered.Player();
    Delegate::CountdownQueue& queue = Delegate::GetCountdownQueue(kAttackQueue);
    // The slash goes first: its action calls EndSlash, which files a new re-arm id, and the next
    // step finishes that one too. A re-arm left in the queue would set canAttack again in the
    // middle of the dive.
    if (player.isAttacking)
        queue.Finish(player.slashTimerId);
    if (!entered.Player().canAttack)
        queue.Finish(entered.Player().attackCooldownTimerId);
}

void AttackDown::Enter()
{
    Fire(AnyStateEnteredEvent);
    Fire(AttackDownEnteredEvent);
    // The subscription holds a pointer to this state and has to be undone in Exit.
    killToken = PlayerKilledEvent.Subscribe(this, &AttackDown::OnPlayerKilled, 0);

    CPlayer& player = Player();
    player.isAttacking = true;
    player.canAttack = false;
    // Straight down at a fixed speed, whatever the speed factor.
    Body().SetVelocity({0.0f, -kDiveSpeed * GravitySign(player)});
    // The same state object serves every dive, so the results of the last one are cleared here.
    elapsed = 0.0f;
    landed = false;
    killed = false;
    SetHurtBoxEnabled(owner->Colliders(), kDownAttackHurtBoxName, true);
}

void AttackDown::OnPlayerKilled(AttackDown* state, X::EntityRef killer, X::EntityRef, int32_t)
{
    // The event reports kills by all players. Any kill by this player while the state is
    // subscribed counts, whether or not the dive's hurt box caused it.
    if (killer.entity == state->owner->playerRef.entity)
        state->killed = true;
}

StateResult AttackDown::Update(float dt)
{
    // elapsed stays 0 until the landing, so this cannot pass during the fall. With frames of 0.1
    // s, six landed updates bring it to 0.6 and the seventh goes to Idle; after a kill three
    // updates reach 0.3 and the fourth does. A kill reported after the impact still shortens the
    // wait.
    if (elapsed >= (killed ? kGroundTimeAfterKill : kGroundTimeAfterImpact))
        return machine->ChangeState<Idle>();
    if (landed)
    {
        // Holds on the first update after the impact, when elapsed is still 0.
        if (std::fabs(elapsed) < kStillSpeed)
            SetHurtBoxEnabled(owner->Colliders(), kDownAttackHurtBoxName, false);
        // The queues' step, which is the frame's.
        elapsed += FrameTime::GetDeltaTime();
        return machine->NoChange();
    }

    CPlayer& player = Player();
    glm::vec2 v = Body().GetVelocity();
    // An impact is a body that has stopped vertically but was last moving toward its feet.
    // Multiplying by the gravity sign makes that negative either way up: -500 upright and +500
    // flipped both give -500.
    if (std::fabs(v.y) < kStillSpeed && GravitySign(player) * player.lastVelocity.y < 0.0f)
    {
        landed = true;
        ShockPlayers();
        ShockParticles();
        CPlayer& attacker = Player();
        attacker.isAttacking = false;
        // Set before the impact event fires, so its listeners can read it.
        attacker.diveKilled = killed;
        ScheduleAttackRearm(owner->playerRef, kAttackRearmDelay);
        Fire(DownAttackImpactEvent);
        CPhysics& body = Body();
        // Read again after the event, so that a velocity changed by a listener is not overwritten
        // with the older copy. One friction step at dt 0.02 takes off up to 6750 * 0.02 = 135.
        v = body.GetVelocity();
        v.x = Approach(v.x, 0.0f, kImpactFriction * dt);
        body.SetVelocity(v);
    }
    return machine->NoChange();
}

void AttackDown::ShockPlayers()
{
    X::Space& space = *owner->playerRef.space;
    const X::Entity self = owner->playerRef.entity;
    const int32_t team = Player().team;
    const glm::vec2 origin = space.GetComponent<CTransform>(self).GetPosition();
    X::Internal::Query<CPlayer, CTransform, CPhysics>::ForEach(
        space,
        [&](X::Entity entity, CPlayer& other, CTransform& transform, CPhysics& body)
        {
            if (entity == self || other.team == team)
                return;
            const float d = glm::distance(origin, transform.GetPosition());
            if (d > kShockRadius)
                return;
            // Always toward +x and +y, whichever side the other stands.
            const float k = (kShockRadius / d) * 100.0f;
            // At distance 50, k is 200: an airborne player gains (200, 200), a grounded one (600,
            // 200). At 20, k is 500 and the grounded x gain of 1500 is cut to 700. Distance 0
            // gives infinity in IEEE floats, which the limit also turns into 700.
            body.AddVelocity({std::min(kShockLimit, body.IsGrounded() ? k * 3.0f : k), std::min(kShockLimit, k)});
        });
}

void AttackDown::ShockParticles()
{
    X::Space& space = *owner->playerRef.space;
    const glm::vec2 origin = space.GetComponent<CTransform>(owner->playerRef.entity).GetPosition();
    X::Internal::Query<CTransform, CParticlePhysics>::ForEach(
        space,
        [&](X::Entity, CTransform& transform, CParticlePhysics& particle)
        {
            const glm::vec2 position = transform.GetPosition();
            const float d = glm::distance(origin, position);
            if (d > kShockRadius)
                return;
            const float dx = position.x - origin.x;
            const float side = static_cast<float>((dx > 0.0f) - (dx < 0.0f));
            particle.velocity.x += std::min(kShockLimit, 300.0f * side);
            // Inside the radius the uncapped value is at least 1000, reached at distance 100, so
            // each particle hit gains the full 700. The sideways push is 300 away from the player,
            // or 0 when dx is 0.
            particle.velocity.y += std::min(kShockLimit, (kShockRadius / d) * 100.0f * 10.0f);
        });
}

void AttackDown::Exit()
{
    PlayerKilledEvent.Unsubscribe(killToken);
    killToken = {};
    // A dive cut short (a hit before the impact) must not leave its box on.
    SetHurtBoxEnabled(owner->Colliders(), kDownAttackHurtBoxName, false);
    Fire(AttackDownExitedEvent);
    Fire(AnyStateExitedEvent);
    // Cleared after the exit events, whose listeners can still read it.
    Player().diveKilled = false;
}
} // namespace PlayerState
