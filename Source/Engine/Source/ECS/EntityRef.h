#pragma once
// References to an entity of any space, for components that name another
// entity (a weapon's thrower, a selectable's context) and for events that hand
// an entity to their handlers.

#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/Space.h"

namespace X
{
struct EntityRef
{
    Space* space = nullptr;
    Entity entity;

    template <typename T> T& GetComponent() const { return space->GetComponent<T>(entity); }
    friend bool operator==(const EntityRef&, const EntityRef&) = default;
};

// The pair passed by value to event handlers that name an entity.
struct ComponentWrapperGeneric
{
    Space* space = nullptr;
    Entity entity;

    friend bool operator==(const ComponentWrapperGeneric&, const ComponentWrapperGeneric&) = default;
};
} // namespace X
