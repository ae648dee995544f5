/*
 * Runs the user data folder lookup over a table of environment values: an absolute XDG_DATA_HOME
 * wins, otherwise an absolute HOME gives .local/share below it, and otherwise there is no folder.
 */
#include "Engine/Source/Platform/UserDataFolder.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

TEST(UserDataFolderTests, FollowsTheXdgRules)
{
    struct Case
    {
        const char* xdgDataHome;
        const char* home;
        std::optional<std::filesystem::path> expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/ada", "/data/xdg"},
        {nullptr, "/home/ada", "/home/ada/.local/share"},
        {"", "/home/ada", "/home/ada/.local/share"},
        {"relative/xdg", "/home/ada", "/home/ada/.local/share"},
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
        {nullptr, "relative/home", std::nullopt},
    };
    for (const Case& c : cases)
    {
        // Both variables are set on every pass, so the machine's own environment cannot decide a
        // case.
        TestSupport::ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        TestSupport::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Platform::GetUserDataFolder(), c.expected)
            << "XDG_DATA_HOME=" << (c.xdgDataHome ? c.xdgDataHome : "(unset)")
            << " HOME=" << (c.home ? c.home : "(unset)");
    }
}
