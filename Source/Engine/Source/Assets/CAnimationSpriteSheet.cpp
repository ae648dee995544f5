// The parts of CAnimation that need a texture: setting a sprite sheet and
// loading a preset for a texture asset's sheet.
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/Package.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/Core/CAnimation.h"

#include <stdexcept>
#include <string>

namespace
{
// Takes ownership once and returns it, so the texture cannot expire between this check and its use
// by the caller. An empty or expired handle ends in the throw, which names the asset asked for.
std::shared_ptr<TextureAsset> RequireTexture(const std::weak_ptr<TextureAsset>& asset, std::string_view name)
{
    if (auto locked = asset.lock())
        return locked;
    throw std::runtime_error("Sprite sheet texture \"" + std::string(name) + "\" is not a texture asset");
}
} // namespace

void CAnimation::SetSpriteSheet(const TextureWrapper& texture, int32_t columnCount, int32_t rowCount)
{
    // Checked before the first member is written, so a refused grid leaves the animation as it
    // was.
    if (!IsValidGrid(columnCount, rowCount))
        throw std::invalid_argument("A sprite sheet needs at least one column and one row, got " +
                                    std::to_string(columnCount) + " by " + std::to_string(rowCount));
    textureIndex = texture.GetSlot();
    columns = columnCount;
    rows = rowCount;
    // The aspect of one cell, not of the sheet: 512 by 256 pixels in 8 columns and 2 rows gives
    // cells of 64 by 128, so 0.5. The casts keep the fractions of cells that do not divide evenly.
    frameAspect = (static_cast<float>(texture.GetWidth()) / static_cast<float>(columns)) /
                  (static_cast<float>(texture.GetHeight()) / static_cast<float>(rows));
    // Only x is set; y keeps its value.
    spriteScale.x = frameAspect;
}

void CAnimation::SetSpriteSheetByName(std::string_view textureName, int32_t columnCount, int32_t rowCount)
{
    const auto texture = RequireTexture(AssetRegistry::GetAsset<TextureAsset>(textureName), textureName);
    SetSpriteSheet(texture->GetTexture(), columnCount, rowCount);
}

void CAnimation::SetSpriteSheetFromPackage(AssetRegistry::Package& package, std::string_view textureName,
                                           int32_t columnCount, int32_t rowCount)
{
    const auto texture = RequireTexture(package.GetAsset<TextureAsset>(textureName), textureName);
    SetSpriteSheet(texture->GetTexture(), columnCount, rowCount);
}

void CAnimation::LoadPreset(std::string_view name, const std::weak_ptr<TextureAsset>& texture)
{
    // An empty handle falls back to the slot this animation already uses. The key is built before
    // the assignment, which then replaces the whole component.
    const auto locked = texture.lock();
    *this = AnimationLibrary::Get(AnimationKey{std::string(name), locked ? locked->GetSlot() : textureIndex});
}
