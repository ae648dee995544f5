/*
 * Builds a root group with two sprites under it, then only changes their components. Moving acts
 * on the root, so both hexes follow; the tint goes to the smaller hex alone. Visibility is set on
 * each sprite, because the root group has no CRender.
 */
#include "Game/UI/UIHexHover.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/UIHelpers.h"

std::shared_ptr<UIHexHover> UIHexHover::Create(X::Space& space, X::Entity parent, float layer)
{
    return std::make_shared<UIHexHover>(space, parent, layer);
}

UIHexHover::UIHexHover(X::Space& hoverSpace, X::Entity parent, float layer) : space(&hoverSpace)
{
    X::Space& s = *space;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(kPackage);

    root = UI::CreateGroup(s, parent, "HexBaseRoot", {0.0f, 0.0f});

    base = s.CreateEntity();
    s.AddComponent<CHierarchy>(base, s, base, root);
    UI::CreateSprite(s, base, "HexBase", package, "HexHover", {22.8f, 26.1f}, {0.0f, 0.0f}, false);
    s.GetComponent<CTransform>(base).SetLayer(layer);

    colourHex = s.CreateEntity();
    s.AddComponent<CHierarchy>(colourHex, s, colourHex, root);
    UI::CreateSprite(s, colourHex, "ColorHoverHex", package, "Hex", {14.0f, 16.0f}, {0.0f, 0.0f}, false);
    // The small step in layer keeps the colour hex above the larger base, which shares its centre.
    s.GetComponent<CTransform>(colourHex).SetLayer(layer + 0.01f);
}

void UIHexHover::PlaceOn(X::Entity entity)
{
    // Copies the position once: if the entity moves later, the highlight stays until it is placed
    // again.
    UI::PlaceRelativeTo(*space, root, entity, {0.0f, 0.0f});
}

void UIHexHover::SetColour(glm::vec4 colour)
{
    space->GetComponent<CUniformsForward>(colourHex).colour = colour;
}

void UIHexHover::SetVisible(bool visible)
{
    UI::SetVisible(*space, base, visible);
    UI::SetVisible(*space, colourHex, visible);
}
