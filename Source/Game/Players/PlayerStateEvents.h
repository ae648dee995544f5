#pragma once
// The program-wide events of the player states: entering and leaving each
// state, and the moments inside them (jumps, the jetpack, landings, the dive,
// slashes, shuriken releases). Each delivers the player's own entity; there is
// one event per kind for all players, so a listener that follows one player
// compares the delivered entity with its own.
//
// Every Enter fires AnyStateEnteredEvent first, then its own entered event;
// every Exit fires its own exited event, then AnyStateExitedEvent last.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/EntityRef.h"

using PlayerStateEvent = Delegate::Event<X::EntityRef>;

extern PlayerStateEvent AnyStateEnteredEvent;
extern PlayerStateEvent AnyStateExitedEvent;
extern PlayerStateEvent IdleEnteredEvent;
extern PlayerStateEvent IdleExitedEvent;
extern PlayerStateEvent RunEnteredEvent;
extern PlayerStateEvent RunExitedEvent;
extern PlayerStateEvent RunStartedEvent;
extern PlayerStateEvent RunStoppedEvent;
extern PlayerStateEvent CrouchEnteredEvent;
extern PlayerStateEvent CrouchExitedEvent;
extern PlayerStateEvent AirEnteredEvent;
extern PlayerStateEvent AirExitedEvent;
extern PlayerStateEvent JumpedEvent;
extern PlayerStateEvent JumpApexEvent;
extern PlayerStateEvent LandedEvent;
extern PlayerStateEvent DiveStartedEvent;
extern PlayerStateEvent JetpackStartedEvent;
extern PlayerStateEvent JetpackStoppedEvent;
extern PlayerStateEvent AttackDownEnteredEvent;
extern PlayerStateEvent AttackDownExitedEvent;
extern PlayerStateEvent DownAttackImpactEvent;
extern PlayerStateEvent AttackSlashEnteredEvent;
extern PlayerStateEvent AttackSlashExitedEvent;
extern PlayerStateEvent SlashStartedEvent;
extern PlayerStateEvent AttackShurikenEnteredEvent;
extern PlayerStateEvent AttackShurikenExitedEvent;
// Each of the three timed releases of a shuriken volley: the shuriken manager
// spawns one shuriken for the player.
extern PlayerStateEvent ShurikenThrowEvent;
extern PlayerStateEvent ThrowSwordEnteredEvent;
extern PlayerStateEvent ThrowSwordExitedEvent;
extern PlayerStateEvent DamagedEnteredEvent;
extern PlayerStateEvent DamagedExitedEvent;
