#pragma once
// What the focus components run and how they reach each other. A callback may
// add or remove components on any entity, its own included; that moves rows
// between archetypes and relocates every component of the rows involved, the
// running callback's own function object among them. So the focus code never
// holds a component reference across a callback: it runs a copy of the
// callback and looks the components up again by entity afterwards.

#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/Space.h"

#include <functional>

namespace UI
{
// Receives the space and the entity that owns the component that raised it.
using Callback = std::function<void(X::Space&, X::Entity)>;

// Runs a copy of the callback, when one is set; false when it is empty.
inline bool RunCallback(const Callback& callback, X::Space& space, X::Entity entity)
{
    if (!callback)
        return false;
    Callback copy = callback;
    copy(space, entity);
    return true;
}

// The entity's T, or null when the handle is null, stale or has none.
template <typename T> T* FindComponent(X::Space& space, X::Entity entity)
{
    return space.HasComponent<T>(entity) ? &space.GetComponent<T>(entity) : nullptr;
}
} // namespace UI
