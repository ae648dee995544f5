#pragma once
// Several named colliders on one entity (a player's hitbox and attack boxes).
// Each entry gets a small id from a pool that doubles when it runs dry; ids are
// never returned. A name already taken gets the new id's digits appended.
// Entries live as long as the collection; there is no removal, so an entry's
// address only changes when a later Add grows the list.
//
// Only entries holding an AABBCollider take part in collision detection.

#include "Engine/Source/Physics/ColliderVariant.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CColliderCollection
{
  public:
    struct NamedCollider
    {
        std::string name;
        uint32_t id;
        ColliderVariant collider;
    };

    CColliderCollection();

    uint32_t Add(std::string name, const ColliderVariant& collider);
    // The collider of the first entry so named, or null.
    Collider* Find(const std::string& name);

    std::deque<uint32_t> freeIds;
    uint32_t idPoolSize = 2;
    std::vector<NamedCollider> colliders;
};
