#pragma once
// Points a sprite at a texture: its uniforms take the texture's slot of the
// global texture array. By name, a texture the registry cannot find shows
// "Debug:Textures:Missing" instead, with one warning naming it, so a missing
// file is seen on screen and in the log rather than ending the game.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct CUniformsForward;
class TextureAsset;

// False, leaving the uniforms as they were, when the handle holds no asset.
bool SetTextureFromAsset(CUniformsForward& uniforms, const std::weak_ptr<TextureAsset>& texture);

// Looks the full asset name up ("NeoTextures:Shield") and stores the name.
void SetTextureByName(CUniformsForward& uniforms, std::string_view name);

// Shows the texture, or the missing texture with a warning naming `name` and
// saying `why` (empty, or why it could not be looked up); stores the name.
void ShowTextureOrMissing(CUniformsForward& uniforms, const std::shared_ptr<TextureAsset>& texture, std::string name,
                          std::string_view why = {});

// The texture slot of "Debug:Textures:Missing", or 0 when even that is gone.
int32_t MissingTextureIndex();
