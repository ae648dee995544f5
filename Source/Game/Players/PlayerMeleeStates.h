#pragma once
// The two sword attacks. AttackSlash lunges, switches the "Slash HurtBox" on for
// 0.18 s and re-arms attacks 0.15 s after it ends. AttackDown dives at a fixed
// speed with the "Down Attack HurtBox" on; at the impact it shocks the players
// and particle bodies near it, switches the box off one update later, and
// stands 0.55 s on the ground (0.275 s after a kill) before Idle.
//
// Both timers live in the attack queue and outlast neither the state nor the
// player: leaving the slash early cancels its countdown, and every action
// checks that the player still exists.

#include "Game/Players/PlayerStateMachine.h"

#include "Engine/Source/Core/Event.h"

#include <glm/vec2.hpp>
#include <typeindex>

namespace PlayerState
{
inline constexpr float kSlashDuration = 0.18f;
inline constexpr float kAttackRearmDelay = 0.15f;
inline constexpr float kGroundTimeAfterImpact = 0.55f;
inline constexpr float kGroundTimeAfterKill = 0.275f;
inline constexpr float kImpactFriction = 6750.0f;
inline constexpr float kShockRadius = 100.0f;
inline constexpr float kShockLimit = 700.0f;

// Pushes into the attack queue the countdown that gives the player its attacks
// back after `seconds`, and files its id in CPlayer::attackCooldownTimerId.
void ScheduleAttackRearm(const X::EntityRef& player, float seconds);

class AttackSlash final : public PlayerStateBase<AttackSlash>
{
  public:
    explicit AttackSlash(PlayerStateMachine& owner);
    void Enter() override;
    StateResult Update(float dt) override;
    void Exit() override;

    std::type_index returnState;
    glm::vec2 lunge{0.0f};

  private:
    void EndSlash();
};

class AttackDown final : public PlayerStateBase<AttackDown>
{
  public:
    using PlayerStateBase::PlayerStateBase;
    void Enter() override;
    StateResult Update(float dt) override;
    void Exit() override;

    // The entry handler from Air: a slash still pending ends now, and a
    // pending re-arm gives the attacks back now.
    static void FinishPendingTimers(AttackDown& entered, FiniteStateInterface& left);

    float elapsed = 0.0f;
    bool landed = false;
    bool killed = false;
    Delegate::EventHandle killToken;

  private:
    static void OnPlayerKilled(AttackDown* state, X::EntityRef killer, X::EntityRef victim, int32_t killerNumber);
    void ShockPlayers();
    void ShockParticles();
};
} // namespace PlayerState
