#pragma once
// The helpers every screen builds its user interface with, in the UI space:
// 640 by 360 units, origin at the bottom left, y up. A sprite's scale is its
// size in these units (the quad mesh is one unit wide) and its position its
// centre; a child's position and scale count in its parent's frame.
//
// Operations with a `normalised` flag take sizes as fractions of the screen and
// positions in signed screen coordinates (-1 to 1 on both axes, 0 the centre).

#include "Engine/Source/ECS/Entity.h"
#include "Game/Rendering/SetTextureFromAsset.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace X
{
class Space;
}
namespace AssetRegistry
{
class Package;
}
struct CUniformsForward;

namespace UI
{
inline constexpr float kScreenWidth = 640.0f;
inline constexpr float kScreenHeight = 360.0f;

// The two menu sounds, by kind and by the event id the audio layer posts.
enum SoundKind : int
{
    kSoundFocusMoved = 0,
    kSoundAccepted = 1,
};
inline constexpr uint32_t kFocusMovedEvent = 2502251926u;
inline constexpr uint32_t kAcceptedEvent = 1615720664u;

glm::vec2 NormalisedToScreen(glm::vec2 v);
glm::vec2 SignedToScreen(glm::vec2 v);

// Texts start on this layer, sprites on 0.
inline constexpr float kTextLayer = 0.19f;

// The package at a path ("UI:Textures:Prompt"), expired when there is none.
std::weak_ptr<AssetRegistry::Package> GetPackage(std::string_view path);

// The operations below add components to an entity the caller has made (and
// usually parented). A texture that cannot be found - the package gone, or no
// texture of that name - shows "Debug:Textures:Missing" instead, with one
// warning naming the texture on the standard output.

// Makes the entity a text on layer 0.19, white, centred on the entity, at the
// font size size.y. An empty font name means FontOperationalAmplifier.
void CreateText(X::Space& space, X::Entity entity, const std::string& text, const std::string& name, glm::vec2 scale,
                glm::vec2 position, glm::vec2 size, bool normalised, std::string fontName = {});
// Makes the entity a sprite of the package's named texture, on layer 0.
void CreateSprite(X::Space& space, X::Entity entity, const std::string& name,
                  const std::weak_ptr<AssetRegistry::Package>& package, const std::string& textureName, glm::vec2 scale,
                  glm::vec2 position, bool normalised);
// As CreateSprite, the texture named by its full asset name.
void CreateSpriteFromPath(X::Space& space, X::Entity entity, const std::string& name, const std::string& path,
                          glm::vec2 scale, glm::vec2 position, bool normalised);
// Points the uniforms at the package's named texture; their textureName
// becomes the package's name, a colon and the texture name.
void SetSpriteTexture(CUniformsForward& uniforms, const std::weak_ptr<AssetRegistry::Package>& package,
                      const std::string& textureName);
// The texture slot of "Debug:Textures:Missing", or 0 when even that is gone.
using ::MissingTextureIndex;

// Gives the entity its hierarchy node: a child of the parent, or a root when
// the parent is the null entity.
void AddNode(X::Space& space, X::Entity entity, X::Entity parent);
// A new entity that groups others: a node under the parent (or a root), a
// transform and a name.
X::Entity CreateGroup(X::Space& space, X::Entity parent, const std::string& name, glm::vec2 position,
                      glm::vec2 scale = {1.0f, 1.0f});

// Whether the entity's CRender is drawn.
void SetVisible(X::Space& space, X::Entity entity, bool visible);

// The entity's local position = the reference's local position + offset.
void PlaceRelativeTo(X::Space& space, X::Entity entity, X::Entity reference, glm::vec2 offset);
// The entity's world position = the reference's world position + offset,
// written back through the entity's parent frame.
void PlaceRelativeToWorld(X::Space& space, X::Entity entity, X::Entity reference, glm::vec2 offset);
void SetColliderEnabled(X::Space& space, X::Entity entity, bool enabled);

// Kinds other than the two above post nothing.
void PlaySound(int kind);

// Seconds the menu background has pulsed for; every MenuBackgroundColour call
// advances it by the frame's time step.
inline float menuBackgroundTime = 0.0f;
} // namespace UI

// The pulsing tint of the menu backgrounds. Advances the background time, so a
// scene calls it once a frame.
glm::vec4 MenuBackgroundColour();
