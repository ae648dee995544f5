#include "Engine/Source/Platform/Clock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(ClockTests, CountsHundredNanosecondTicksOfTheMonotonicClock)
{
    const auto steadyBefore = std::chrono::steady_clock::now();
    const std::int64_t before = Platform::GetTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::int64_t after = Platform::GetTicks();
    const auto steadyAfter = std::chrono::steady_clock::now();

    // 30 ms is 300,000 ticks; the reading may not run ahead of the steady clock itself.
    const auto steadyTicks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(steadyAfter - steadyBefore).count() / 100;
    EXPECT_GE(after - before, 300'000);
    EXPECT_LE(after - before, steadyTicks);
}
