// The frame's time step from the engine clock's 100 ns ticks: at most 1/30 s
// (the float 0x3D088889), never negative.

#include "Engine/Source/Core/Engine.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace
{
struct Step
{
    const char* name;
    int64_t elapsedTicks;
    float expected;
};

void PrintTo(const Step& step, std::ostream* out)
{
    *out << step.name;
}

class EngineDeltaTimeTest : public testing::TestWithParam<Step>
{
};

TEST_P(EngineDeltaTimeTest, ComesFromTheTickDifference)
{
    const Step& step = GetParam();
    EXPECT_EQ(Engine::ComputeDeltaTime(step.elapsedTicks), step.expected);
}

constexpr float kCap = std::bit_cast<float>(0x3D088889u);

INSTANTIATE_TEST_SUITE_P(Steps, EngineDeltaTimeTest,
                         testing::Values(Step{"NoTimePassed", 0, 0.0f}, Step{"OneTick", 1, 1.0f / 10'000'000.0f},
                                         Step{"TenMilliseconds", 100'000, 0.01f},
                                         // Just under 1/30 s stays as it is; just over is the cap.
                                         Step{"JustUnderTheCap", 333'333, 333'333.0f / 10'000'000.0f},
                                         Step{"JustOverTheCap", 333'334, kCap},
                                         Step{"APauseOfTwoSeconds", 20'000'000, kCap},
                                         Step{"LongestPause", std::numeric_limits<int64_t>::max(), kCap},
                                         // A clock that went backwards must not run time backwards.
                                         Step{"ClockWentBack", -5'000'000, 0.0f},
                                         Step{"MostNegative", std::numeric_limits<int64_t>::min(), 0.0f}),
                         [](const testing::TestParamInfo<Step>& info) { return info.param.name; });

TEST(EngineDeltaTime, IsZeroWithoutAnEngine)
{
    ASSERT_EQ(Engine::Get(), nullptr);
    EXPECT_EQ(Engine::GetDeltaTime(), 0.0f);
}
} // namespace
