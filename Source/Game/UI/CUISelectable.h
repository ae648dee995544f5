#pragma once
// An entity that can hold the focus of a UI context: a button, a slot, a tile.
// It belongs to the context named by `context` and links to its neighbours in
// four directions; the focus moves along those links (see CUIContext.h for the
// contexts and the order callbacks run in).
//
// A move walks the neighbours in one direction past disabled ones. Each
// selectable is visited at most once per move, so a ring whose members are all
// disabled ends the walk like the end of a chain: the edge callback runs.
//
// Every operation works from the space and the entity, not from this object:
// callbacks may relocate the component (see UICallback.h).

#include "Game/UI/UICallback.h"

namespace X
{
class Space;
}

struct CUISelectable
{
    enum class Direction
    {
        Up,
        Down,
        Right,
        Left,
    };

    // With makeDefault the context's default selectable becomes this entity.
    CUISelectable(X::Space& space, X::Entity entity, X::Entity context, bool makeDefault = false);

    void SetOnSelect(UI::Callback callback) { OnSelect = std::move(callback); }
    void SetOnDeselect(UI::Callback callback) { OnDeselect = std::move(callback); }
    void SetOnAccept(UI::Callback callback) { OnAccept = std::move(callback); }
    void SetOnEdgeUp(UI::Callback callback) { OnEdgeUp = std::move(callback); }
    void SetOnEdgeDown(UI::Callback callback) { OnEdgeDown = std::move(callback); }
    void SetOnEdgeRight(UI::Callback callback) { OnEdgeRight = std::move(callback); }
    void SetOnEdgeLeft(UI::Callback callback) { OnEdgeLeft = std::move(callback); }
    void SetOnBack(UI::Callback callback) { OnBack = std::move(callback); }

    void SetUp(X::Entity neighbour) { up = neighbour; }
    void SetDown(X::Entity neighbour) { down = neighbour; }
    void SetRight(X::Entity neighbour) { right = neighbour; }
    void SetLeft(X::Entity neighbour) { left = neighbour; }

    void SetEnabled(bool value) { enabled = value; }
    bool IsEnabled() const { return enabled; }
    void SetAsDefault();

    // Gives this selectable its context's focus and runs OnSelect. False when
    // disabled or already focused.
    bool Select();
    // True when a neighbour took the focus or the edge callback ran.
    bool MoveUp() { return Move(Direction::Up); }
    bool MoveDown() { return Move(Direction::Down); }
    bool MoveRight() { return Move(Direction::Right); }
    bool MoveLeft() { return Move(Direction::Left); }
    bool Move(Direction direction);

    // False when the callback is empty. Neither looks at the enabled flag.
    bool RunOnAccept();
    bool RunOnBack();
    void RunOnDeselect();

    X::Entity Neighbour(Direction direction) const;
    const UI::Callback& Edge(Direction direction) const;

    bool enabled = true;
    X::Space* space;
    X::Entity entity;
    X::Entity context;
    X::Entity up;
    X::Entity down;
    X::Entity right;
    X::Entity left;
    UI::Callback OnSelect;
    UI::Callback OnDeselect;
    UI::Callback OnAccept;
    UI::Callback OnEdgeUp;
    UI::Callback OnEdgeDown;
    UI::Callback OnEdgeRight;
    UI::Callback OnEdgeLeft;
    UI::Callback OnBack;
};
