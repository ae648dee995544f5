/*
 * Turns bare entities into texts, sprites and group nodes by adding components to them. The sprite
 * makers share AddSpriteParts for the transform, mesh and uniforms, then hand the uniforms to
 * ShowTextureOrMissing with the texture they found, by package or by full path. The placing,
 * visibility and collider helpers work on components that have to be on the entity already. The
 * menu tint at the end runs on a time that its callers share.
 */
#include "Game/UI/UIHelpers.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/SetTextureFromAsset.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/UIFonts.h"

#include <cmath>
#include <iostream>

namespace UI
{
glm::vec2 NormalisedToScreen(glm::vec2 v)
{
    return {v.x * kScreenWidth, v.y * kScreenHeight};
}

glm::vec2 SignedToScreen(glm::vec2 v)
{
    // Maps -1 to 0 and 1 to the full extent on each axis: (0, 0) gives the centre (320, 180) and
    // (1, -1) the bottom right corner (640, 0).
    return {(v.x + 1.0f) / 2.0f * kScreenWidth, (v.y + 1.0f) / 2.0f * kScreenHeight};
}

std::weak_ptr<AssetRegistry::Package> GetPackage(std::string_view path)
{
    // The registry answers with a pointer to its shared pointer, null for an unknown path. The
    // result is weak, so a caller that keeps it does not keep the package loaded.
    std::shared_ptr<AssetRegistry::Package>* package = AssetRegistry::GetPackage(path);
    if (package == nullptr)
        return {};
    return *package;
}

namespace
{
// Sizes are only multiplied, while positions are also shifted: a normalised size of 1 spans the
// whole screen, but a normalised position of 1 is the right or top edge.
glm::vec2 ToScreenSize(glm::vec2 scale, bool normalised)
{
    return normalised ? NormalisedToScreen(scale) : scale;
}

glm::vec2 ToScreenPosition(glm::vec2 position, bool normalised)
{
    return normalised ? SignedToScreen(position) : position;
}

// Returns the new uniforms so that the caller can give them a texture without looking the
// component up again.
CUniformsForward& AddSpriteParts(X::Space& space, X::Entity entity, glm::vec2 scale, glm::vec2 position,
                                 bool normalised)
{
    CTransform& transform = space.AddComponent<CTransform>(entity);
    transform.SetScale(ToScreenSize(scale, normalised));
    transform.SetPosition(ToScreenPosition(position, normalised));
    space.AddComponent<CRender>(entity, SharedMeshes::Quad);
    return space.AddComponent<CUniformsForward>(entity);
}
} // namespace

void CreateText(X::Space& space, X::Entity entity, const std::string& text, const std::string& name, glm::vec2 scale,
                glm::vec2 position, glm::vec2 size, bool normalised, std::string fontName)
{
    // The name is taken by value so that the default can replace it here, before the text box is
    // made.
    if (fontName.empty())
        fontName = FontOperationalAmplifier().GetAssetName();
    space.AddComponent<CTransform>(entity, ToScreenPosition(position, normalised), ToScreenSize(scale, normalised),
                                   kTextLayer, 0.0f);
    space.AddComponent<CRender>(entity, SharedMeshes::Quad);
    // Only size.y is used, as the font size; size.x has no effect.
    space.AddComponent<CTextBox>(entity, fontName, text, 1).fontSize = size.y;
    space.AddComponent<CName>(entity, name);
}

void CreateSprite(X::Space& space, X::Entity entity, const std::string& name,
                  const std::weak_ptr<AssetRegistry::Package>& package, const std::string& textureName, glm::vec2 scale,
                  glm::vec2 position, bool normalised)
{
    SetSpriteTexture(AddSpriteParts(space, entity, scale, position, normalised), package, textureName);
    space.AddComponent<CName>(entity, name);
}

void CreateSpriteFromPath(X::Space& space, X::Entity entity, const std::string& name, const std::string& path,
                          glm::vec2 scale, glm::vec2 position, bool normalised)
{
    ShowTextureOrMissing(AddSpriteParts(space, entity, scale, position, normalised),
                         AssetRegistry::GetAsset<TextureAsset>(path).lock(), path);
    space.AddComponent<CName>(entity, name);
}

void SetSpriteTexture(CUniformsForward& uniforms, const std::weak_ptr<AssetRegistry::Package>& package,
                      const std::string& textureName)
{
    // The lock holds the package until the function ends, so it cannot go away between the texture
    // lookup and GetName.
    const std::shared_ptr<AssetRegistry::Package> locked = package.lock();
    if (!locked)
    {
        // Without a package there is no package name to put in front, so the warning gets the bare
        // texture name and the reason.
        ShowTextureOrMissing(uniforms, nullptr, textureName, " (its package is missing)");
        return;
    }
    ShowTextureOrMissing(uniforms, locked->GetAsset<TextureAsset>(textureName).lock(),
                         locked->GetName() + ":" + textureName);
}

void AddNode(X::Space& space, X::Entity entity, X::Entity parent)
{
    // The hierarchy constructor without a parent argument makes a root, so the null entity is
    // never passed on as a parent.
    if (parent.IsNull())
        space.AddComponent<CHierarchy>(entity, space, entity);
    else
        space.AddComponent<CHierarchy>(entity, space, entity, parent);
}

X::Entity CreateGroup(X::Space& space, X::Entity parent, const std::string& name, glm::vec2 position, glm::vec2 scale)
{
    const X::Entity entity = space.CreateEntity();
    AddNode(space, entity, parent);
    space.AddComponent<CTransform>(entity, position, scale);
    space.AddComponent<CName>(entity, name);
    return entity;
}

void SetVisible(X::Space& space, X::Entity entity, bool visible)
{
    space.GetComponent<CRender>(entity).visible = visible;
}

void PlaceRelativeTo(X::Space& space, X::Entity entity, X::Entity reference, glm::vec2 offset)
{
    const glm::vec2 position = space.GetComponent<CTransform>(reference).GetPosition() + offset;
    space.GetComponent<CTransform>(entity).SetPosition(position);
}

void PlaceRelativeToWorld(X::Space& space, X::Entity entity, X::Entity reference, glm::vec2 offset)
{
    // Going through world positions lets the two entities have different parents, where adding
    // local positions would mix two frames.
    const glm::vec2 position = TransformHandle::MakeInWorld(space, reference).GetWorldPosition() + offset;
    TransformHandle::MakeInWorld(space, entity).SetWorldPosition(position);
}

void SetColliderEnabled(X::Space& space, X::Entity entity, bool enabled)
{
    space.GetComponent<CUICollider>(entity).SetEnabled(enabled);
}

void PlaySound(int kind)
{
    switch (kind)
    {
    case kSoundFocusMoved:
        Audio::PostEvent(kFocusMovedEvent);
        break;
    case kSoundAccepted:
        Audio::PostEvent(kAcceptedEvent);
        break;
    default:
        break;
    }
}
} // namespace UI

glm::vec4 MenuBackgroundColour()
{
    // The time lives outside any scene, so the pulse carries on from one scene to the next; a
    // second call in the same frame would advance it twice.
    UI::menuBackgroundTime += Engine::GetDeltaTime();
    const float time = UI::menuBackgroundTime;
    // Brings the sine from [-1, 1] to [0, 1] as the blend between two colours. At time 0 b is 0.5,
    // which gives red 0.57, green 0.595 and blue 0.93. The alpha swings more slowly on its own
    // sine, between 0.15 and 0.35.
    const float b = std::sin(time * 0.7f) * 0.5f + 0.5f;
    return {(1.0f - b) * 0.22f + b * 0.92f, (1.0f - b) * 0.75f + b * 0.44f, (1.0f - b) * 0.88f + b * 0.98f,
            std::sin(time * 0.5f) * 0.1f + 0.25f};
}
