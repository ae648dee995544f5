/*
 * Finds the user's level files in one folder and keeps a list of their names. ListNames and Exists
 * share one directory walk, ForEachLevelFile, which creates the folder first and passes the stem
 * of each accepted file to a callback. The list is a snapshot: it is empty before the first
 * ListNames and changes only when ListNames runs again, not when SetFolder moves the folder.
 * Exists ignores the list and reads the disk on each call.
 */
#include "Game/Levels/LevelFiles.h"

#include "Engine/Source/Assets/AssetFolders.h"
#include "Game/Levels/LevelNames.h"

#include <functional>
#include <optional>
#include <system_error>

namespace LevelFiles
{
namespace
{
std::vector<std::string> localLevelNames;
std::optional<std::filesystem::path> overriddenFolder;

const std::filesystem::path& DefaultFolder()
{
    static const std::filesystem::path folder = AssetRegistry::GetSaveDataRoot() / "Levels/Local";
    return folder;
}

bool IsLevelFile(std::filesystem::directory_entry& entry)
{
    std::error_code error;
    entry.refresh(error);
    // An entry deleted since the directory was read is not a failure: it gets past this throw and
    // is dropped by the next test.
    if (error && error != std::errc::no_such_file_or_directory)
        throw std::filesystem::filesystem_error("directory_entry::status", entry.path(), error);
    if (error || !entry.is_regular_file(error) || error)
        return false;
    const std::filesystem::path& path = entry.path();
    // A name the load refuses is no level file either, so that nothing is
    // listed (or found taken) that cannot be opened.
    return path.filename().string().size() >= 5 && path.extension().string() == ".lvl" &&
           LevelNames::IsSafe(path.stem().string());
}

// Calls `visit` with the stem of each level file until it returns true.
bool ForEachLevelFile(const std::function<bool(const std::filesystem::path& stem)>& visit)
{
    EnsureFolder();
    for (std::filesystem::directory_iterator it(GetFolder()), end; it != end; ++it)
    {
        // A copy, because IsLevelFile refreshes the entry and the iterator gives const access.
        std::filesystem::directory_entry entry = *it;
        if (IsLevelFile(entry) && visit(entry.path().stem()))
            return true;
    }
    return false;
}
} // namespace

std::filesystem::path GetFolder()
{
    return overriddenFolder ? *overriddenFolder : DefaultFolder();
}

void SetFolder(const std::filesystem::path& folder)
{
    overriddenFolder = folder;
}

void EnsureFolder()
{
    CreateFolders(GetFolder());
}

void CreateFolders(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::filesystem::filesystem_error("create_directories", folder, error);
}

void ListNames()
{
    localLevelNames.clear();
    ForEachLevelFile(
        [](const std::filesystem::path& stem)
        {
            localLevelNames.push_back(stem.string());
            return false;
        });
}

const std::vector<std::string>& GetNames()
{
    return localLevelNames;
}

std::size_t GetNameCount()
{
    return localLevelNames.size();
}

bool Exists(const std::string& name)
{
    const std::filesystem::path wanted(name);
    // The walk stops at the first match, as the callback's true ends it.
    return ForEachLevelFile([&](const std::filesystem::path& stem) { return stem == wanted; });
}
} // namespace LevelFiles
