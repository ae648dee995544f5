/*
 * Builds a player's card as a small tree of entities under a root group, then changes it through
 * setters that write to components of remembered entities. The constructor does the creation and
 * keeps handles to the root, the three texts and the figure; the frame, its background and the
 * flairs are not remembered. As the parts hang below the root, moving or scaling the root carries
 * the whole card. The space is kept as a plain pointer, so it must outlive the portrait's use.
 */
#include "Game/UI/UIPlayerPortrait.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIRonin.h"

// The table is a function-local static, built on the first call, so the returned reference stays
// valid until the program ends. Slot 1, for example, yields {7, 9, 11, 1}.
const std::array<Image::PaletteSelection, 4>& GetDefaultPaletteChoices()
{
    static const std::array<Image::PaletteSelection, 4> choices = {{
        {0, 11, 2, 5},
        {7, 9, 11, 1},
        {4, 5, 6, 10},
        {2, 15, 3, 8},
    }};
    return choices;
}

namespace
{
// The entity must exist first, because the hierarchy component is given the entity's own handle as
// well as its parent's. The result has no transform or visual parts yet; the constructor passes it
// on to UI::CreateSprite or UI::CreateText for those.
X::Entity MakeChild(X::Space& space, X::Entity parent)
{
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CHierarchy>(entity, space, entity, parent);
    return entity;
}
} // namespace

std::shared_ptr<UIPlayerPortrait> UIPlayerPortrait::Create(X::Space& space, X::Entity parent, glm::vec2 scale,
                                                           glm::vec2 position, const std::string& prefix,
                                                           const std::string& topText, const std::string& bottomText,
                                                           glm::vec4 playerColour, int textureIndex)
{
    return std::make_shared<UIPlayerPortrait>(space, parent, scale, position, prefix, topText, bottomText, playerColour,
                                              textureIndex);
}

UIPlayerPortrait::UIPlayerPortrait(X::Space& portraitSpace, X::Entity parent, glm::vec2 scale, glm::vec2 position,
                                   const std::string& prefix, const std::string& top, const std::string& bottom,
                                   glm::vec4 playerColour, int textureIndex)
    : space(&portraitSpace)
{
    X::Space& s = *space;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(kPackage);

    root = UI::CreateGroup(s, parent, prefix + "PortraitRoot", position, scale);

    const X::Entity frame = MakeChild(s, root);
    UI::CreateSprite(s, frame, prefix + "Frame", package, "Frame", {120.0f, 180.0f}, {0.0f, 0.0f}, false);
    // The background hangs under the frame instead of the root, so its size of 1 by 1 is counted
    // in the frame's units and covers the same 120 by 180 area.
    const X::Entity background = MakeChild(s, frame);
    UI::CreateSprite(s, background, prefix + "FrameBG", package, "FrameBackground", {1.0f, 1.0f}, {0.0f, 0.0f}, false);
    // Frame and background share one centre and one extent, so a small layer offset is what keeps
    // the two apart in depth.
    s.GetComponent<CTransform>(background).SetLayer(-0.01f);
    s.GetComponent<CRender>(background).translucent = true;

    const X::Entity flairLeft = MakeChild(s, root);
    // The flairs mirror each other about the card's centre line. At 70 wide and centred on -37 and
    // 37, they span -72 to -2 and 2 to 72, which leaves a gap of 4 units, at the same height as
    // the bottom text.
    UI::CreateSprite(s, flairLeft, prefix + "FlairLeft", package, "FlairLeft", {70.0f, 20.0f}, {-37.0f, -60.0f}, false);
    s.GetComponent<CRender>(flairLeft).translucent = true;
    const X::Entity flairRight = MakeChild(s, root);
    UI::CreateSprite(s, flairRight, prefix + "FlairRight", package, "FlairRight", {70.0f, 20.0f}, {37.0f, -60.0f},
                     false);
    s.GetComponent<CRender>(flairRight).translucent = true;

    topText = MakeChild(s, root);
    UI::CreateText(s, topText, top, prefix + "TopText", {1.0f, 1.0f}, {-15.0f, 90.0f}, {24.0f, 24.0f}, false);
    bottomText = MakeChild(s, root);
    UI::CreateText(s, bottomText, bottom, prefix + "BottomText", {1.0f, 1.0f}, {0.0f, -60.0f}, {20.0f, 20.0f}, false);

    ronin = UIRonin::Create(s, root, {2.0f, 2.0f}, {0.0f, 0.0f}, prefix, textureIndex);

    streakText = MakeChild(s, root);
    // The streak starts empty, but its text box is made now because the streak setters look that
    // component up without checking for it.
    UI::CreateText(s, streakText, "", prefix + "StreakText", {1.0f, 1.0f}, {-5.0f, -100.0f}, {10.0f, 10.0f}, false,
                   FontSourceCodePro().GetAssetName());

    // The tint must follow UI::CreateSprite, which gives the sprites the uniforms written here.
    // The whole vector is replaced, alpha included; the flairs keep their own colour.
    s.GetComponent<CUniformsForward>(frame).colour = playerColour;
    s.GetComponent<CUniformsForward>(background).colour = playerColour;
}

glm::vec2 UIPlayerPortrait::GetPosition() const
{
    return space->GetComponent<CTransform>(root).GetPosition();
}

void UIPlayerPortrait::SetPosition(glm::vec2 position)
{
    space->GetComponent<CTransform>(root).SetPosition(position);
}

// Replaces the scale given at creation instead of multiplying it, so the same call twice has the
// effect of one.
void UIPlayerPortrait::SetScale(glm::vec2 scale)
{
    space->GetComponent<CTransform>(root).SetScale(scale);
}

void UIPlayerPortrait::SetBottomText(const std::string& text)
{
    space->GetComponent<CTextBox>(bottomText).SetText(text);
}

void UIPlayerPortrait::SetTopText(const std::string& text)
{
    space->GetComponent<CTextBox>(topText).SetText(text);
}

void UIPlayerPortrait::SetTopTextSize(glm::vec2 size)
{
    space->GetComponent<CTextBox>(topText).fontSize = size.y;
}

void UIPlayerPortrait::SetStreakText(const std::string& text)
{
    space->GetComponent<CTextBox>(streakText).SetText(text);
}

void UIPlayerPortrait::SetBottomTextSize(glm::vec2 size)
{
    space->GetComponent<CTextBox>(bottomText).fontSize = size.y;
}

void UIPlayerPortrait::SetStreakTextSize(glm::vec2 size)
{
    space->GetComponent<CTextBox>(streakText).fontSize = size.y;
}

void UIPlayerPortrait::SetStreakTextColour(glm::vec4 colour)
{
    space->GetComponent<CTextBox>(streakText).SetColour(colour);
}
