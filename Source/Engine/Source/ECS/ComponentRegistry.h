#pragma once
// The registry of component types: one record per id of ComponentTypes.h with
// the type's size and the two hooks the untyped storage needs. The ids and the
// registry's length are fixed by the type list; a record's hooks and size are
// filled in from the complete type the first time a component of that type is
// added anywhere (the store cannot hold a component it has never added, so no
// record is read before it is filled). X::Entity, id 0, is filled in at once.
//
// Hooks come from the type itself: a trivially copyable type moves by a byte
// copy and needs no destroy; any other type is relocated by its move (or copy)
// constructor followed by the source's destructor, and destroyed by its
// destructor. A relocation ends the source's life, so the store never runs the
// destroy hook on a moved-from slot.

#include "Engine/Source/ECS/ComponentTypes.h"
#include "Engine/Source/ECS/Entity.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace X::Internal
{
using DestroyHook = void (*)(void* component);
using MoveHook = void (*)(void* source, void* destination);

struct ComponentTypeInfo
{
    DestroyHook destroy = nullptr;
    MoveHook move = nullptr;
    uint64_t size = 0;
};

inline void NoOp(void*) {}

template <typename T> void DestroyComponent(void* component)
{
    static_cast<T*>(component)->~T();
}

template <typename T> void MoveComponent(void* source, void* destination)
{
    if constexpr (std::is_trivially_copyable_v<T>)
    {
        std::memcpy(destination, source, sizeof(T));
    }
    else
    {
        T* from = static_cast<T*>(source);
        ::new (destination) T(std::move(*from));
        from->~T();
    }
}

// The registry, indexed by component id; always kComponentTypeCount long.
// Inline: every structural change of the store reads it.
inline std::vector<ComponentTypeInfo>& GetComponentTypes()
{
    static std::vector<ComponentTypeInfo> types = []
    {
        std::vector<ComponentTypeInfo> list(kComponentTypeCount);
        list[ComponentId<Entity>] = {&NoOp, &MoveComponent<Entity>, sizeof(Entity)};
        return list;
    }();
    return types;
}

// Fills in the record of `id`; returns the id.
uint64_t RegisterComponentType(uint64_t id, DestroyHook destroy, MoveHook move, uint64_t size);

template <typename T> uint64_t RegisterComponentType()
{
    static_assert(std::is_destructible_v<T>, "component types must be destructible");
    static_assert(std::is_trivially_copyable_v<T> || std::is_move_constructible_v<T>,
                  "component types must be movable: storage relocates them");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "columns are plain heap arrays; over-aligned component types are not supported");
    DestroyHook destroy = std::is_trivially_destructible_v<T> ? &NoOp : &DestroyComponent<T>;
    return RegisterComponentType(ComponentId<T>, destroy, &MoveComponent<T>, sizeof(T));
}

// Registers T once, on first call; cheap afterwards.
template <typename T> uint64_t EnsureComponentType()
{
    static const uint64_t id = RegisterComponentType<T>();
    return id;
}
} // namespace X::Internal
