/*
 * Fills the local level folder with files of many names and checks which of them LevelFiles lists
 * and finds. ListNames reads the folder, and GetNames and GetNameCount then give its result, so
 * ListNames has to come first.
 */
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelTestEnvironment.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
class LevelFilesTest : public testing::Test
{
  protected:
    // The folder is shared by the whole process, so files from an earlier test would turn up in
    // the next list. Removing a folder that isn't there is no error.
    void SetUp() override { std::filesystem::remove_all(LevelTestEnvironment::LocalFolder()); }
};

TEST_F(LevelFilesTest, ListingAMissingFolderCreatesItEmpty)
{
    LevelFiles::ListNames();
    EXPECT_TRUE(std::filesystem::is_directory(LevelTestEnvironment::LocalFolder()));
    EXPECT_EQ(LevelFiles::GetNameCount(), 0u);
}

TEST_F(LevelFilesTest, OnlyRegularFilesEndingExactlyInLvlAreLevels)
{
    const std::filesystem::path folder = LevelTestEnvironment::LocalFolder();
    struct Entry
    {
        const char* file;
        const char* listedAs; // null: not a level
    };
    const Entry entries[] = {
        {"a.lvl", "a"},
        {".lvl", nullptr},
        {"Caps.LVL", nullptr},
        {"my.best.lvl", "my.best"},
        {"notes.txt", nullptr},
        {"Arena.lvl", "Arena"},
        {"x.lvl.bak", nullptr},
        // Names a load refuses are not offered either.
        {"a..b.lvl", nullptr},
        {"c:d.lvl", nullptr},
        {"back\\slash.lvl", nullptr},
        {"tab\tname.lvl", nullptr},
        {"bell\x07.lvl", nullptr},
        {"del\x7f.lvl", nullptr},
    };
    for (const Entry& entry : entries)
        TestSupport::WriteText(folder / entry.file, "");
    // This folder and the link without a target both have the right ending, so the name alone
    // can't rule them out; the kind of file must be checked.
    std::filesystem::create_directories(folder / "Folder.lvl");
    std::filesystem::create_symlink(folder / "gone-target", folder / "dangling.lvl");

    LevelFiles::ListNames();
    std::vector<std::string> names = LevelFiles::GetNames();
    // Directory order is unspecified, hence the sort. It compares bytes, which puts "Arena" before
    // "a".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Arena", "a", "my.best"}));

    EXPECT_TRUE(LevelFiles::Exists("Arena"));
    EXPECT_FALSE(LevelFiles::Exists("arena")); // letter case counts
    EXPECT_FALSE(LevelFiles::Exists("Folder"));
    EXPECT_FALSE(LevelFiles::Exists("Caps"));
    // The file is there, but its name is one that the list leaves out, and Exists agrees with the
    // list.
    EXPECT_FALSE(LevelFiles::Exists("a..b"));
}
} // namespace
