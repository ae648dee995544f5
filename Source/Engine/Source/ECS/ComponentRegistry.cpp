#include "Engine/Source/ECS/ComponentRegistry.h"

#include "Engine/Source/ECS/Entity.h"

#include <cassert>

namespace X::Internal
{
std::vector<ComponentTypeInfo>& GetComponentTypes()
{
    static std::vector<ComponentTypeInfo> types = []
    {
        std::vector<ComponentTypeInfo> list(kComponentTypeCount);
        list[ComponentId<Entity>] = {&NoOp, &MoveComponent<Entity>, sizeof(Entity)};
        return list;
    }();
    return types;
}

uint64_t RegisterComponentType(uint64_t id, DestroyHook destroy, MoveHook move, uint64_t size)
{
    std::vector<ComponentTypeInfo>& types = GetComponentTypes();
    assert(id < types.size());
    types[id] = {destroy, move, size};
    return id;
}
} // namespace X::Internal
