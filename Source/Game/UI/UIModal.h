#pragma once
// A pop-up window with a title, a message and a row of up to a fixed number of
// buttons, popping in with a bounce.
//
// The modal owns a focus context under the caller's context: Open moves the
// focus into it, and the modal shows itself when its context gains the focus
// and hides itself when the context loses it. The context's callbacks hold
// the modal weakly, because the entities stay in the space after the last
// owner lets the modal go: a released modal is never called into.
//
// The "Button" texture holds the normal state in its top half and the
// highlighted state in its bottom half; a focused button shows the second.

#include "Engine/Source/ECS/Entity.h"
#include "Game/UI/UICallback.h"
#include "Game/UI/UISelectableGroup.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

namespace X
{
class Space;
}

class UIModal : public std::enable_shared_from_this<UIModal>
{
  public:
    struct ButtonSpec
    {
        std::string label;
        UI::Callback callback; // run when the button is accepted
    };

    static constexpr const char* kPackage = "UI:Textures:UIModal";
    static constexpr float kPopInLength = 0.3f;

    // The scenes hide a new modal at once with SetVisible(false).
    static std::shared_ptr<UIModal> Create(X::Space& space, X::Entity parentContext, X::Entity parent, int buttonCount,
                                           float layer);

    UIModal(const UIModal&) = delete;
    UIModal& operator=(const UIModal&) = delete;

    void SetTitle(const std::string& text);
    void SetMessage(const std::string& text);
    void SetPosition(glm::vec2 position);
    // Spreads the first specs' buttons evenly over the window and disables the
    // rest. More specs than buttons are refused with a message on the standard
    // output, leaving the buttons as they were; false then.
    bool SetButtons(const std::vector<ButtonSpec>& specs);
    // Starts the pop-in and focuses the first button; with that button
    // disabled nothing takes the focus and the modal stays hidden.
    void Open();
    // Gives up the focus: hides the modal and leaves the parent context
    // without an active child; the scene then re-activates its own context.
    void ReleaseFocus();
    void SetVisible(bool visible);
    // The pop-in; the scene calls it every frame.
    void Update(float dt);

    // x of button i of n, local to the buttons' row, on a window that wide.
    static float ButtonX(int index, int count, float windowWidth);
    // Bounce ease-out of c in [0, 1].
    static double BounceEaseOut(double c);
    // The root's scale at pop-in progress c: half size at 0, full size at 1.
    static float PopInScale(float c);

    X::Entity GetContext() const { return context; }
    X::Entity GetRoot() const { return root; }
    X::Entity GetWindow() const { return window; }
    X::Entity GetTitle() const { return title; }
    X::Entity GetMessage() const { return message; }
    const UISelectableGroup& GetButtons() const { return buttons; }
    int GetButtonCount() const { return buttonCount; }
    int GetButtonsInUse() const { return buttonsInUse; }

    float timer = 0.0f;
    float length = kPopInLength;

  private:
    UIModal(X::Space& space, X::Entity parentContext, int buttonCount, float layer);
    void Build(X::Entity parent);
    void BuildButton(X::Entity button, int index);
    void ApplyButtonSpec(X::Entity button, int index, const std::vector<ButtonSpec>& specs);
    void SetButtonVisible(X::Entity button, int index, bool visible);
    static void OnButtonSelected(X::Space& space, X::Entity button);
    static void OnButtonDeselected(X::Space& space, X::Entity button);

    X::Space* space;
    X::Entity parentContext;
    X::Entity context;
    X::Entity root;
    X::Entity window;
    X::Entity title;
    X::Entity message;
    X::Entity buttonsRoot;
    UISelectableGroup buttons;
    int buttonCount;
    int buttonsInUse = 0;
    float layer;
    glm::vec2 windowSize{400.0f, 200.0f};
    float buttonWidth = 110.0f;
};
