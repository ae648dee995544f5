#pragma once
// The two throws. Both last one update: Enter does the work (the events that
// make the weapon managers spawn the weapons, and the timers) and the first
// Update returns where the throw came from: Air from the air, Idle from the
// ground.
//
// A shuriken volley is three releases 0.075 s apart; the third unlocks
// attacking and starts the 0.4 s cool-down. The releases run in the attack
// queue after the state is left, and capture the player's entity, not the
// state: the owner cancels them by id when the player is hit, killed or torn
// down.

#include "Game/Players/PlayerStateMachine.h"

#include <typeindex>

namespace PlayerState
{
inline constexpr float kShurikenInterval = 0.075f;
inline constexpr float kShurikenCooldown = 0.4f;

// The part both throws share: the state to go back to at the first update.
template <typename T> class ThrowStateBase : public PlayerStateBase<T>
{
  public:
    explicit ThrowStateBase(PlayerStateMachine& owner) : PlayerStateBase<T>(owner), returnState(typeid(T)) {}
    StateResult Update(float) override { return this->machine->ChangeState(returnState); }

    // The entry handler from Air and Idle: back where it came from.
    static void ReturnToLeft(T& entered, FiniteStateInterface& left) { entered.returnState = left.type; }

    std::type_index returnState;
};

class AttackShuriken final : public ThrowStateBase<AttackShuriken>
{
  public:
    using ThrowStateBase::ThrowStateBase;
    void Enter() override;
    void Exit() override;

    // Release `number` (1 to 3) of the player's volley.
    static void ReleaseShuriken(int number, const X::EntityRef& player);
};

class ThrowSword final : public ThrowStateBase<ThrowSword>
{
  public:
    using ThrowStateBase::ThrowStateBase;
    void Enter() override;
    void Exit() override;
};
} // namespace PlayerState
