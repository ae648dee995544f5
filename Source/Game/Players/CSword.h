#pragma once
// A thrown sword. Its owner changes hands when another sword or a slash
// knocks it away; its number credits a kill and is -1 while it is stuck; its
// team is its side and is kept when it sticks. Moved by plain copy.

#include "Engine/Source/ECS/EntityRef.h"
#include "Game/Players/CPlayer.h"

#include <cstdint>

struct CSword
{
    CSword() = default;
    CSword(const X::EntityRef& self, const X::EntityRef& thrower)
        : self(self), thrower(thrower), throwerId(thrower.GetComponent<CPlayer>().playerId),
          throwerTeam(thrower.GetComponent<CPlayer>().team)
    {
    }

    X::EntityRef self;
    X::EntityRef thrower;
    int32_t throwerId = -1;
    int32_t throwerTeam = 0;
    bool boomerang = false;
};
