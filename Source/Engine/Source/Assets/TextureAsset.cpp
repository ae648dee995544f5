#include "Engine/Source/Assets/TextureAsset.h"

#include "Engine/Source/Assets/AssetRegistry.h"

#include <iostream>
#include <stb_image.h>
#include <string>

namespace
{
// The file to load: the asset's own when stb_image can read it, else the
// missing texture's.
std::string DecodablePath(const AssetRegistry::Asset& asset)
{
    const std::string path = asset.GetOSPath().string();
    int width = 0, height = 0, channels = 0;
    if (stbi_info(path.c_str(), &width, &height, &channels))
        return path;
    std::cerr << "Texture \"" << path << "\" cannot be decoded (" << stbi_failure_reason() << "); showing \""
              << TextureAsset::kMissingTextureName << "\" instead\n";
    if (auto missing = AssetRegistry::GetAsset<AssetRegistry::Asset>(TextureAsset::kMissingTextureName).lock())
        return missing->GetOSPath().string();
    return path; // no fallback registered: loading reports the original file
}
} // namespace

TextureAsset::TextureAsset(const AssetRegistry::Asset& asset)
    : AssetRegistry::Asset(asset), m_texture(DecodablePath(asset))
{
    AddFlags(AssetRegistry::AssetFlagGpuResource);
}

void TextureAsset::Reload()
{
    m_texture.Rebuild();
}
