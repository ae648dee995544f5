/*
 * Runs the level tests inside a private copy of the assets, which SetUp builds and enters before
 * the first test and TearDown leaves and removes after the last.
 */
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelTestEnvironment.h"
#include "Game/Levels/TileTypes.h"

void LevelTestEnvironment::SetUp()
{
    // The holder owns the folder for the whole run; s_root only keeps its path for the static
    // getters.
    m_holder = std::make_unique<TestSupport::TempDir>("korvane-levels");
    s_root = m_holder->Path();
    const std::filesystem::path source = TestSupport::SourceDir() / "Assets";
    std::filesystem::create_directories(s_root / "Assets/Game");
    std::filesystem::copy_file(source / "AssetRegistry.ini", s_root / "Assets/AssetRegistry.ini");
    std::filesystem::copy(source / "Game/Levels", s_root / "Assets/Game/Levels",
                          std::filesystem::copy_options::recursive);
    std::filesystem::current_path(s_root);
    m_xdg = std::make_unique<TestSupport::ScopedEnv>("XDG_DATA_HOME", (s_root / "UserData").c_str());
    LevelFiles::SetFolder(LocalFolder());
    Tiles::RegisterTileTypes();
}

void LevelTestEnvironment::TearDown()
{
    // The process steps out first, so it doesn't stand in a folder that is about to go.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    m_xdg.reset();
    m_holder.reset();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new LevelTestEnvironment);
    // GoogleTest owns the registered environment and deletes it, so nothing is freed here.
    return RUN_ALL_TESTS();
}
