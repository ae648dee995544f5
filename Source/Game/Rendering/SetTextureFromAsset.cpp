/*
 * Writes a texture's slot into a sprite's uniforms, starting from a handle, a pointer or a name. A
 * dead handle changes nothing and is reported to the caller, while the name path passes its lookup
 * result on, found or not, so one function decides what is shown and which name is kept.
 */
#include "Game/Rendering/SetTextureFromAsset.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Game/Rendering/CUniformsForward.h"

#include <iostream>

bool SetTextureFromAsset(CUniformsForward& uniforms, const std::weak_ptr<TextureAsset>& texture)
{
    const std::shared_ptr<TextureAsset> asset = texture.lock();
    if (!asset)
        return false;
    uniforms.textureIndex = asset->GetSlot();
    return true;
}

void SetTextureByName(CUniformsForward& uniforms, std::string_view name)
{
    ShowTextureOrMissing(uniforms, AssetRegistry::GetAsset<TextureAsset>(name).lock(), std::string(name));
}

void ShowTextureOrMissing(CUniformsForward& uniforms, const std::shared_ptr<TextureAsset>& texture, std::string name,
                          std::string_view why)
{
    if (texture)
    {
        uniforms.textureIndex = texture->GetSlot();
    }
    else
    {
        std::cout << "Warning: texture \"" << name << "\" was not found" << why << "; showing \""
                  << TextureAsset::kMissingTextureName << "\" instead" << std::endl;
        uniforms.textureIndex = MissingTextureIndex();
    }
    // Stored after a miss too, so the uniforms keep the name that was asked for, not that of the
    // texture shown.
    uniforms.textureName = std::move(name);
}

int32_t MissingTextureIndex()
{
    if (auto missing = AssetRegistry::GetAsset<TextureAsset>(TextureAsset::kMissingTextureName).lock())
        return missing->GetSlot();
    return 0;
}
