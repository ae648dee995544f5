/*
 * Checks how the level list scrolls and what it lists. The window tests need no files: they set a
 * row count, move the focus and read back the visible range, the root height and the arrows. The
 * listing tests write files into the local level folder, or block it, and then ask for a
 * category's names and its warning. The last one lets a load fail and checks the text built from
 * the error fields of the same Data object.
 */
#include "Game/LevelEditor/LevelList.h"
#include "Game/LevelEditor/LocalFolderTest.h"
#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/LevelTestEnvironment.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace LevelEditor;

namespace
{
TEST(LevelListWindow, SixRowsShowAndTheFocusScrollsPastThem)
{
    LevelListWindow six;
    six.Reset(6);
    six.Follow(5);
    EXPECT_EQ(six.GetFirst(), 0);
    EXPECT_FLOAT_EQ(six.GetRootY(), 200.0f);
    EXPECT_FALSE(six.ShowsArrowUp());
    EXPECT_FALSE(six.ShowsArrowDown());
    EXPECT_FALSE(six.Scroll(1));

    LevelListWindow eight;
    eight.Reset(8);
    EXPECT_TRUE(eight.ShowsArrowDown());
    struct Step
    {
        int focus;
        int first;
        int last;
        float rootY;
        bool up;
        bool down;
    };
    // The steps share one window, so their order matters. Six rows fit: focus 6 makes row 1 the
    // first and lifts the root by one 30-unit row to 230, and focus 7 reaches the end at 260.
    // Focus 3 is already inside 2 to 7, so nothing moves.
    const Step steps[] = {
        {5, 0, 5, 200.0f, false, true}, {6, 1, 6, 230.0f, true, true},  {7, 2, 7, 260.0f, true, false},
        {3, 2, 7, 260.0f, true, false}, {0, 0, 5, 200.0f, false, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.focus);
        eight.Follow(step.focus);
        EXPECT_EQ(eight.GetFirst(), step.first);
        EXPECT_EQ(eight.GetLast(), step.last);
        EXPECT_FLOAT_EQ(eight.GetRootY(), step.rootY);
        EXPECT_EQ(eight.ShowsArrowUp(), step.up);
        EXPECT_EQ(eight.ShowsArrowDown(), step.down);
        EXPECT_TRUE(eight.Shows(step.focus));
    }
    // The last step left the first row at 0. One row back would pass the top, and three forward
    // would pass 2, the furthest start for eight rows.
    EXPECT_FALSE(eight.Scroll(-1));
    EXPECT_FALSE(eight.Scroll(3));

    LevelListWindow empty;
    empty.Reset(0);
    EXPECT_FALSE(empty.ShowsArrowUp());
    EXPECT_FALSE(empty.ShowsArrowDown());
}

class LevelListTest : public LocalFolderTest
{
};

TEST_F(LevelListTest, OfficialAndLocalLevelsAreListed)
{
    CategoryLevels official = ListCategoryLevels("Official");
    EXPECT_EQ(official.warning, "");
    // The listing promises no order, so the names are sorted before the exact comparison.
    std::sort(official.names.begin(), official.names.end());
    const std::vector<std::string> shipped{"Ascent", "Bastion", "Canopy", "Crossroads", "Foundry", "Ziggurat"};
    EXPECT_EQ(official.names, shipped);

    LevelFiles::EnsureFolder();
    for (int i = 0; i < 8; ++i)
        TestSupport::WriteText(LevelTestEnvironment::LocalFolder() / ("LEVEL " + std::to_string(i) + ".lvl"), "x");
    // The list goes by the extension: this file is left out, while the eight level files count
    // although their content is no level.
    TestSupport::WriteText(LevelTestEnvironment::LocalFolder() / "notes.txt", "not a level");
    const CategoryLevels local = ListCategoryLevels("Local");
    EXPECT_EQ(local.warning, "");
    EXPECT_EQ(local.names.size(), 8u);
}

TEST_F(LevelListTest, WhatCannotBeReadListsNothingWithAWarning)
{
    const CategoryLevels missing = ListCategoryLevels("NoSuchCategory");
    EXPECT_TRUE(missing.names.empty());
    EXPECT_NE(missing.warning.find("NoSuchCategory"), std::string::npos) << missing.warning;

    const std::filesystem::path folder = BlockFolder("BlockedList");
    const CategoryLevels local = ListCategoryLevels("Local");
    EXPECT_TRUE(local.names.empty());
    EXPECT_NE(local.warning.find(folder.string()), std::string::npos) << local.warning;
    EXPECT_NE(local.warning.find(": "), std::string::npos);
}

TEST_F(LevelListTest, AFailedLoadShowsItsCodeAndMessage)
{
    LevelRegistry registry;
    Data data{registry};
    data.name = "Before";
    EXPECT_FALSE(data.Load("Gone", "Local"));
    const std::string message = LoadErrorMessage(data);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // The prefix is 23 characters long with its newline, which is why the error text is expected
    // from index 23.
    EXPECT_EQ(message.rfind("ERROR CODE: Bravo Echo\n", 0), 0u) << message;
    EXPECT_EQ(message.substr(23), data.errorText);
    EXPECT_EQ(data.name, "Before");
}
} // namespace
