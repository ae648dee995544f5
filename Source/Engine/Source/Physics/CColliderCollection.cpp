/*
 * Stores colliders under consecutive ids and finds them by a linear scan of the names.
 */
#include "Engine/Source/Physics/CColliderCollection.h"

CColliderCollection::CColliderCollection()
{
    // Pushed in descending order because Add takes from the back: the first ids are 0, 1 and 2.
    freeIds.push_back(2);
    freeIds.push_back(1);
    freeIds.push_back(0);
}

uint32_t CColliderCollection::Add(std::string name, const ColliderVariant& collider)
{
    if (freeIds.empty())
    {
        const uint32_t grown = idPoolSize * 2;
        // From a pool size of 2 this pushes 4, then 3, so 3 is handed out next.
        for (uint32_t id = grown; id > idPoolSize; --id)
            freeIds.push_back(id);
        idPoolSize = grown;
    }
    const uint32_t id = freeIds.back();
    for (const NamedCollider& entry : colliders)
    {
        if (entry.name == name)
            name += std::to_string(id);
    }
    colliders.push_back(NamedCollider{std::move(name), id, collider});
    freeIds.pop_back();
    return id;
}

Collider* CColliderCollection::Find(const std::string& name)
{
    for (NamedCollider& entry : colliders)
    {
        if (entry.name == name)
            return GetCollider(entry.collider);
    }
    return nullptr;
}
