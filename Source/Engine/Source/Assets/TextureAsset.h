#pragma once
// An image file of the asset registry as a GPU texture with its slot of the
// global texture array. Made by promotion on the first typed request
// (AssetRegistry::GetAsset<TextureAsset>).
//
// A file that is missing or cannot be decoded is reported and the asset shows
// "Debug:Textures:Missing" in a slot of its own instead, so one bad file never
// stops a scene from loading.

#include "Engine/Source/Assets/Asset.h"
#include "Engine/Source/Assets/TextureWrapper.h"

#include <cstdint>

class TextureAsset : public AssetRegistry::Asset
{
  public:
    static constexpr const char* kMissingTextureName = "Debug:Textures:Missing";

    explicit TextureAsset(const AssetRegistry::Asset& asset);

    // Uploads the pixels kept from the file again; the file is not read again.
    void Reload() override;

    TextureWrapper& GetTexture() { return m_texture; }
    const TextureWrapper& GetTexture() const { return m_texture; }
    int32_t GetSlot() const { return m_texture.GetSlot(); }
    int32_t GetWidth() const { return m_texture.GetWidth(); }
    int32_t GetHeight() const { return m_texture.GetHeight(); }

  private:
    TextureWrapper m_texture;
};
