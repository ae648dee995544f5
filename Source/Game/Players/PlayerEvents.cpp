/*
 * Defines the events once for the whole program. Their construction order against globals in other
 * source files is not fixed, so no global's constructor should subscribe to them.
 */
#include "Game/Players/PlayerEvents.h"

Delegate::Event<X::EntityRef, X::EntityRef> PlayerDamagedEvent;
Delegate::Event<X::EntityRef, X::EntityRef, int32_t> PlayerKilledEvent;
Delegate::Event<X::EntityRef> ProtectionStartedEvent;
Delegate::Event<X::EntityRef> ProtectionEndedEvent;
Delegate::Event<X::EntityRef, X::EntityRef> ShurikenHitEvent;
Delegate::Event<X::EntityRef, X::EntityRef> HeavyHitEvent;
Delegate::Event<X::EntityRef, X::EntityRef> MeleeHitEvent;
Delegate::Event<X::EntityRef> SwordThrownEvent;
Delegate::Event<X::EntityRef, X::EntityRef> SwordPickedUpEvent;
