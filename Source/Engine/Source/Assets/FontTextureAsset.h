#pragma once
// A vector font of the asset registry as a glyph atlas in a slot of the
// global texture array (made by promotion, AssetRegistry::GetAsset<FontTextureAsset>).
// A font file that is missing or unreadable makes the promotion throw
// std::runtime_error naming the file. The slot is returned when the asset goes.

#include "Engine/Source/Assets/Asset.h"
#include "Engine/Source/Renderer/FontTexture.h"

#include <cstdint>
#include <memory>

class FontTextureAsset : public AssetRegistry::Asset
{
  public:
    explicit FontTextureAsset(const AssetRegistry::Asset& asset);
    ~FontTextureAsset() override;

    hv::FontTexture& GetFontTexture() { return *m_font; }
    int32_t GetSlot() const { return m_slot; }

  private:
    std::unique_ptr<hv::FontTexture> m_font;
    int32_t m_slot = -1;
};
