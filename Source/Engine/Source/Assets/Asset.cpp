/*
 * Maps an asset's stored path to the file system. SetPath splits off the optional mark, GetOSPath
 * joins the rest to the asset root, and OpenFile and Exists work on that result. The root is
 * looked up at each call, so these three throw when it cannot be found.
 */
#include "Engine/Source/Assets/Asset.h"

#include "Engine/Source/Assets/AssetFolders.h"
#include "Engine/Source/Serialization/FileIO.h"

#include <cstring>

namespace AssetRegistry
{
Asset::Asset(const std::filesystem::path& path)
{
    SetPath(path);
}

Asset::Asset(const Asset& source) : m_path(source.m_path) {}

void Asset::SetPath(const std::filesystem::path& path)
{
    std::string text = path.string();
    if (!text.empty() && text.back() == '?')
    {
        text.pop_back();
        m_path = text;
        m_flags |= AssetFlagOptional;
    }
    else
        m_path = path;
}

std::filesystem::path Asset::GetOSPath() const
{
    return GetAssetsRoot() / m_path;
}

std::FILE* Asset::OpenFile(const char* mode) const
{
    // Reading goes through the kind check, so a FIFO or a folder in the file's
    // place is refused instead of blocking or reading as empty.
    const std::string path = GetOSPath().string();
    // "rb" takes the checked way; "r+b" and "wb" can write and go to fopen.
    if (mode[0] == 'r' && std::strchr(mode, '+') == nullptr)
    {
        std::string why;
        return Serialization::OpenRegularFileStream(path, why);
    }
    return std::fopen(path.c_str(), mode);
}

bool StaysBelow(const std::filesystem::path& relative)
{
    // Judged on the text alone: "a/../b" is refused although it would resolve to "b".
    if (relative.has_root_name() || relative.has_root_directory())
        return false;
    for (const auto& component : relative)
        if (component == "..")
            return false;
    return true;
}

bool Asset::Exists() const
{
    const std::filesystem::path path = GetOSPath();
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec)
        throw std::filesystem::filesystem_error("exists", path, ec);
    return exists;
}
} // namespace AssetRegistry
