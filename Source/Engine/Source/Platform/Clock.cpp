/*
 * Converts the steady clock's time to whole ticks, cutting off any remainder: 1,250 ns gives 12.
 */
#include "Engine/Source/Platform/Clock.h"

#include <chrono>

namespace Platform
{
std::int64_t GetTicks()
{
    using Tick = std::chrono::duration<std::int64_t, std::ratio<1, TicksPerSecond>>;
    return std::chrono::duration_cast<Tick>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace Platform
