#pragma once
// Hash of an entity handle, for the tables keyed by entity (weapon machines,
// per-player controllers).

#include "Engine/Source/ECS/Entity.h"

#include <cstddef>
#include <cstdint>
#include <functional>

struct EntityHash
{
    size_t operator()(const X::Entity& entity) const
    {
        return std::hash<uint64_t>{}(static_cast<uint64_t>(entity.generation) << 32 | entity.index);
    }
};
