#pragma once
// An on-screen pointer for menus, steered by controller sticks (the ranges
// "RANGE_MoveX" and "RANGE_MoveY" of every device) and by the mouse. When it
// moves it gives the focus to the selectable under it (an entity with both a
// CUISelectable and a CUICollider); a new left-button press accepts the
// enabled selectable under it. After each move it is shown at `opacity` for
// `holdTime` seconds, then fades out over `fadeTime`.
//
// One Update per frame: the mouse is read once, every device's stick adds its
// motion, and then the focus, the click and the timers are settled once, so
// the number of connected devices does not change how fast the cursor fades.
// The first update after creation moves the cursor but changes no focus.
//
// Ranges follow SDL's axes: y is negative when a stick is pushed up, while
// the UI space has y upwards, so the stick's y is turned round here.
//
// The two entities ("Cursor Root" and its child "Cursor") belong to the space
// and live until it goes. The child is the arrow sprite, drawn translucent;
// each update writes the drawn alpha into its colour. Without the renderer's
// device (a space built for logic alone) the child has no sprite parts and
// the cursor works the same undrawn.

#include "Engine/Source/ECS/Entity.h"
#include "Game/UI/MouseSource.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>

namespace X
{
class Space;
}
namespace Input
{
class MappedInput;
}

class UIVirtualCursor
{
  public:
    static constexpr float kSpeed = 400.0f; // UI units per second at full deflection
    static constexpr glm::vec2 kBounds{640.0f, 360.0f};
    static constexpr glm::vec2 kProbeHalfSize{10.0f, 10.0f};
    static constexpr glm::vec2 kSpriteSize{30.0f, 30.0f};
    static constexpr const char* kPackage = "UI:Textures:VirtualCursor";
    static constexpr const char* kTexture = "Cursor";

    // Without a mouse source the cursor reads the default one (SDL unless a
    // test has set another, MouseSource.h).
    static std::shared_ptr<UIVirtualCursor> Create(X::Space& space, glm::vec2 position,
                                                   X::Entity parent = X::NullEntity,
                                                   std::unique_ptr<MouseSource> mouse = nullptr);

    // One frame, with the devices of the global input manager.
    void Update(float dt);
    // The stick motion of one device's input; Update runs it for each device.
    void UpdateDevice(float dt, int32_t deviceId, const Input::MappedInput& input);
    // Reads the mouse: a new left press is a click; motion inside the window
    // puts the cursor under the pointer.
    void UpdateMouse();

    // The entity under the cursor or the empty entity; kept as hovered.
    X::Entity GetHovered();
    glm::vec2 GetPosition() const;
    // True during the hold after a move.
    bool IsActive() const { return holdTimer > 0.0f; }
    // The drawn alpha: opacity during the hold, falling to 0 over the fade.
    float GetAlpha() const;

    void SetOpacity(float value) { opacity = value; }
    // The sprite's layer.
    void SetDepth(float layer);
    void SetStickEnabled(bool value) { stickEnabled = value; }
    void SetMouseEnabled(bool value) { mouseEnabled = value; }

    X::Entity GetRoot() const { return root; }
    X::Entity GetSprite() const { return sprite; }

    // The last entity, in the store's order, with an enabled collider that
    // overlaps the probe box and a selectable; the empty entity when none.
    static X::Entity FindHovered(X::Space& space, glm::vec2 centre, glm::vec2 halfSize);

    float holdTime = 3.0f;
    float fadeTime = 1.0f;

  private:
    UIVirtualCursor(X::Space& space, glm::vec2 position, X::Entity parent, std::unique_ptr<MouseSource> mouse);

    // Focus, click and timers, once the frame's motion is known.
    void Settle(float dt);
    void MoveTo(glm::vec2 position);
    // The drawn alpha into the sprite's colour, when it has one.
    void ShowAlpha();

    X::Space* space;
    X::Entity root;
    X::Entity sprite;
    X::Entity hovered;
    bool moved = false;
    bool clicked = false;
    float holdTimer = 0.0f;
    float fadeTimer = 0.0f;
    uint32_t previousButtons = 0;
    bool skip = true;
    float opacity = 1.0f;
    bool mouseEnabled = false;
    bool stickEnabled = false;
    std::unique_ptr<MouseSource> mouse;
};
