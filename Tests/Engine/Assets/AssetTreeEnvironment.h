#pragma once
// The asset root of an asset test executable: a copy of Fixtures/AssetTree in a
// temporary folder, made the working directory before anything asks for the
// asset root (which is fixed for the process at its first use), with
// XDG_DATA_HOME pointing at a second temporary folder. Tests never touch the
// checked-in Assets folder.
//
// The root's folder name holds a double quote and a backslash, so messages that
// quote paths are seen escaping them.

#include "Support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

class AssetTreeEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        m_holder = std::make_unique<TestSupport::TempDir>("korvane-assets");
        s_root = m_holder->Path() / "asset \"root\" \\ here";
        std::filesystem::copy(TestSupport::SourceDir() / "Tests/Engine/Assets/Fixtures/AssetTree", s_root,
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(s_root);
        m_userData = std::make_unique<TestSupport::TempDir>("korvane-userdata");
        m_xdg = std::make_unique<TestSupport::ScopedEnv>("XDG_DATA_HOME", m_userData->Path().c_str());
    }

    void TearDown() override
    {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        m_xdg.reset();
        m_userData.reset();
        m_holder.reset();
    }

    static const std::filesystem::path& Root() { return s_root; }
    static std::filesystem::path RegistryFile() { return s_root / "Assets" / "AssetRegistry.ini"; }

  private:
    static inline std::filesystem::path s_root;
    std::unique_ptr<TestSupport::TempDir> m_holder;
    std::unique_ptr<TestSupport::TempDir> m_userData;
    std::unique_ptr<TestSupport::ScopedEnv> m_xdg;
};
