#pragma once
// The user's own levels: files "<name>.lvl" in "Levels/Local" of the save
// folder. A level file is a regular file whose name has at least five
// characters and ends in exactly ".lvl" (letter case counts), and whose stem,
// the level's name, is one the load accepts (LevelNames::IsSafe). File-system
// failures throw std::filesystem::filesystem_error.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace LevelFiles
{
// The folder, computed on first use from the save folder and kept; not created.
std::filesystem::path GetFolder();
// Points the folder elsewhere for the rest of the run (tests use a scratch folder).
void SetFolder(const std::filesystem::path& folder);
// Creates the folder and its parents when missing.
void EnsureFolder();
// Creates any folder and its parents; throws filesystem_error "create_directories".
void CreateFolders(const std::filesystem::path& folder);

// Refills the name list from the folder, in the directory's own order.
void ListNames();
const std::vector<std::string>& GetNames();
std::size_t GetNameCount();

// Whether the folder holds a level file whose stem is exactly `name`.
bool Exists(const std::string& name);
} // namespace LevelFiles
