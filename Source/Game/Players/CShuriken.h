#pragma once
// A thrown shuriken. The thrower's number and team are read when it is made
// and kept: the number credits a kill, the team is the shuriken's side, even
// after the thrower is gone. Moved by plain copy.

#include "Engine/Source/ECS/EntityRef.h"
#include "Game/Players/CPlayer.h"

#include <cstdint>

struct CShuriken
{
    CShuriken() = default;
    CShuriken(const X::EntityRef& self, const X::EntityRef& thrower)
        : self(self), thrower(thrower), throwerId(thrower.GetComponent<CPlayer>().playerId),
          throwerTeam(thrower.GetComponent<CPlayer>().team)
    {
    }

    X::EntityRef self;
    // Its entity becomes invalid when the shuriken sticks.
    X::EntityRef thrower;
    int32_t throwerId = -1;
    int32_t throwerTeam = 0;
};
