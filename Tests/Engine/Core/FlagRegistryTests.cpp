/*
 * Checks that the shared flag registry already holds SchedulerTracing, switched off, and that a
 * second RegisterFlag under a taken name changes neither the description nor the value.
 */
#include "Engine/Source/Core/FlagRegistry.h"

#include <gtest/gtest.h>

namespace
{
TEST(FlagRegistryTest, SchedulerTracingIsRegisteredAtStart)
{
    const FlagMap& registry = FlagRegistry();
    auto found = registry.find("SchedulerTracing");
    ASSERT_NE(found, registry.end());
    EXPECT_EQ(found->second.name, "SchedulerTracing");
    EXPECT_EQ(found->second.description, "Causes the scheduler to trace execution and log data");
    EXPECT_FALSE(found->second.value);
}

TEST(FlagRegistryTest, RegisteringANameTwiceKeepsTheFirst)
{
    RegisterFlag("FlagRegistryTest_Twice", "first description", true);
    RegisterFlag("FlagRegistryTest_Twice", "second description", false);
    const Flag& flag = FlagRegistry().at("FlagRegistryTest_Twice");
    EXPECT_EQ(flag.description, "first description");
    EXPECT_TRUE(flag.value);

    // The same holds for a flag registered elsewhere: had this call won, the value would now be
    // true and the first test's expectation would depend on test order.
    RegisterFlag("SchedulerTracing", "replaced?", true);
    EXPECT_FALSE(FlagRegistry().at("SchedulerTracing").value);
}
} // namespace
