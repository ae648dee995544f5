#pragma once
// The explosion of a bomb that a dead player leaves behind. The owner's
// number is read when the bomb is made and credits a kill by the explosion;
// the explosion has no side, so it hurts the owner's team-mates too. Moved by
// plain copy.

#include "Engine/Source/ECS/EntityRef.h"
#include "Game/Players/CPlayer.h"

#include <cstdint>

struct CBomb
{
    CBomb() = default;
    explicit CBomb(const X::EntityRef& owner)
        : owner(owner), ownerId(owner.GetComponent<CPlayer>().playerId), ownerTeam(owner.GetComponent<CPlayer>().team)
    {
    }

    X::EntityRef owner;
    int32_t ownerId = -1;
    int32_t ownerTeam = 0;
};
