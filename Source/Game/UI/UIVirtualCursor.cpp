/*
 * Turns mouse and stick input into one pointer position, then into focus, clicks and a fade.
 * Update clears the frame's flags, gathers motion from the enabled sources and calls Settle to act
 * on the result. Motion from either source goes through MoveTo, which keeps the pointer in bounds
 * and marks the frame as moved. Both sources start disabled, so a scene has to switch on the ones
 * it wants.
 */
#include "Game/UI/UIVirtualCursor.h"

#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Input/InputManager.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUICollider.h"
#include "Game/UI/CUISelectable.h"
#include "Game/UI/UIHelpers.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <glm/common.hpp>

std::shared_ptr<UIVirtualCursor> UIVirtualCursor::Create(X::Space& space, glm::vec2 position, X::Entity parent,
                                                         std::unique_ptr<MouseSource> mouse)
{
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    return std::shared_ptr<UIVirtualCursor>(new UIVirtualCursor(space, position, parent, std::move(mouse)));
}

UIVirtualCursor::UIVirtualCursor(X::Space& owner, glm::vec2 position, X::Entity parent,
                                 std::unique_ptr<MouseSource> source)
    : space(&owner), mouse(source ? std::move(source) : MakeDefaultMouseSource())
{
    root = space->CreateEntity();
    if (parent.IsNull())
        space->AddComponent<CHierarchy>(root, *space, root);
    else
        space->AddComponent<CHierarchy>(root, *space, root, parent);
    space->AddComponent<CTransform>(root, position);
    space->AddComponent<CName>(root, "Cursor Root");

    sprite = space->CreateEntity();
    space->AddComponent<CHierarchy>(sprite, *space, sprite, root);
    if (TextureWrapper::HasDefaultDevice())
    {
        UI::CreateSprite(*space, sprite, "Cursor", UI::GetPackage(kPackage), kTexture, kSpriteSize, {0.0f, 0.0f},
                         false);
        space->GetComponent<CRender>(sprite).translucent = true;
        ShowAlpha();
    }
    else
    {
        space->AddComponent<CTransform>(sprite, glm::vec2{0.0f, 0.0f}, kSpriteSize);
        space->AddComponent<CName>(sprite, "Cursor");
    }
}

void UIVirtualCursor::Update(float dt)
{
    moved = false;
    clicked = false;
    // The mouse sets an absolute position while sticks add to the current one, so the mouse goes
    // first; in the other order it would wipe out the sticks' motion.
    if (mouseEnabled)
        UpdateMouse();
    if (Input::InputManager* manager = Input::InputManager::Get())
        manager->ForEachDevice([this, dt](int32_t id, Input::InputMapper& mapper)
                               { UpdateDevice(dt, id, mapper.GetMappedInput()); });
    Settle(dt);
}

void UIVirtualCursor::UpdateDevice(float dt, int32_t, const Input::MappedInput& input)
{
    if (!stickEnabled)
        return;
    const std::optional<float> x = input.GetRange("RANGE_MoveX");
    const std::optional<float> y = input.GetRange("RANGE_MoveY");
    // A range that the device does not report counts as 0. A stick pushed fully up gives -1,
    // turned into +1, which at a dt of 0.01 moves the cursor 4 units up.
    const glm::vec2 deflection{x.value_or(0.0f), -y.value_or(0.0f)};
    // Leaving before MoveTo keeps a resting stick from marking the frame as moved, which would
    // restart the hold and stop the cursor from fading.
    if (deflection == glm::vec2{0.0f, 0.0f})
        return;
    MoveTo(space->GetComponent<CTransform>(root).GetPosition() + deflection * kSpeed * dt);
}

void UIVirtualCursor::UpdateMouse()
{
    const glm::ivec2 motion = mouse->RelativeMotion();
    int32_t x = 0;
    int32_t y = 0;
    const uint32_t buttons = mouse->State(x, y);
    // A click is the change from released to pressed. The buttons are remembered before the early
    // returns below, so a held button is not counted again when the mouse is still or outside the
    // window.
    clicked = (buttons & SDL_BUTTON_LMASK) != 0 && (previousButtons & SDL_BUTTON_LMASK) == 0;
    previousButtons = buttons;
    // Without motion the pointer's position is ignored; otherwise a resting mouse would pull the
    // cursor back from wherever a stick had steered it.
    if (motion == glm::ivec2{0, 0})
        return;
    // A minimised window has no size; nothing lies under the pointer.
    const glm::ivec2 size = mouse->WindowSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // Window pixels run downwards, so v is turned round. In a 1280 by 720 window the pixel (320,
    // 180) gives u = 0.25 and v = 0.75, which lands at (160, 270).
    const float u = static_cast<float>(x) / static_cast<float>(size.x);
    const float v = 1.0f - static_cast<float>(y) / static_cast<float>(size.y);
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)
        return;
    MoveTo(glm::vec2{u, v} * kBounds);
}

void UIVirtualCursor::MoveTo(glm::vec2 position)
{
    // The frame counts as moved even when the clamp holds the cursor at an edge, so pushing
    // against the border keeps it shown.
    space->GetComponent<CTransform>(root).SetPosition(glm::clamp(position, glm::vec2{0.0f, 0.0f}, kBounds));
    moved = true;
}

void UIVirtualCursor::Settle(float dt)
{
    // In the first update skip also holds back the timers, so that move does not make the cursor
    // appear; a click still goes through.
    if (moved && !skip)
    {
        if (CUISelectable* selectable = UI::FindComponent<CUISelectable>(*space, GetHovered()))
            selectable->Select();
        holdTimer = holdTime;
        fadeTimer = fadeTime;
    }
    if (clicked)
    {
        // A click can come without motion, so the hit test is run again here. When both happen in
        // one frame, the focus moves before the accept runs.
        CUISelectable* selectable = UI::FindComponent<CUISelectable>(*space, GetHovered());
        if (selectable && selectable->IsEnabled())
            selectable->RunOnAccept();
    }
    // The fade timer waits until the hold has run out, and the frame that restarts the hold
    // already takes its dt off it.
    if (holdTimer > 0.0f)
        holdTimer -= dt;
    else if (fadeTimer > 0.0f)
        fadeTimer -= dt;
    ShowAlpha();
    skip = false;
}

void UIVirtualCursor::ShowAlpha()
{
    if (CUniformsForward* uniforms = UI::FindComponent<CUniformsForward>(*space, sprite))
        uniforms->colour = glm::vec4(1.0f, 1.0f, 1.0f, GetAlpha());
}

float UIVirtualCursor::GetAlpha() const
{
    // During the hold the fade timer is still full, so the ratio is 1; with fadeTime 1 and 0.5
    // left, half the opacity is drawn. The timer starts at 0, which hides a new cursor, and the
    // clamp absorbs an overshoot below 0. A fadeTime of 0 avoids the division and leaves the
    // cursor shown.
    const float shown = fadeTime > 0.0f ? std::clamp(fadeTimer / fadeTime, 0.0f, 1.0f) : 1.0f;
    return shown * opacity;
}

X::Entity UIVirtualCursor::GetHovered()
{
    hovered = FindHovered(*space, GetPosition(), kProbeHalfSize);
    return hovered;
}

glm::vec2 UIVirtualCursor::GetPosition() const
{
    return TransformHandle::MakeInWorld(*space, root).GetWorldPosition();
}

void UIVirtualCursor::SetDepth(float layer)
{
    space->GetComponent<CTransform>(sprite).SetLayer(layer);
}

X::Entity UIVirtualCursor::FindHovered(X::Space& space, glm::vec2 centre, glm::vec2 halfSize)
{
    X::Entity found = X::NullEntity;
    X::Internal::Query<CUISelectable, CUICollider>::ForEach(
        space,
        [&](X::Entity entity, CUISelectable&, CUICollider& collider)
        {
            // The probe is a box around the centre: (100, 50) with a half size of 10 tests 90 to
            // 110 by 40 to 60. The query runs to its end, so a later match replaces an earlier
            // one.
            if (collider.IsEnabled() && collider.Overlaps(centre - halfSize, centre + halfSize))
                found = entity;
        });
    return found;
}
