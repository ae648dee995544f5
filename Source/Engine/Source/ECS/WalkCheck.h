#pragma once
// Debug-build guard against structural changes during a query walk. A walk
// holds raw pointers into its archetype list and into the columns of the
// archetype it is on; adding or removing a row of a covered archetype, or
// creating an archetype the walking query matches in the walked space, would
// leave them dangling. Changing component values and queueing destruction are
// fine. Release builds compile the guard away.

#include <cstdint>

namespace X::Internal
{
[[noreturn]] void ReportStructuralChangeDuringWalk(const char* what);

#ifndef NDEBUG
inline constexpr bool kWalkChecks = true;

struct WalkCounter
{
    uint32_t active = 0;

    void Enter() { ++active; }
    void Leave() { --active; }
    void CheckNoWalk(const char* what = "a row of an archetype being walked changed") const
    {
        if (active != 0)
            ReportStructuralChangeDuringWalk(what);
    }
};
#else
inline constexpr bool kWalkChecks = false;

struct WalkCounter
{
    void Enter() {}
    void Leave() {}
    void CheckNoWalk(const char* = nullptr) const {}
};
#endif
} // namespace X::Internal
