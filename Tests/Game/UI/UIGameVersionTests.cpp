/*
 * Checks the version line made from build information, first with fixed inputs and then the
 * information of the running build itself. FormatText picks between a version text and a build
 * text by the branch name.
 */
#include "Game/UI/UIGameVersion.h"

#include <gtest/gtest.h>

namespace
{
struct VersionCase
{
    BuildInfo build;
    const char* text;
};

TEST(UIGameVersionText, ReleaseBranchShowsTheVersionOthersTheBuild)
{
    const std::string commit = "0123456789abcdef0123456789abcdef01234567";
    // Only the exact name master gives the version; master2 and Master do not. Otherwise the first
    // eight characters of the commit are shown, a shorter one such as unknown stays whole, and the
    // flag adds the star.
    const VersionCase cases[] = {
        {{"master", "1.0.1", commit, false}, "version 1.0.1"},
        {{"master", "1.0.1", commit, true}, "version 1.0.1"},
        {{"develop", "1.0.1", commit, true}, "build 01234567 (develop)*"},
        {{"develop", "1.0.1", commit, false}, "build 01234567 (develop)"},
        {{"master2", "1.0.1", commit, false}, "build 01234567 (master2)"},
        {{"Master", "1.0.1", commit, false}, "build 01234567 (Master)"},
        // Detached head (a CI clone) and a tree outside git.
        {{"unknown", "1.0.1", commit, false}, "build 01234567 (unknown)"},
        {{"unknown", "1.0.1", "unknown", false}, "build unknown (unknown)"},
    };
    for (const VersionCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UIGameVersion::FormatText(c.build), c.text);
    }
}

TEST(UIGameVersionText, ThisBuildCameFromGitOrSaysItDidNot)
{
    const BuildInfo& build = BuildInfo::Get();
    // Pinned on purpose to the current number, so raising the version means changing this line
    // too.
    EXPECT_EQ(build.version, "1.0.1");
    EXPECT_FALSE(build.branch.empty());
    if (build.commit != "unknown")
    {
        EXPECT_EQ(build.commit.size(), 40u);
        EXPECT_EQ(build.commit.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    // Repeated calls return the same object, so references to it may be kept.
    EXPECT_EQ(&build, &BuildInfo::Get());
}
} // namespace
