/*
 * Locates the asset root by walking up from a folder until one holds the registry file, and builds
 * the registry and asset paths on it. GetAssetsRoot and SetAssetsRoot share the result through
 * StoredRoot, without a lock. A later GetAssetsRoot starts its walk at the stored folder, so with
 * the file still there it ends after one query.
 */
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
    // Plain absence leaves ec clear, so only a failed query throws, instead of the walk passing
    // over a folder it could not inspect.
    if (ec)
        throw fs::filesystem_error("exists", file, ec);
    return exists;
}

// The folder above: the last component goes, then trailing separators; the root
// itself has no folder above it.
bool MoveUp(fs::path& folder)
{
    // "/a/b" gives "/a". "/a/b/" has no filename, so the first parent_path only drops the
    // separator and the second gives "/a". For "/" the parent is "/" again, which ends the walk.
    fs::path parent = folder.has_filename() ? folder.parent_path() : folder.parent_path().parent_path();
    if (parent.empty() || parent == folder)
        return false;
    folder = std::move(parent);
    return true;
}

fs::path Absolute(const fs::path& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec)
        throw fs::filesystem_error("absolute", path, ec);
    return absolute;
}

// Empty until the first GetAssetsRoot or SetAssetsRoot.
fs::path& StoredRoot()
{
    static fs::path root;
    return root;
}
} // namespace

fs::path FindAssetsRoot(const fs::path& start)
{
    fs::path folder = Absolute(start);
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
    fs::path& root = StoredRoot();
    if (root.empty())
    {
        std::error_code ec;
        root = fs::current_path(ec);
        if (ec)
            throw fs::filesystem_error("current_path()", ec);
    }
    // If the search throws, the folder stored above remains, and the next call starts from it even
    // when the working directory has changed since.
    root = FindAssetsRoot(root);
    return root;
}

void SetAssetsRoot(const fs::path& root)
{
    fs::path folder = Absolute(root);
    // There is no walk upwards here: the named folder itself has to hold the file.
    if (!HoldsRegistryFile(folder))
        throw std::runtime_error("Cannot use \"" + root.string() + "\" as the asset root: it does not hold \"" +
                                 RegistryFileName.string() + "\"");
    StoredRoot() = std::move(folder);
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
