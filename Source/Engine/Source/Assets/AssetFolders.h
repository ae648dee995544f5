#pragma once
// The two folders the game's files live in.
//
// The asset root is the working directory, or its nearest ancestor, that holds
// "Assets/AssetRegistry.ini"; asset paths are relative to it. It is found once
// and kept: later calls only test that the file is still there (and walk on
// upwards if it is not). A caller that knows where the tree is (a test run from a
// build folder anywhere) names it with SetAssetsRoot instead, before anything
// asks for it. The per-user save folder is computed afresh on each call.

#include <filesystem>

namespace AssetRegistry
{
// The nearest folder from `start` upwards that holds "Assets/AssetRegistry.ini",
// made absolute. Throws std::runtime_error naming `start` when no folder up to
// the top of the file system holds it, and std::filesystem::filesystem_error
// ("exists", "absolute") when a status query or the absolute form fails.
std::filesystem::path FindAssetsRoot(const std::filesystem::path& start);

// The asset root, searched from the working directory of the first call unless
// SetAssetsRoot named it.
std::filesystem::path GetAssetsRoot();
// Makes `root` (made absolute) the asset root from now on. Throws
// std::runtime_error naming `root` when it does not hold
// "Assets/AssetRegistry.ini"; the root is then unchanged.
void SetAssetsRoot(const std::filesystem::path& root);
// Asset root / "Assets".
std::filesystem::path GetAssetsPath();
// Asset root / "Assets" / "AssetRegistry.ini".
std::filesystem::path GetRegistryFilePath();
// User data folder / "Korvane4100Ascent" / "SaveData"; not created here. Throws
// std::runtime_error("Failed to find app data path") when there is no user data
// folder.
std::filesystem::path GetSaveDataRoot();
} // namespace AssetRegistry
