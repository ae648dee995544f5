#pragma once
// Points a sprite at a texture asset: its uniforms take the asset's slot of the
// global texture array.

#include <memory>

struct CUniformsForward;
class TextureAsset;

// False, leaving the uniforms as they were, when the handle holds no asset.
bool SetTextureFromAsset(CUniformsForward& uniforms, const std::weak_ptr<TextureAsset>& texture);
