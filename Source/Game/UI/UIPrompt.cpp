/*
 * Shows on screen what its PromptCycle decides. The cycle holds the captions, their enabled state
 * and the fade; this class copies the results into two glyph sprites and a text box. Update
 * carries the fade's alpha to the glyphs, and ShowCaption rewrites the glyph cells and the text.
 * The methods that change a caption or its state call the cycle first and ShowCaption second,
 * because ShowCaption reads the cycle's new state.
 */
#include "Game/UI/UIPrompt.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"

#include <utility>

namespace
{
constexpr glm::vec2 kGlyphCell{0.25f, 0.5f};
// x of each glyph's cell for the select and the back caption.
constexpr float kControllerCellX[2] = {0.0f, 0.25f};
// One caption index, 0 for select and 1 for back, picks from both tables. For the back caption the
// keyboard glyph gets x 0.75 and keeps its row's y of 0.5, which is the fourth column of the
// second row.
constexpr float kKeyboardCellX[2] = {0.5f, 0.75f};

X::Entity MakeGlyph(X::Space& space, X::Entity root, const char* name,
                    const std::weak_ptr<AssetRegistry::Package>& package, glm::vec2 position, float cellY, float layer)
{
    const X::Entity glyph = space.CreateEntity();
    space.AddComponent<CHierarchy>(glyph, space, glyph, root);
    UI::CreateSprite(space, glyph, name, package, "Buttons", {15.0f, 15.0f}, position, false);
    space.GetComponent<CTransform>(glyph).SetLayer(layer);
    CUniformsForward& uniforms = space.GetComponent<CUniformsForward>(glyph);
    uniforms.uvScale = kGlyphCell;
    // The row is fixed here for the glyph's lifetime; the column is a placeholder until
    // ShowCaption sets it. Alpha starts at 0, so the glyph stays unseen until Update writes the
    // fade's value.
    uniforms.uvOffset = {0.0f, cellY};
    uniforms.colour.a = 0.0f;
    return glyph;
}
} // namespace

std::shared_ptr<UIPrompt> UIPrompt::Create(X::Space& space, glm::vec2 scale, glm::vec2 position, float layer)
{
    return std::make_shared<UIPrompt>(space, scale, position, layer);
}

UIPrompt::UIPrompt(X::Space& promptSpace, glm::vec2 scale, glm::vec2 position, float layer) : space(&promptSpace)
{
    X::Space& s = *space;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(kPackage);

    root = UI::CreateGroup(s, X::NullEntity, "UIPrompt_Root", position, scale);

    controllerGlyph = MakeGlyph(s, root, "UIPrompt_Controller", package, {0.0f, 0.0f}, 0.0f, layer);
    keyboardGlyph = MakeGlyph(s, root, "UIPrompt_Keyboard", package, {20.0f, 0.0f}, 0.5f, layer);

    text = s.CreateEntity();
    s.AddComponent<CHierarchy>(text, s, text, root);
    UI::CreateText(s, text, cycle.GetShownCaption(), "UIPrompt_Text", {1.0f, 1.0f}, {35.0f, 0.0f}, {9.0f, 9.0f}, false,
                   FontSourceCodePro().GetAssetName());
    s.GetComponent<CTextBox>(text).alignment = 0;

    // This comes last because ShowCaption touches both glyphs and the text box, which must exist
    // by then. With select disabled the prompt opens on the back caption.
    if (cycle.IsSelectEnabled())
        ShowSelect();
    else
        ShowBack();
}

void UIPrompt::Update(float dt)
{
    // A finished fade needs no more writes: the update that finished it has already stored its
    // final alpha in the glyphs.
    if (cycle.GetFade().IsFinished())
        return;
    const bool switched = cycle.Update(dt);
    const float alpha = cycle.GetAlpha();
    // The alpha goes to the two glyphs alone; the caption's text does not fade.
    space->GetComponent<CUniformsForward>(controllerGlyph).colour.a = alpha;
    space->GetComponent<CUniformsForward>(keyboardGlyph).colour.a = alpha;
    if (switched)
        ShowCaption();
}

void UIPrompt::ShowSelect()
{
    cycle.ShowSelect();
    ShowCaption();
}

void UIPrompt::ShowBack()
{
    cycle.ShowBack();
    ShowCaption();
}

void UIPrompt::ShowCaption()
{
    const int caption = cycle.IsShowingSelect() ? 0 : 1;
    space->GetComponent<CUniformsForward>(controllerGlyph).uvOffset.x = kControllerCellX[caption];
    space->GetComponent<CUniformsForward>(keyboardGlyph).uvOffset.x = kKeyboardCellX[caption];
    space->GetComponent<CTextBox>(text).SetText(cycle.GetShownCaption());
}

void UIPrompt::SetSelectText(std::string caption)
{
    // The cycle takes over the string, and its answer tells whether the widgets have to be
    // refreshed.
    if (cycle.SetSelectText(std::move(caption)))
        ShowCaption();
}

void UIPrompt::SetBackText(std::string caption)
{
    if (cycle.SetBackText(std::move(caption)))
        ShowCaption();
}

void UIPrompt::SetSelectEnabled(bool enabled)
{
    cycle.SetSelectEnabled(enabled);
    // Disabling refreshes the widgets at once. Enabling leaves them as they are until a later call
    // runs ShowCaption.
    if (!enabled)
        ShowCaption();
}

void UIPrompt::SetBackEnabled(bool enabled)
{
    cycle.SetBackEnabled(enabled);
    if (!enabled)
        ShowCaption();
}

void UIPrompt::SetVisible(bool shown)
{
    visible = shown;
    UI::SetVisible(*space, controllerGlyph, shown);
    UI::SetVisible(*space, keyboardGlyph, shown && showKeyboard);
    UI::SetVisible(*space, text, shown);
}

// Asking for the keyboard glyph while the prompt is hidden gives false && true, so it stays
// hidden; the stored flag takes effect at the next SetVisible(true).
void UIPrompt::SetShowKeyboard(bool show)
{
    showKeyboard = show;
    UI::SetVisible(*space, keyboardGlyph, visible && showKeyboard);
}
