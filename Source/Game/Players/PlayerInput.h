#pragma once
// A fighter's eight actions from its device's mapped input. The 24 mapped
// names ("STATE_JumpHeld", "ACTION_JumpPressed", "ACTION_JumpReleased", ...)
// are built once, so the per-frame read compares prebuilt names and builds
// no string.

#include "Game/Players/PlayerAction.h"

#include <array>

namespace Input
{
class MappedInput;
}

// held = the state "STATE_<name>Held"; pressed and released = the actions
// "ACTION_<name>Pressed" and "ACTION_<name>Released". A name the context does
// not map reads false.
PlayerActionInput ReadPlayerAction(const Input::MappedInput& input, PlayerAction action);

// All eight, in PlayerAction order.
void ReadPlayerActions(const Input::MappedInput& input, std::array<PlayerActionInput, kPlayerActionCount>& actions);
