#pragma once
// The four states in which a fighter moves: standing (Idle), running (Run),
// crouching with a lowered hit box (Crouch), and the air with its jump, jump
// cut, apex, jetpack and dive (Air). Each reads the frame's actions from
// CPlayer::input, works on a copy of the body velocity and writes it back once.
//
// The jetpack is a second press: the press that jumps never thrusts. It arms
// after the jump button is released, at the apex, or on falling off a ledge,
// and then thrusts while Jump is held and fuel lasts.

#include "Game/Players/PlayerStateMachine.h"

#include <glm/vec2.hpp>

namespace PlayerState
{
class Idle final : public PlayerStateBase<Idle>
{
  public:
    using PlayerStateBase::PlayerStateBase;
    void Enter() override;
    StateResult Update(float dt) override;
    void Exit() override;
};

class Run final : public PlayerStateBase<Run>
{
  public:
    using PlayerStateBase::PlayerStateBase;
    void Enter() override;
    StateResult Update(float dt) override;
    void Exit() override;
};

class Crouch final : public PlayerStateBase<Crouch>
{
  public:
    using PlayerStateBase::PlayerStateBase;
    void Enter() override;
    StateResult Update(float dt) override;
    void Exit() override;

    // The "Hitbox" before crouching: world size and offset, and whether the
    // player's gravity was flipped then (a flip while crouched mirrors the
    // offset to restore).
    glm::vec2 savedHitboxSize{0.0f};
    glm::vec2 savedHitboxOffset{0.0f};
    bool savedFlipped = false;
    bool hitboxSaved = false;
};

class Air final : public PlayerStateBase<Air>
{
  public:
    using PlayerStateBase::PlayerStateBase;
    // Fires JetpackStoppedEvent for the player, running or not.
    ~Air() override;
    void Enter() override;
    StateResult Update(float dt) override;
    void Exit() override;

    // Entered from the ground (a jump may start), not from an attack.
    bool jumpOnEnter = false;
    bool apexReached = false;
    bool jumped = false;

  private:
    void Jump();
    void UpdateApex(glm::vec2& v);
    void UpdateJetpack(glm::vec2& v, float dt);
    void UpdateDive(glm::vec2& v);
    void UpdateAirControl(glm::vec2& v, float dt);
    // A dive may start or run: not in the rise of a jump of this air phase.
    bool MayDive() const { return apexReached || !jumped; }
};
} // namespace PlayerState
