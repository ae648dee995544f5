#pragma once
// Change stamps: how a reader of the store (the broad phase of the physics)
// learns which rows may have changed since it last looked, without reading
// the rows themselves.
//
// One clock serves every space. Each row of an archetype holds the clock's
// value at the last time one of its components was handed out for writing
// (Space::GetComponent, AddComponent) or its contents were replaced (a row
// appended, or the last row moved into a hole). Each table holds the value at
// the last walk that handed out all its rows (Query::ForEach). A reader takes
// the clock with AdvanceChangeClock, which moves it on, so every later mark is
// greater than the value taken: a row whose stamp is not greater than the
// reader's last value, in a table whose own stamp is not either, has not been
// handed out for writing since the reader last looked.
//
// What the stamps cannot see is a write through a reference taken before the
// reader looked. The store's addresses only last until its next structural
// change, which a physics step (its listeners, its deferred removals) may make,
// so no caller may keep one across a step anyway. Reads that must not mark go
// through Space::ReadComponent. The store runs on the main thread only; at
// one advance per physics step the 32-bit clock lasts years of play.

#include <cstdint>

namespace X::Internal
{
inline uint32_t changeClock = 1;

// The clock's value now; marks made from here on are greater than it.
inline uint32_t AdvanceChangeClock()
{
    return changeClock++;
}

// Calls fn(row), in order, for each of `count` rows whose stamp is greater
// than `seen`. Most rows of a level stand still, so rows are passed over
// eight at a time where none is newer.
template <typename F> void ForEachRowStampedAfter(const uint32_t* stamps, uint64_t count, uint32_t seen, F&& fn)
{
    constexpr uint64_t kBlock = 8;
    uint64_t row = 0;
    for (; row + kBlock <= count; row += kBlock)
    {
        uint32_t newer = 0;
        for (uint64_t k = 0; k < kBlock; ++k)
            newer |= static_cast<uint32_t>(stamps[row + k] > seen);
        if (newer == 0)
            continue;
        for (uint64_t k = 0; k < kBlock; ++k)
        {
            if (stamps[row + k] > seen)
                fn(row + k);
        }
    }
    for (; row < count; ++row)
    {
        if (stamps[row] > seen)
            fn(row);
    }
}
} // namespace X::Internal
