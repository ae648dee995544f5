/*
 * Plays out a hit through countdown entries instead of at once. Enter queues a zero-frame entry,
 * the first Update runs it as ApplyHit, and that starts the protection and the stun; when the stun
 * ends, finished sends the player to Idle. An entry id of 0 means that nothing is pending.
 */
#include "Game/Players/PlayerDamagedState.h"

#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerMovementStates.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/PlayerStateRules.h"

#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/Physics/CPhysics.h"

#include <memory>

namespace PlayerState
{
Damaged::~Damaged()
{
    CancelTimers();
}

// Called on destruction and on re-entry, but not from Exit: protection lasts 1.0 s and the stun
// 0.2 s, so about 0.8 s of protection normally outlives the state.
void Damaged::CancelTimers()
{
    if (stunEntryId != 0)
        stunQueue.Cancel(stunEntryId);
    if (protectionEntryId != 0)
        Delegate::GetCountdownQueue(kProtectionQueue).Cancel(protectionEntryId);
    stunEntryId = 0;
    protectionEntryId = 0;
}

// Has to run before Enter, or it would cancel the new hit's entry too. Without it, a leftover stun
// entry could set finished and cut the new stun short.
void Damaged::Restart(Damaged& entered, FiniteStateInterface&)
{
    entered.CancelTimers();
}

void Damaged::Enter()
{
    // The state object is used again for later hits; a leftover true would end the next stun at
    // its first update.
    finished = false;
    Fire(AnyStateEnteredEvent);
    Fire(DamagedEnteredEvent);
    stunEntryId = stunQueue.Append(std::make_unique<Delegate::FrameCountDown>(0), [this] { ApplyHit(); });
}

StateResult Damaged::Update(float)
{
    // The queues' step, which is the frame's; entries pushed during the run
    // (the stun, by the hit) are ticked in this same run.
    Delegate::UpdateCountdownList(stunQueue, FrameTime::GetDeltaTime());
    if (finished)
        return machine->ChangeState<Idle>();
    return machine->NoChange();
}

void Damaged::ApplyHit()
{
    const X::EntityRef self = owner->playerRef;
    Player().isDamaged = true;
    // The physics step limits the speed, so in practice the player flies off
    // at the limit in the knock direction.
    Body().AddVelocity({static_cast<float>(knockDirection) * kKnockFactor + knockSpeed, 0.0f});
    self.GetComponent<CHealth>().invulnerable = true;
    ProtectionStartedEvent.Invoke(self);

    // The callback uses this, so the destructor must cancel the entry before the state is gone.
    protectionEntryId = Delegate::AppendCountdown(kProtectionQueue,
                                                  std::make_unique<Delegate::TimeCountDown>(kProtectionDuration),
                                                  [this, self]
                                                  {
                                                      // Cleared first, so a later CancelTimers does not
                                                      // try to cancel an entry that has already run.
                                                      protectionEntryId = 0;
                                                      if (!self.space->IsValid(self.entity))
                                                          return;
                                                      self.GetComponent<CHealth>().invulnerable = false;
                                                      ProtectionEndedEvent.Invoke(self);
                                                  });
    Player().protectionTimerId = protectionEntryId;

    stunEntryId = stunQueue.Append(std::make_unique<Delegate::TimeCountDown>(kStunDuration),
                                   [this]
                                   {
                                       finished = true;
                                       stunEntryId = 0;
                                   });
}

void Damaged::Exit()
{
    Player().isDamaged = false;
    Fire(DamagedExitedEvent);
    Fire(AnyStateExitedEvent);
}
} // namespace PlayerState
