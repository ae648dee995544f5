/*
 * Moves the focus along links between entries. Move walks from neighbour to neighbour to the first
 * enabled one and calls its Select, which lets the owning CUIContext release the old focus before
 * OnSelect runs; if the walk finds none, the edge callback runs instead. Select copies space and
 * entity first, since callbacks may destroy the component.
 */
#include "Game/UI/CUISelectable.h"

#include "Game/UI/CUIContext.h"

#include <algorithm>
#include <vector>

using UI::FindComponent;

CUISelectable::CUISelectable(X::Space& ownSpace, X::Entity ownEntity, X::Entity owningContext, bool makeDefault)
    : space(&ownSpace), entity(ownEntity), context(owningContext)
{
    if (makeDefault)
        SetAsDefault();
}

void CUISelectable::SetAsDefault()
{
    // Needs the context component to exist already, else nothing is set; the last call wins.
    if (CUIContext* owner = FindComponent<CUIContext>(*space, context))
        owner->defaultSelectable = entity;
}

bool CUISelectable::Select()
{
    if (!enabled)
        return false;
    X::Space& where = *space;
    const X::Entity self = entity;
    CUIContext* owner = FindComponent<CUIContext>(where, context);
    // An entry that already has the focus returns false, and its OnSelect does not run again.
    if (!owner || owner->focused == self)
        return false;
    owner->SetFocus(self);
    if (const CUISelectable* selectable = FindComponent<CUISelectable>(where, self))
        UI::RunCallback(selectable->OnSelect, where, self);
    return true;
}

namespace
{
// Fields come in the order up, down, right, left.
template <typename T>
const T& Pick(CUISelectable::Direction direction, const T& up, const T& down, const T& right, const T& left)
{
    switch (direction)
    {
    case CUISelectable::Direction::Up:
        return up;
    case CUISelectable::Direction::Down:
        return down;
    case CUISelectable::Direction::Right:
        return right;
    case CUISelectable::Direction::Left:
        break;
    }
    return left;
}
} // namespace

X::Entity CUISelectable::Neighbour(Direction direction) const
{
    return Pick(direction, up, down, right, left);
}

const UI::Callback& CUISelectable::Edge(Direction direction) const
{
    return Pick(direction, OnEdgeUp, OnEdgeDown, OnEdgeRight, OnEdgeLeft);
}

bool CUISelectable::Move(Direction direction)
{
    X::Space& where = *space;
    const X::Entity self = entity;
    // Walks are a few steps long; a list is cheaper than a set here.
    std::vector<X::Entity> visited;
    for (X::Entity next = Neighbour(direction); !next.IsNull();)
    {
        // Ends rings of disabled entries, which would loop forever: with B down to C and C down to
        // B, both disabled, meeting B again stops the walk.
        if (std::find(visited.begin(), visited.end(), next) != visited.end())
            break;
        visited.push_back(next);
        CUISelectable* neighbour = FindComponent<CUISelectable>(where, next);
        if (!neighbour)
            break;
        // If the walk leads round to the entry that has the focus, Select returns false and no
        // edge callback runs.
        if (neighbour->enabled)
            return neighbour->Select();
        next = neighbour->Neighbour(direction);
    }
    const CUISelectable* selectable = FindComponent<CUISelectable>(where, self);
    return selectable && UI::RunCallback(selectable->Edge(direction), where, self);
}

bool CUISelectable::RunOnAccept()
{
    return UI::RunCallback(OnAccept, *space, entity);
}

bool CUISelectable::RunOnBack()
{
    return UI::RunCallback(OnBack, *space, entity);
}

void CUISelectable::RunOnDeselect()
{
    UI::RunCallback(OnDeselect, *space, entity);
}
