#include "Engine/Source/Assets/FontTextureAsset.h"

#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Renderer/UniformResources.h"

FontTextureAsset::FontTextureAsset(const AssetRegistry::Asset& asset)
    : AssetRegistry::Asset(asset), m_font(std::make_unique<hv::FontTexture>())
{
    hv::Device& device = TextureWrapper::DefaultDevice();
    m_font->BuildAtlas(GetOSPath().string(), device);
    m_slot = static_cast<int32_t>(TextureWrapper::GlobalTextureArray(device).TakeSlot(
        m_font->GetDescriptorImageInfo(vk::ImageLayout::eShaderReadOnlyOptimal)));
    AddFlags(AssetRegistry::AssetFlagGpuResource);
}

FontTextureAsset::~FontTextureAsset()
{
    // The atlas image goes with the font texture, so its slot must not keep
    // pointing at it.
    if (m_slot >= 0)
        TextureWrapper::GlobalTextureArray(*m_font->GetOwner()).ReturnSlot(static_cast<uint32_t>(m_slot));
}
