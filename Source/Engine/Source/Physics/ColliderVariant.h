#pragma once
// One collider of any shape, or none: the entries of a collider collection and
// the copies a tracked pair keeps. The shape's index orders pairs: a box before
// an oriented box before a circle.

#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CircleCollider.h"
#include "Engine/Source/Physics/OBBCollider.h"

#include <variant>

using ColliderVariant = std::variant<AABBCollider, OBBCollider, CircleCollider, std::monostate>;

// The common part of the held collider, or null when it holds none.
inline Collider* GetCollider(ColliderVariant& variant)
{
    return std::visit(
        [](auto& held) -> Collider*
        {
            if constexpr (std::is_base_of_v<Collider, std::decay_t<decltype(held)>>)
                return &held;
            else
                return nullptr;
        },
        variant);
}
