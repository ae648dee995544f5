/*
 * Copies the slot of a texture asset that is still alive into a sprite's uniforms and reports
 * whether it could.
 */
#include "Game/Match/SetTextureFromAsset.h"

#include "Engine/Source/Assets/TextureAsset.h"
#include "Game/Rendering/CUniformsForward.h"

bool SetTextureFromAsset(CUniformsForward& uniforms, const std::weak_ptr<TextureAsset>& texture)
{
    const std::shared_ptr<TextureAsset> asset = texture.lock();
    if (!asset)
        return false;
    uniforms.textureIndex = asset->GetSlot();
    return true;
}
