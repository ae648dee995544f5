/*
 * Builds a window, two texts and a row of buttons once, then shows and hides them through a focus
 * context. Open starts the pop-in timer and activates the context, whose callback makes the parts
 * visible; losing the focus hides them the same way. SetButtons fixes how many buttons are in use,
 * and showing reads that count, so the specs belong before Open. While the timer runs, Update
 * scales the root, and the parts below it follow.
 */
#include "Game/UI/UIModal.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"

#include <algorithm>
#include <iostream>

namespace
{
const glm::vec4 kHighlight{0.0f, 0.765f, 1.0f, 1.0f};

} // namespace

std::shared_ptr<UIModal> UIModal::Create(X::Space& space, X::Entity parentContext, X::Entity parent, int buttonCount,
                                         float layer)
{
    // Building takes two steps because Build calls weak_from_this, which gives an empty pointer
    // until a shared_ptr owns the modal. The constructor is private, so make_shared could not call
    // it.
    std::shared_ptr<UIModal> modal(new UIModal(space, parentContext, buttonCount, layer));
    modal->Build(parent);
    return modal;
}

UIModal::UIModal(X::Space& modalSpace, X::Entity parentContextEntity, int count, float modalLayer)
    : space(&modalSpace), parentContext(parentContextEntity), buttons(modalSpace), buttonCount(std::max(count, 0)),
      layer(modalLayer)
{
    // Only the entities are made here, so that Build can parent them and name the context in the
    // buttons. A negative button count has become 0 above, which leaves the group empty.
    context = space->CreateEntity();
    root = space->CreateEntity();
    window = space->CreateEntity();
    title = space->CreateEntity();
    message = space->CreateEntity();
    buttonsRoot = space->CreateEntity();
    for (int i = 0; i < buttonCount; ++i)
        buttons.Add(space->CreateEntity());
}

void UIModal::Build(X::Entity parent)
{
    X::Space& s = *space;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(kPackage);
    const std::string& font = FontSourceCodePro().GetAssetName();

    // The context's callbacks outlive the modal in the space: they hold it weakly.
    const std::weak_ptr<UIModal> self = weak_from_this();
    // The context hangs under the caller's context and the visible parts under the root, so focus
    // and placement follow separate parents.
    UI::AddNode(s, context, parentContext);
    s.AddComponent<CName>(context, "UIModalContext");
    CUIContext& focus = s.AddComponent<CUIContext>(context, s, context);
    focus.SetOnActivated(
        [self](X::Space&, X::Entity)
        {
            if (std::shared_ptr<UIModal> modal = self.lock())
                modal->SetVisible(true);
        });
    focus.SetOnDeactivated(
        [self](X::Space&, X::Entity)
        {
            if (std::shared_ptr<UIModal> modal = self.lock())
                modal->SetVisible(false);
        });

    UI::AddNode(s, root, parent);
    s.AddComponent<CTransform>(root);
    s.AddComponent<CName>(root, "UIModalRoot");

    UI::AddNode(s, window, root);
    UI::CreateSprite(s, window, "Window", package, "Modal", windowSize, {0.0f, 0.0f}, false);
    s.GetComponent<CTransform>(window).SetLayer(layer);

    UI::AddNode(s, title, root);
    UI::CreateText(s, title, "TITLE", "Title", {1.0f, 1.0f}, {0.0f, 70.0f}, {20.0f, 20.0f}, false, font);
    UI::AddNode(s, message, root);
    UI::CreateText(s, message, "MESSAGE", "Message", {1.0f, 1.0f}, {0.0f, 30.0f}, {10.0f, 10.0f}, false, font);
    // The pop-in scales the root: the texts shrink and grow with the window.
    s.GetComponent<CTextBox>(title).followsParentScale = true;
    s.GetComponent<CTextBox>(message).followsParentScale = true;

    UI::AddNode(s, buttonsRoot, root);
    s.AddComponent<CTransform>(buttonsRoot, glm::vec2(0.0f, -60.0f));
    s.AddComponent<CName>(buttonsRoot, "Buttons Root");

    // BuildButton adds the CUISelectable that the default choice below looks up, so this has to
    // come first.
    buttons.ForEach([this](X::Space&, X::Entity button, int index) { BuildButton(button, index); });
    buttons.LinkNeighbours(true, true);
    // A modal with no buttons has no front member to take, as front() on an empty list is
    // undefined.
    if (!buttons.GetMembers().empty())
        s.GetComponent<CUISelectable>(buttons.GetMembers().front()).SetAsDefault();
    // A timer of 0 keeps Update idle until Open is called.
    timer = 0.0f;
}

void UIModal::BuildButton(X::Entity button, int index)
{
    X::Space& s = *space;
    UI::AddNode(s, button, buttonsRoot);
    UI::CreateSprite(s, button, "Button" + std::to_string(index), UI::GetPackage(kPackage), "Button",
                     {buttonWidth, 30.0f}, {0.0f, 0.0f}, false);
    s.GetComponent<CTransform>(button).SetLayer(layer + 0.01f);
    // Shows half the texture's height; the select and deselect callbacks move uvOffset.y between
    // 0.5 and 0 to choose the half.
    s.GetComponent<CUniformsForward>(button).uvScale.y = 0.5f;
    CTextBox& label = s.AddComponent<CTextBox>(button, FontSourceCodePro().GetAssetName(), "BUTTON", 1);
    label.fontSize = 12.0f;
    label.followsParentScale = true;
    // The collider starts disabled and is switched on by SetButtonVisible once the button is in
    // use and shown.
    s.AddComponent<CUICollider>(button, s, button, glm::vec2(40.0f, 8.0f)).SetEnabled(false);
    CUISelectable& selectable = s.AddComponent<CUISelectable>(button, s, button, context);
    selectable.SetOnSelect(&UIModal::OnButtonSelected);
    selectable.SetOnDeselect(&UIModal::OnButtonDeselected);
}

// Static, as everything it changes is reached through the space and the button; it needs no modal
// to be alive.
void UIModal::OnButtonSelected(X::Space& space, X::Entity button)
{
    UI::PlaySound(UI::kSoundFocusMoved);
    CUniformsForward& uniforms = space.GetComponent<CUniformsForward>(button);
    uniforms.uvOffset.y = 0.5f;
    uniforms.colour = kHighlight;
}

void UIModal::OnButtonDeselected(X::Space& space, X::Entity button)
{
    CUniformsForward& uniforms = space.GetComponent<CUniformsForward>(button);
    uniforms.uvOffset.y = 0.0f;
    uniforms.colour = glm::vec4(1.0f);
}

void UIModal::SetTitle(const std::string& text)
{
    space->GetComponent<CTextBox>(title).SetText(text);
}

void UIModal::SetMessage(const std::string& text)
{
    space->GetComponent<CTextBox>(message).SetText(text);
}

void UIModal::SetPosition(glm::vec2 position)
{
    space->GetComponent<CTransform>(root).SetPosition(position);
}

bool UIModal::SetButtons(const std::vector<ButtonSpec>& specs)
{
    // Checked before anything is written, so a refused call leaves the count, labels and callbacks
    // alone. buttonCount is never negative, so the cast keeps its value.
    if (specs.size() > static_cast<size_t>(buttonCount))
    {
        std::cout << "Warning: UIModal::SetButtons was given " << specs.size() << " buttons but the modal has "
                  << buttonCount << "; the buttons stay as they were" << std::endl;
        return false;
    }
    // Has to be set before the loop, since ApplyButtonSpec reads it to place the buttons and to
    // tell which ones are spare.
    buttonsInUse = static_cast<int>(specs.size());
    buttons.ForEach([this, &specs](X::Space&, X::Entity button, int index) { ApplyButtonSpec(button, index, specs); });
    return true;
}

void UIModal::ApplyButtonSpec(X::Entity button, int index, const std::vector<ButtonSpec>& specs)
{
    CUISelectable& selectable = space->GetComponent<CUISelectable>(button);
    // Spare buttons return before specs[index], which would be out of range for them. They keep
    // their former label and callback but are disabled.
    if (index >= buttonsInUse)
    {
        selectable.SetEnabled(false);
        return;
    }
    space->GetComponent<CTransform>(button).SetX(ButtonX(index, buttonsInUse, windowSize.x));
    space->GetComponent<CTextBox>(button).SetText(specs[index].label);
    selectable.SetOnAccept(specs[index].callback);
    selectable.SetEnabled(true);
}

void UIModal::Open()
{
    // Setting the full length again replays the pop-in on each opening.
    timer = length;
    space->GetComponent<CUIContext>(context).Activate();
}

void UIModal::ReleaseFocus()
{
    // Hiding follows from the context's deactivated callback. The timer is left alone, so a pop-in
    // cut short still runs to full size in Update.
    space->GetComponent<CUIContext>(context).Deactivate();
}

void UIModal::SetVisible(bool visible)
{
    UI::SetVisible(*space, window, visible);
    UI::SetVisible(*space, title, visible);
    UI::SetVisible(*space, message, visible);
    buttons.ForEach([this, visible](X::Space&, X::Entity button, int index)
                    { SetButtonVisible(button, index, visible); });
}

void UIModal::SetButtonVisible(X::Entity button, int index, bool visible)
{
    // Buttons beyond the count in use stay hidden even while the modal shows. The collider follows
    // the same flag, so a hidden button does not keep an active one.
    const bool shown = index < buttonsInUse && visible;
    UI::SetVisible(*space, button, shown);
    UI::SetColliderEnabled(*space, button, shown);
}

void UIModal::Update(float dt)
{
    // With a length of 0, Open leaves the timer at 0 and the root keeps its scale.
    if (timer <= 0.0f)
        return;
    timer -= dt;
    // Progress runs from 0 to 1 as the timer falls: 0.15 left of 0.3 gives 0.5. The last step can
    // take the timer below 0 and c above 1; PopInScale clamps it, so the root ends at full size.
    const float c = length == 0.0f ? 0.0f : 1.0f - timer / length;
    const float scale = PopInScale(c);
    space->GetComponent<CTransform>(root).SetScale({scale, scale});
}

float UIModal::ButtonX(int index, int count, float windowWidth)
{
    // Dividing by count + 1 leaves an equal gap at both edges and avoids a division by zero for no
    // buttons. Three buttons on a width of 400 are 100 apart, at -100, 0 and 100; a single one
    // lands at 0.
    const float spacing = windowWidth / static_cast<float>(count + 1);
    return static_cast<float>(index + 1) * spacing - windowWidth * 0.5f;
}

double UIModal::BounceEaseOut(double c)
{
    // Four parabolas that meet at the value 1, at c = 4/11, 8/11 and 9/10, and end there at c = 1.
    // Between those points the curve dips less each time, first to 0.7 at 6/11, which makes the
    // bounce. The limits and coefficients belong together: changing one alone would make the scale
    // jump.
    if (c < 4.0 / 11.0)
        return 121.0 * c * c / 16.0;
    if (c < 8.0 / 11.0)
        return 363.0 / 40.0 * c * c - 99.0 / 10.0 * c + 17.0 / 5.0;
    if (c < 9.0 / 10.0)
        return 4356.0 / 361.0 * c * c - 35442.0 / 1805.0 * c + 16061.0 / 1805.0;
    return 54.0 / 5.0 * c * c - 513.0 / 25.0 * c + 268.0 / 25.0;
}

float UIModal::PopInScale(float c)
{
    const float e = static_cast<float>(BounceEaseOut(std::clamp(c, 0.0f, 1.0f)));
    // Maps the bounce onto the upper half of the scale: c = 0.5 gives e = 0.71875 and a scale of
    // about 0.86.
    return e * 0.5f + 0.5f;
}
