#include "Engine/Source/Assets/Asset.h"

#include "Engine/Source/Assets/AssetFolders.h"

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
    return std::fopen(GetOSPath().string().c_str(), mode);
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
