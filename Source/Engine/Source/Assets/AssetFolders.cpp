#include "Engine/Source/Assets/AssetFolders.h"

#include "Engine/Source/Platform/UserDataFolder.h"

#include <stdexcept>

namespace AssetRegistry
{
namespace
{
namespace fs = std::filesystem;

const fs::path RegistryFileName = fs::path("Assets") / "AssetRegistry.ini";

bool HoldsRegistryFile(const fs::path& folder)
{
    const fs::path file = folder / RegistryFileName;
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    if (ec)
        throw fs::filesystem_error("exists", file, ec);
    return exists;
}

// The folder above: the last component goes, then trailing separators; the root
// itself has no folder above it.
bool MoveUp(fs::path& folder)
{
    fs::path parent = folder.has_filename() ? folder.parent_path() : folder.parent_path().parent_path();
    if (parent.empty() || parent == folder)
        return false;
    folder = std::move(parent);
    return true;
}
} // namespace

fs::path FindAssetsRoot(const fs::path& start)
{
    std::error_code ec;
    fs::path folder = fs::absolute(start, ec);
    if (ec)
        throw fs::filesystem_error("absolute", start, ec);
    while (!HoldsRegistryFile(folder))
    {
        if (!MoveUp(folder))
            throw std::runtime_error("Failed to find the asset root: no folder from \"" + start.string() +
                                     "\" up to the top of the file system holds \"" + RegistryFileName.string() + "\"");
    }
    return folder;
}

fs::path GetAssetsRoot()
{
    static fs::path root = []
    {
        std::error_code ec;
        fs::path current = fs::current_path(ec);
        if (ec)
            throw fs::filesystem_error("current_path()", ec);
        return current;
    }();
    root = FindAssetsRoot(root);
    return root;
}

fs::path GetAssetsPath()
{
    return GetAssetsRoot() / "Assets";
}

fs::path GetRegistryFilePath()
{
    return GetAssetsRoot() / RegistryFileName;
}

fs::path GetSaveDataRoot()
{
    const auto folder = Platform::GetUserDataFolder();
    if (!folder)
        throw std::runtime_error("Failed to find app data path");
    return *folder / "Korvane4100Ascent" / "SaveData";
}
} // namespace AssetRegistry
