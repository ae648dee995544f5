#pragma once
// The program-wide events of the fighters. Listeners subscribe with a
// priority and keep the handle to unsubscribe. On PlayerKilledEvent the
// player systems listen at priority 0 and the game modes at 1, so a kill is
// scored after the victim is queued for destruction and respawn.
//
// Every listener runs inside the raising call, often inside a physics step's
// collision callback: none may add or remove components of player entities
// there (CHealth.h says why).

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/EntityRef.h"

#include <cstdint>

// attacker, victim: the victim enters its damaged state.
extern Delegate::Event<X::EntityRef, X::EntityRef> PlayerDamagedEvent;
// killer, victim, killer's player number.
extern Delegate::Event<X::EntityRef, X::EntityRef, int32_t> PlayerKilledEvent;
// the player whose protection starts or ends.
extern Delegate::Event<X::EntityRef> ProtectionStartedEvent;
extern Delegate::Event<X::EntityRef> ProtectionEndedEvent;
// attacker, victim: a damage event of that kind got past the victim's protection.
extern Delegate::Event<X::EntityRef, X::EntityRef> ShurikenHitEvent;
extern Delegate::Event<X::EntityRef, X::EntityRef> HeavyHitEvent;
extern Delegate::Event<X::EntityRef, X::EntityRef> MeleeHitEvent;
// the thrower.
extern Delegate::Event<X::EntityRef> SwordThrownEvent;
// the picking player (not always the thrower), the sword.
extern Delegate::Event<X::EntityRef, X::EntityRef> SwordPickedUpEvent;
