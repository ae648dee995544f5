/*
 * Checks child names and creates child folders on disk before handing out their assets. The name
 * check comes first, then the disk, then the child cache filled by GetFile.
 */
#include "Engine/Source/Assets/DirectoryAsset.h"

#include "Engine/Source/Assets/AssetFolders.h"

#include <iomanip>
#include <iostream>

namespace AssetRegistry
{
bool DirectoryAsset::IsInsideFolder(const std::filesystem::path& relative) const
{
    const bool inside = StaysBelow(relative);
    if (!inside)
        std::cout << "Warning: refused the name " << std::quoted(relative.string()) << " below the folder "
                  << std::quoted(GetPath().string()) << ": it would lead outside the folder" << std::endl;
    return inside;
}

std::weak_ptr<DirectoryAsset> DirectoryAsset::GetChildDirectory(const std::filesystem::path& name)
{
    return GetFile<DirectoryAsset>(name);
}

std::weak_ptr<DirectoryAsset> DirectoryAsset::CreateChildDirectory(const std::filesystem::path& name)
{
    // GetFile checks the name as well, but only after the folders would already have been made.
    if (!IsInsideFolder(name))
        return {};
    const std::filesystem::path folder = GetAssetsRoot() / GetPath() / name;
    // A folder that already exists sets no error here, so repeated calls succeed.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw std::filesystem::filesystem_error("create_directories", folder, ec);
    return GetChildDirectory(name);
}
} // namespace AssetRegistry
