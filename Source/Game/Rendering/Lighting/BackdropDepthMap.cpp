/*
 * Keeps the depth-map slot that the compositing pass pushes to its shader, and looks that slot up
 * in the asset registry by name.
 */
#include "Game/Rendering/Lighting/BackdropDepthMap.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureAsset.h"

#include <iostream>

namespace Lighting
{
void BackdropDepthMap::Select(const std::string& depthMapName, std::optional<int32_t> slot)
{
    // A negative slot counts as no texture, just like an empty optional.
    if (slot && *slot >= 0)
    {
        index = *slot;
        return;
    }
    // Reset on every miss, reported or not, so the previous backdrop's map is never kept.
    index = 0;
    if (m_reported.insert(depthMapName).second)
        std::cout << "Warning: the backdrop's depth map \"" << depthMapName
                  << "\" is not a loaded texture; lights are composited without a depth map\n";
}

std::optional<int32_t> FindTextureSlot(const std::string& assetName)
{
    const std::shared_ptr<TextureAsset> texture = AssetRegistry::GetAsset<TextureAsset>(assetName).lock();
    if (!texture)
        return std::nullopt;
    return texture->GetTexture().GetSlot();
}
} // namespace Lighting
