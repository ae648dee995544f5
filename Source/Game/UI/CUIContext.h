#pragma once
// A focus context: it groups selectables, and contexts nest along the entity
// hierarchy (the parent of a context's entity is its parent context). One
// chain of contexts is active at a time, from a root through `activeChild`
// links to the active leaf, whose focused selectable receives navigation.
//
// Order of callbacks when the focus moves: the old selectable's OnDeselect,
// then its context's OnDeactivated when that context loses its focus (not when
// the focus only moves inside it), then the new selectable's OnSelect, with
// the new context's OnActivated just before it when that context had no focus.
// A context that only lies on a chain that loses the focus, without a focused
// selectable of its own, loses its `activeChild` silently.
//
// Like CUISelectable, every step works from the space and the entities and
// looks components up again after each callback (see UICallback.h).

#include "Game/UI/UICallback.h"

struct CUIContext
{
    CUIContext(X::Space& space, X::Entity entity);

    void SetOnActivated(UI::Callback callback) { OnActivated = std::move(callback); }
    void SetOnDeactivated(UI::Callback callback) { OnDeactivated = std::move(callback); }

    // Focuses the default selectable, or takes the focus without one.
    void Activate();
    // Clears the focus below and in this context.
    void Deactivate();
    // Clears the active leaf's focus and detaches it from its parent; the
    // caller activates the context it returns to. False when nothing was focused.
    bool ReturnToParent();

    // On the active leaf's focused selectable; false when it has none.
    bool NavigateUp();
    bool NavigateDown();
    bool NavigateLeft();
    bool NavigateRight();
    bool Accept();
    bool Back();

    X::Entity GetActiveLeaf() const;
    bool IsActiveLeaf() const { return GetActiveLeaf() == entity; }

    // Steps of the focus changes above, used by CUISelectable.
    void SetFocus(X::Entity selectable);
    void ClearFocus(X::Entity except);
    void ActivateInParents(X::Entity except);

    X::Space* space;
    X::Entity entity;
    X::Entity activeChild;
    X::Entity focused;
    X::Entity defaultSelectable;
    UI::Callback OnActivated;
    UI::Callback OnDeactivated;
};
