#pragma once
// An entity handle: a slot index in its space's tables and the slot's
// generation at creation. A handle carries no space; the space always travels
// beside it. Stale handles are caught only by X::Space::IsValid: component
// accessors look at the index alone.

#include <cstdint>

namespace X
{
struct Entity
{
    static constexpr uint32_t kNullIndex = 0xFFFFFFFFu;

    uint32_t index = kNullIndex;
    uint32_t generation = 0xFFFFFFFFu;

    constexpr bool IsNull() const { return index == kNullIndex; }
    friend constexpr bool operator==(const Entity&, const Entity&) = default;
};

// Every bit set; also what a default-constructed handle holds.
inline constexpr Entity NullEntity{};
} // namespace X
