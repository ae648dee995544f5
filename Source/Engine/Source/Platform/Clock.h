#pragma once
// The engine's clock: 100 ns ticks of the monotonic clock. The frame's time step
// and the directory watcher's due times both read it, so they agree; wall-clock
// jumps (a changed system time) move neither.

#include <cstdint>

namespace Platform
{
inline constexpr std::int64_t TicksPerSecond = 10'000'000;

// Ticks since the monotonic clock's epoch (an arbitrary point before the process
// started); never decreases.
std::int64_t GetTicks();
} // namespace Platform
