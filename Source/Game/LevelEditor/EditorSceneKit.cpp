/*
 * Builds and drives the entities that editor screens and dialogs share. The builders attach an
 * entity to its parent, create its sprite or text, and only then set layer and colour on the
 * resulting components. MakeButton adds a label, a collider and a selectable whose callbacks call
 * Highlight and Unhighlight. The setters change existing entities, and HandleDialogInput sends a
 * frame's actions to a context built by MakeContext.
 */
#include "Game/LevelEditor/EditorSceneKit.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIFonts.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPrompt.h"
#include "Game/UI/UIVirtualCursor.h"

#include <cctype>

namespace EditorKit
{
X::Entity MakeContext(X::Space& space, X::Entity parent, const std::string& name)
{
    const X::Entity context = UI::CreateGroup(space, parent, name, {0.0f, 0.0f});
    // The context is given its own entity, the same one that serves as the group for its children.
    space.AddComponent<CUIContext>(context, space, context);
    return context;
}

X::Entity MakeBackground(X::Space& space, X::Entity parent, const Package& package, float layer, glm::vec4 colour)
{
    const X::Entity background = space.CreateEntity();
    UI::AddNode(space, background, parent);
    UI::CreateSprite(space, background, "Background", package, "Background", {1.0f, 1.0f}, {0.0f, 0.0f}, true);
    space.GetComponent<CTransform>(background).SetLayer(layer);
    space.GetComponent<CUniformsForward>(background).colour = colour;
    return background;
}

X::Entity MakeText(X::Space& space, X::Entity parent, const std::string& name, const std::string& text,
                   glm::vec2 position, float fontSize, const std::string& font, glm::vec2 scale, float layer)
{
    // Creates its own entity, whereas MakeSprite and MakeButton fill in one that the caller has
    // already made.
    const X::Entity entity = space.CreateEntity();
    UI::AddNode(space, entity, parent);
    UI::CreateText(space, entity, text, name, scale, position, {0.0f, fontSize}, false, font);
    space.GetComponent<CTransform>(entity).SetLayer(layer);
    return entity;
}

X::Entity MakeSprite(X::Space& space, X::Entity entity, X::Entity parent, const std::string& name,
                     const Package& package, const std::string& texture, glm::vec2 size, glm::vec2 position,
                     float layer)
{
    UI::AddNode(space, entity, parent);
    UI::CreateSprite(space, entity, name, package, texture, size, position, false);
    space.GetComponent<CTransform>(entity).SetLayer(layer);
    return entity;
}

void MakeButton(X::Space& space, X::Entity entity, X::Entity parent, X::Entity context, const std::string& name,
                const Package& package, const std::string& texture, glm::vec2 position, const std::string& label,
                const ButtonLook& look, UI::Callback onAccept)
{
    MakeSprite(space, entity, parent, name, package, texture, look.size, position, look.layer);
    // Shows half of the texture's height. Highlight moves the offset to the other half, so a
    // button texture needs its two looks stacked vertically.
    space.GetComponent<CUniformsForward>(entity).uvScale.y = 0.5f;
    // An empty font name in the look selects the default font.
    const std::string font = look.font.empty() ? FontOperationalAmplifier().GetAssetName() : look.font;
    space.AddComponent<CTextBox>(entity, font, label, 1).fontSize = look.fontSize;
    // A look can start with the collider off, for buttons whose panel is still closed.
    space.AddComponent<CUICollider>(entity, space, entity, look.collider).SetEnabled(look.colliderEnabled);
    // The parent places the button in the node tree, while the context is the one its selectable
    // belongs to; the two may differ.
    CUISelectable& selectable = space.AddComponent<CUISelectable>(entity, space, entity, context);
    selectable.SetOnSelect(
        [](X::Space& s, X::Entity e)
        {
            // The sound belongs to the callback and not to Highlight, so calling Highlight
            // directly stays silent.
            UI::PlaySound(UI::kSoundFocusMoved);
            Highlight(s, e);
        });
    selectable.SetOnDeselect(&Unhighlight);
    selectable.SetOnAccept(std::move(onAccept));
}

void Highlight(X::Space& space, X::Entity entity)
{
    CUniformsForward& uniforms = space.GetComponent<CUniformsForward>(entity);
    // Alpha is carried over, so a button that is fading keeps its fade when the focus reaches it.
    uniforms.colour = {kFocusBlue.r, kFocusBlue.g, kFocusBlue.b, uniforms.colour.a};
    uniforms.uvOffset.y = 0.5f;
}

void Unhighlight(X::Space& space, X::Entity entity)
{
    CUniformsForward& uniforms = space.GetComponent<CUniformsForward>(entity);
    // Resets to white instead of restoring an earlier colour, so a button with its own tint loses
    // it after the first focus.
    uniforms.colour = {1.0f, 1.0f, 1.0f, uniforms.colour.a};
    uniforms.uvOffset.y = 0.0f;
}

void SetAlpha(X::Space& space, X::Entity entity, float alpha)
{
    // An entity without the component is passed over here and in the two setters below, whereas
    // Highlight and Unhighlight expect it to be present.
    if (CUniformsForward* uniforms = UI::FindComponent<CUniformsForward>(space, entity))
        uniforms->colour.a = alpha;
}

void SetUVOffsetY(X::Space& space, X::Entity entity, float y)
{
    if (CUniformsForward* uniforms = UI::FindComponent<CUniformsForward>(space, entity))
        uniforms->uvOffset.y = y;
}

void SetText(X::Space& space, X::Entity entity, const std::string& text)
{
    if (CTextBox* box = UI::FindComponent<CTextBox>(space, entity))
        box->SetText(text, kWhite);
}

std::shared_ptr<UIVirtualCursor> MakeDialogCursor(X::Space& space)
{
    std::shared_ptr<UIVirtualCursor> cursor = UIVirtualCursor::Create(space, {100.0f, 100.0f});
    cursor->SetDepth(0.96f);
    // Both sources are switched on, so a dialog can be used with the mouse or the stick.
    cursor->SetMouseEnabled(true);
    cursor->SetStickEnabled(true);
    return cursor;
}

std::shared_ptr<UIPrompt> MakeDialogPrompt(X::Space& space)
{
    return UIPrompt::Create(space, {1.0f, 1.0f}, {510.0f, 20.0f}, 0.91f);
}

void PopDialog()
{
    // Takes no scene to remove, so call it only while the dialog is the top one.
    SceneManager::PopScene(&Engine::Get()->sceneManager);
}

bool HandleDialogInput(X::Space& space, X::Entity context, const Input::MappedInput& input, bool horizontal)
{
    // Fetched anew for each use, so no reference is held across navigation or accept callbacks
    // that might change the space's components.
    const auto root = [&]() -> CUIContext& { return space.GetComponent<CUIContext>(context); };
    // Only the chosen axis is read: a horizontal dialog ignores up and down. Whether the focus
    // moved is discarded.
    if (input.HasAction(horizontal ? "ACTION_Left" : "ACTION_Up"))
        (void)(horizontal ? root().NavigateLeft() : root().NavigateUp());
    if (input.HasAction(horizontal ? "ACTION_Right" : "ACTION_Down"))
        (void)(horizontal ? root().NavigateRight() : root().NavigateDown());
    // Handled after the directions, so a move and an accept in the same frame act on the newly
    // focused button.
    if (input.HasAction("ACTION_Accept"))
        (void)root().Accept();
    // Back is only reported; the caller decides whether to close. It can be true in the same frame
    // as an accept, so a caller that pops on both must avoid doing so twice.
    return input.HasAction("ACTION_BACK");
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
} // namespace EditorKit
