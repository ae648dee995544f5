/*
 * Checks which levels can be drawn for a game mode and which one a set of random numbers picks.
 * Most tests fill a registry by hand: AddLevel stores a level, EnableCategory admits its category,
 * BuildGameModeLists sorts the admitted levels into one list per mode, and PickRandomLevel chooses
 * from such a list. The last test runs LoadLevels with faulty assets added to the process-wide
 * AssetRegistry, and so has to take them out again.
 */
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/LevelTestEnvironment.h"
#include "Game/Levels/LevelTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>

using namespace LevelTests;

namespace
{
using Pair = std::pair<std::string, std::string>;

// Compares without regard to order, which these tests don't fix. Repeated entries vanish in the
// set.
std::set<Pair> Members(const std::vector<Pair>& list)
{
    return {list.begin(), list.end()};
}

// Hands out the given values in turn.
LevelRegistry::RandomDraw Draws(std::vector<int> values)
{
    // The position lives in the closure, so each call of Draws starts from the first value. Asking
    // for more values than were given makes at() throw out_of_range.
    return [values = std::move(values), next = size_t{0}]() mutable { return values.at(next++); };
}

TEST(LevelRegistry, PickArithmeticReducesEachDrawModulo255)
{
    // The results fit four draws taken as the bytes of one number, lowest first: 254 % 10 = 4, 256
    // % 10 = 6, and a 1 in the last place is 16777216, which leaves 1 when divided by 7.
    EXPECT_EQ(LevelRegistry::PickIndex(254, 0, 0, 0, 10), 4u);
    EXPECT_EQ(LevelRegistry::PickIndex(0, 1, 0, 0, 10), 6u);
    EXPECT_EQ(LevelRegistry::PickIndex(0, 0, 0, 1, 7), 16777216u % 7u);

    LevelRegistry registry;
    // Ten levels give the list the same length as the first two calls above, so their indices 4
    // and 6 apply again.
    for (int i = 0; i < 10; ++i)
        registry.AddLevel("Official", "L" + std::to_string(i), MakeLevel({}, 0, "1"));
    registry.EnableCategory("Official");
    registry.BuildGameModeLists(3);
    ASSERT_EQ(registry.gameModeLevels[0].size(), 10u);
    // 509 % 255 = 254 and 255 % 255 = 0: the same pick as (254, 0, 0, 0).
    const Pair expected = registry.gameModeLevels[0][4];
    Tiles::Tilemap* picked = registry.PickRandomLevel(0, Draws({509, 255, 0, 510}));
    // The expected pair is read from the list, so its order doesn't matter here. Comparing
    // addresses shows that the pick is the tile map stored in the registry and not a copy.
    EXPECT_EQ(picked, &registry.categories.at(expected.first).at(expected.second));
    const Pair sixth = registry.gameModeLevels[0][6];
    EXPECT_EQ(registry.PickRandomLevel(0, Draws({0, 1, 0, 0})), &registry.categories.at(sixth.first).at(sixth.second));
}

TEST(LevelRegistry, PickingWithoutACandidateThrowsAClearError)
{
    LevelRegistry registry;
    registry.AddLevel("Official", "OnlyClassic", MakeLevel({}, 0, "001"));
    registry.EnableCategory("Official");
    registry.BuildGameModeLists(3);
    EXPECT_NE(registry.PickRandomLevel(0, Draws({1, 2, 3, 4})), nullptr);
    // Modes 1 and 2 have lists without a level, 3 lies past the three lists and -1 before them.
    // All four must end in the same kind of error.
    for (const int mode : {1, 2, 3, -1})
    {
        try
        {
            registry.PickRandomLevel(mode, Draws({1, 2, 3, 4}));
            ADD_FAILURE() << "mode " << mode;
        }
        catch (const std::out_of_range& error)
        {
            // The text tells the registry's own error from an out_of_range thrown by a container.
            EXPECT_NE(std::string(error.what()).find("game mode " + std::to_string(mode)), std::string::npos)
                << error.what();
        }
    }
}

TEST(LevelRegistry, ModeListsHoldEnabledLevelsOfTheirModesOnly)
{
    LevelRegistry registry;
    // The rightmost digit is mode 0, so "101" stands for modes 0 and 2.
    registry.AddLevel("Official", "ClassicAndOddball", MakeLevel({}, 0, "101"));
    registry.AddLevel("Official", "NoModes", MakeLevel({}, 0, "000"));
    registry.AddLevel("Official", "All", MakeLevel({}, 0, "111"));
    registry.AddLevel("Custom", "NeverDrawn", MakeLevel({}, 0, "111"));
    registry.EnableCategory("Official");
    for (int round = 0; round < 2; ++round) // building twice gives the same lists
    {
        registry.BuildGameModeLists(3);
        ASSERT_EQ(registry.gameModeLevels.size(), 3u);
        EXPECT_EQ(Members(registry.gameModeLevels[0]),
                  (std::set<Pair>{{"Official", "ClassicAndOddball"}, {"Official", "All"}}));
        EXPECT_EQ(Members(registry.gameModeLevels[1]), (std::set<Pair>{{"Official", "All"}}));
        EXPECT_EQ(Members(registry.gameModeLevels[2]),
                  (std::set<Pair>{{"Official", "ClassicAndOddball"}, {"Official", "All"}}));
        // A second build that appended to the old lists would give 4 here, which the sets above
        // can't show.
        EXPECT_EQ(registry.gameModeLevels[0].size(), 2u);
    }
    // A level of a category that isn't enabled stays in the registry; it is only left out of the
    // mode lists.
    EXPECT_TRUE(registry.categories.at("Custom").contains("NeverDrawn"));
}

TEST(LevelRegistry, TheFirstLevelOfANameStays)
{
    LevelRegistry registry;
    LevelFile::Level first = MakeLevel({}, 0, "1");
    first.name = "First";
    LevelFile::Level second = MakeLevel({}, 0, "11");
    second.name = "Second";
    EXPECT_TRUE(registry.AddLevel("Official", "Twin", first));
    // The key "Twin" decides, although the two records carry different names of their own. The
    // result tells the caller that nothing was stored.
    EXPECT_FALSE(registry.AddLevel("Official", "Twin", second));
    EXPECT_EQ(registry.categories.at("Official").at("Twin").name, "First");
}

// Each bad level is skipped with one line that names its asset and what is wrong.
TEST(LevelRegistry, ABrokenLevelIsSkippedWithAWarningAndTheRestLoad)
{
    // This lies in the temporary copy of the assets, so the faulty files never reach the source
    // tree.
    const std::filesystem::path broken = LevelTestEnvironment::Root() / "Assets/Game/Levels/Broken";
    struct Bad
    {
        const char* name;
        std::optional<std::string> content; // none: the file is missing
        const char* why;                    // a part of the warning
    };
    // The length is passed because the header contains zero bytes, at which a plain literal would
    // end.
    const std::string gzipMagic("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // The document without "level" counts as broken here, though LevelFile::Import on its own
    // accepts it as an empty record. "Missing" is registered as an asset but gets no file.
    const Bad cases[] = {
        {"Garbage", "not a level", "not NBT"},
        {"Truncated", gzipMagic + "\x01\x02\x03", "gzip"},
        {"Sized",
         "{ 'level': { 'name': 'x', 'category': 'y', 'scale': { 'x': 0, 'y': 23 }, 'gamemodes': '1', 'layers': [] } }",
         "cells on each axis"},
        {"NoName", "{ 'level': { 'category': 'y', 'scale': { 'x': 4, 'y': 3 }, 'gamemodes': '1', 'layers': [] } }",
         "no string \"name\""},
        {"NoLevel", "{ 'nothing': 'here' }", "no compound \"level\""},
        {"Missing", std::nullopt, "deleted"},
    };
    std::shared_ptr<AssetRegistry::Package>* levels = AssetRegistry::FindPackage(LevelRegistry::kPackage);
    ASSERT_NE(levels, nullptr);
    // The package is entered in the registry under its own name and later also hung below the
    // levels package, so it has to be removed from both places.
    const auto package = AssetRegistry::CreatePackage("_LevelCategory_Broken").lock();
    for (const Bad& bad : cases)
    {
        const std::string file = std::string(bad.name) + ".lvl";
        if (bad.content)
            TestSupport::WriteText(broken / file, *bad.content);
        package->AddAsset(std::make_shared<AssetRegistry::Asset>("Assets/Game/Levels/Broken/" + file), bad.name);
    }
    (*levels)->AddSubPackage(package, "Broken");

    LevelRegistry registry;
    testing::internal::CaptureStdout();
    // An EXPECT goes on after a failure, so the capture is ended and the package removed even if
    // the load throws.
    EXPECT_NO_THROW(registry.LoadLevels());
    const std::string output = testing::internal::GetCapturedStdout();
    (*levels)->GetSubPackages().erase("Broken");
    // The removal comes before the first check that can leave the test, because later tests load
    // from the same registry.
    AssetRegistry::GetRegistryMap().erase("_LevelCategory_Broken");

    for (const Bad& bad : cases)
    {
        SCOPED_TRACE(bad.name);
        const size_t at = output.find(std::string("\"LevelsPackage:Levels:Broken:") + bad.name + "\" is skipped");
        ASSERT_NE(at, std::string::npos) << output;
        // Cuts out the one line around the match; without an earlier newline it starts at 0. The
        // reason must stand in that same line, so one level's warning can't pass for another's.
        const size_t start = output.rfind('\n', at) == std::string::npos ? 0 : output.rfind('\n', at) + 1;
        const std::string line = output.substr(start, output.find('\n', at) - start);
        EXPECT_TRUE(line.starts_with("Warning: the level ")) << line;
        EXPECT_NE(line.find(bad.why), std::string::npos) << line;
    }
    // The [] adds an empty category if the load made none, so both outcomes pass.
    EXPECT_TRUE(registry.categories["Broken"].empty());
    EXPECT_GE(registry.categories.at("Official").size(), 6u);
}
} // namespace
