#pragma once
// The asset root of the level tests: the checked-in registry file and levels
// copied into a temporary folder, made the working directory before anything
// asks for the asset root (fixed for the process at its first use), with
// XDG_DATA_HOME and the local level folder in scratch folders. Saves into
// categories rewrite the copy's "AssetRegistry.ini", never the worktree's.

#include "Support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

class LevelTestEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override;
    void TearDown() override;

    static const std::filesystem::path& Root() { return s_root; }
    static std::filesystem::path SourceLevels() { return TestSupport::SourceDir() / "Assets/Game/Levels"; }
    static std::filesystem::path LocalFolder() { return s_root / "UserData/Local"; }

  private:
    static inline std::filesystem::path s_root;
    std::unique_ptr<TestSupport::TempDir> m_holder;
    std::unique_ptr<TestSupport::ScopedEnv> m_xdg;
};
