#pragma once
// The stun of a player hit without dying: a strong sideways knock-back at the
// first update, 0.2 s without control, and 1.0 s of protection from further
// hits.
//
// The damage handler forces the state and only then writes the knock-back, so
// the hit is applied from the state's own queue at its first update. Each
// Damaged state runs a queue of its own: with one shared queue every damaged
// player's update would tick every other's stun, and a frozen (disconnected)
// player's pending hit would be applied by someone else's update. The
// protection countdown lives in the manager's queue that runs after the state
// pass, so it ends on time whatever state the player is in by then.
//
// A player frozen in Damaged (its device gone) loses its protection after 1.0 s
// and can be hit again while still in Damaged: that re-entry cancels the old
// timers and applies the new hit afresh.

#include "Game/Players/PlayerStateMachine.h"

#include "Engine/Source/Core/Countdown.h"

#include <cstdint>

namespace PlayerState
{
inline constexpr float kKnockFactor = 36000.0f;
inline constexpr float kStunDuration = 0.2f;
inline constexpr float kProtectionDuration = 1.0f;

class Damaged final : public PlayerStateBase<Damaged>
{
  public:
    using PlayerStateBase::PlayerStateBase;
    // Removes this state's pending protection entry without running it.
    ~Damaged() override;
    void Enter() override;
    StateResult Update(float dt) override;
    void Exit() override;

    // The entry handler from Damaged: the old hit's timers go.
    static void Restart(Damaged& entered, FiniteStateInterface& left);

    void ApplyHit();

    int32_t knockDirection = 0;
    float knockSpeed = 0.0f;
    bool finished = false;
    uint64_t stunEntryId = 0;
    uint64_t protectionEntryId = 0;
    // The stun's timers: the hit (0 frames) and the 0.2 s stun.
    Delegate::CountdownQueue stunQueue;

  private:
    void CancelTimers();
};
} // namespace PlayerState
