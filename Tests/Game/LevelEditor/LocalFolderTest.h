#pragma once
// A test on the level tests' asset copy with an empty local level folder; a
// test that points the level files elsewhere has the folder put back after it.

#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelTestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

class LocalFolderTest : public testing::Test
{
  protected:
    void SetUp() override { std::filesystem::remove_all(LevelTestEnvironment::LocalFolder()); }
    void TearDown() override
    {
        LevelFiles::SetFolder(LevelTestEnvironment::LocalFolder());
        std::filesystem::remove_all(LevelTestEnvironment::LocalFolder());
    }

    // A regular file where the level folder should be: the folder can be
    // neither made nor read, whoever runs the test (root included). Returns
    // the level folder the files now point at.
    std::filesystem::path BlockFolder(const std::string& name)
    {
        const std::filesystem::path blocked = LevelTestEnvironment::Root() / name;
        TestSupport::WriteText(blocked, "not a folder");
        LevelFiles::SetFolder(blocked / "Local");
        return blocked / "Local";
    }
};
