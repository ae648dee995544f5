/*
 * Raises the events of the two throws and keeps the player's attack flags in step with them. A
 * shuriken volley blocks further attacks on entry and leaves the rest to three countdowns, the
 * last of which ends the attack and arms the next one. The sword throw does all its work on entry,
 * clearing hasSword once the thrown event has been raised.
 */
#include "Game/Players/PlayerThrowStates.h"

#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerMeleeStates.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/PlayerStateRules.h"

#include "Engine/Source/Core/Countdown.h"

#include <memory>

namespace PlayerState
{
void AttackShuriken::Enter()
{
    Fire(AnyStateEnteredEvent);
    Fire(AttackShurikenEnteredEvent);
    CPlayer& player = Player();
    player.isAttacking = true;
    player.canAttack = false;
    const X::EntityRef self = owner->playerRef;
    // Due 0.075, 0.15 and 0.225 s after entry; release n keeps its id in slot n - 1.
    for (int number = 1; number <= 3; ++number)
    {
        player.throwTimerIds[number - 1] = Delegate::AppendCountdown(
            kAttackQueue, std::make_unique<Delegate::TimeCountDown>(static_cast<float>(number) * kShurikenInterval),
            [number, self] { ReleaseShuriken(number, self); });
    }
}

void AttackShuriken::ReleaseShuriken(int number, const X::EntityRef& player)
{
    if (!player.space->IsValid(player.entity))
        return;
    ShurikenThrowEvent.Invoke(player);
    // Validity is tested again because a listener of the throw event may have destroyed the
    // player.
    if (number != 3 || !player.space->IsValid(player.entity))
        return;
    player.GetComponent<CPlayer>().isAttacking = false;
    ScheduleAttackRearm(player, kShurikenCooldown);
}

void AttackShuriken::Exit()
{
    Fire(AttackShurikenExitedEvent);
    Fire(AnyStateExitedEvent);
}

void ThrowSword::Enter()
{
    Fire(AnyStateEnteredEvent);
    Fire(ThrowSwordEnteredEvent);
    Fire(SwordThrownEvent);
    Player().hasSword = false;
}

void ThrowSword::Exit()
{
    Fire(ThrowSwordExitedEvent);
    Fire(AnyStateExitedEvent);
}
} // namespace PlayerState
