/*
 * Stores a type's hooks and size in the registry slot of its id, overwriting whatever record was
 * there.
 */
#include "Engine/Source/ECS/ComponentRegistry.h"

#include "Engine/Source/ECS/Entity.h"

#include <cassert>

namespace X::Internal
{
uint64_t RegisterComponentType(uint64_t id, DestroyHook destroy, MoveHook move, uint64_t size)
{
    std::vector<ComponentTypeInfo>& types = GetComponentTypes();
    assert(id < types.size());
    types[id] = {destroy, move, size};
    return id;
}
} // namespace X::Internal
