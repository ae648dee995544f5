/*
 * Moves the focus through a tree of contexts. A change runs in two halves: ActivateInParents
 * climbs towards the root, clears another branch that was active and links activeChild on the way
 * back, then ClearFocus empties the context itself before the new selectable goes in. Navigation
 * goes the other way, down the activeChild links to the leaf. Component pointers are fetched again
 * after callbacks, since a callback may remove or move components.
 */
#include "Game/UI/CUIContext.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Game/UI/CUISelectable.h"

namespace
{
using UI::FindComponent;

CUIContext* ContextOf(X::Space& space, X::Entity entity)
{
    return FindComponent<CUIContext>(space, entity);
}

// The context above this one: the parent entity of its hierarchy node, when
// that carries a context.
X::Entity ParentContext(X::Space& space, X::Entity context)
{
    const CHierarchy* node = FindComponent<CHierarchy>(space, context);
    if (!node)
        return X::NullEntity;
    const X::Entity parent = node->GetParent();
    return ContextOf(space, parent) ? parent : X::NullEntity;
}

// Works from the deepest context up, so the leaf's callbacks run before those of the contexts
// above. except names the context that is about to take the focus again and so gets no
// OnDeactivated.
void ClearFocus(X::Space& space, X::Entity context, X::Entity except)
{
    CUIContext* self = ContextOf(space, context);
    if (!self)
        return;
    if (!self->activeChild.IsNull())
    {
        ClearFocus(space, self->activeChild, except);
        if (!(self = ContextOf(space, context)))
            return;
        self->activeChild = X::NullEntity;
    }
    if (self->focused.IsNull())
        return;
    if (CUISelectable* selectable = FindComponent<CUISelectable>(space, self->focused))
    {
        // focused still names the selectable while its OnDeselect runs; it is reset only
        // afterwards.
        selectable->RunOnDeselect();
        if (!(self = ContextOf(space, context)))
            return;
    }
    self->focused = X::NullEntity;
    if (context != except)
        UI::RunCallback(self->OnDeactivated, space, context);
}

// The parent's link decides how far this climbs: with no active child there, go on up; with this
// context already linked, stop; with another child, clear that branch from the parent down.
void ActivateInParents(X::Space& space, X::Entity context, X::Entity except)
{
    const X::Entity parent = ParentContext(space, context);
    if (parent.IsNull())
    {
        ClearFocus(space, context, except);
        return;
    }
    const X::Entity sibling = ContextOf(space, parent)->activeChild;
    if (sibling.IsNull())
        ActivateInParents(space, parent, except);
    else if (sibling == context)
        return;
    else
        ClearFocus(space, parent, except);
    // Looked up anew, as the clearing above may have run callbacks.
    if (CUIContext* parentContext = ContextOf(space, parent))
        parentContext->activeChild = context;
}

void SetFocus(X::Space& space, X::Entity context, X::Entity selectable)
{
    // Read before the clearing resets it. Moving from one entry to another in the same context
    // thus runs neither OnActivated nor, through except, OnDeactivated.
    const bool hadNoFocus = ContextOf(space, context)->focused.IsNull();
    ActivateInParents(space, context, context);
    ClearFocus(space, context, context);
    CUIContext* self = ContextOf(space, context);
    if (!self)
        return;
    self->focused = selectable;
    if (hadNoFocus)
        UI::RunCallback(self->OnActivated, space, context);
}

// Clears a context's focus and unhooks it from its parent context.
void DetachFocus(X::Space& space, X::Entity context)
{
    ClearFocus(space, context, X::NullEntity);
    const X::Entity parent = ParentContext(space, context);
    if (!parent.IsNull())
        ContextOf(space, parent)->activeChild = X::NullEntity;
}

X::Entity ActiveLeaf(X::Space& space, X::Entity context)
{
    X::Entity leaf = context;
    for (const CUIContext* at = ContextOf(space, leaf); at && !at->activeChild.IsNull(); at = ContextOf(space, leaf))
        leaf = at->activeChild;
    return leaf;
}

// Runs the step on the active leaf's focused selectable; false when it has none.
bool OnFocused(X::Space& space, X::Entity context, bool (CUISelectable::*step)())
{
    const CUIContext* leaf = ContextOf(space, ActiveLeaf(space, context));
    CUISelectable* focused = leaf ? FindComponent<CUISelectable>(space, leaf->focused) : nullptr;
    return focused && (focused->*step)();
}
} // namespace

CUIContext::CUIContext(X::Space& ownSpace, X::Entity ownEntity) : space(&ownSpace), entity(ownEntity) {}

void CUIContext::Activate()
{
    if (!focused.IsNull())
        return;
    if (CUISelectable* selectable = FindComponent<CUISelectable>(*space, defaultSelectable))
    {
        // Select runs callbacks that may destroy this component, so nothing of it is touched
        // afterwards.
        selectable->Select();
        return;
    }
    X::Space& where = *space;
    const X::Entity self = entity;
    ::ActivateInParents(where, self, self);
    ::ClearFocus(where, self, self);
    // focused stays null on this path, so another Activate runs OnActivated again.
    if (CUIContext* context = ContextOf(where, self))
        UI::RunCallback(context->OnActivated, where, self);
}

void CUIContext::Deactivate()
{
    if (!focused.IsNull())
        DetachFocus(*space, entity);
}

bool CUIContext::ReturnToParent()
{
    X::Space& where = *space;
    const X::Entity leaf = ActiveLeaf(where, entity);
    if (ContextOf(where, leaf)->focused.IsNull())
        return false;
    // Unhooks the leaf, not this context: with a root, a list and a popup active in a chain, the
    // list becomes the leaf.
    DetachFocus(where, leaf);
    return true;
}

// May be called on any context of the active chain, since OnFocused starts by walking down to the
// leaf.
bool CUIContext::NavigateUp()
{
    return OnFocused(*space, entity, &CUISelectable::MoveUp);
}

bool CUIContext::NavigateDown()
{
    return OnFocused(*space, entity, &CUISelectable::MoveDown);
}

bool CUIContext::NavigateLeft()
{
    return OnFocused(*space, entity, &CUISelectable::MoveLeft);
}

bool CUIContext::NavigateRight()
{
    return OnFocused(*space, entity, &CUISelectable::MoveRight);
}

bool CUIContext::Accept()
{
    return OnFocused(*space, entity, &CUISelectable::RunOnAccept);
}

bool CUIContext::Back()
{
    return OnFocused(*space, entity, &CUISelectable::RunOnBack);
}

X::Entity CUIContext::GetActiveLeaf() const
{
    return ActiveLeaf(*space, entity);
}

// The leading :: picks the helper above, which the member of the same name would otherwise hide.
void CUIContext::SetFocus(X::Entity selectable)
{
    ::SetFocus(*space, entity, selectable);
}

void CUIContext::ClearFocus(X::Entity except)
{
    ::ClearFocus(*space, entity, except);
}

void CUIContext::ActivateInParents(X::Entity except)
{
    ::ActivateInParents(*space, entity, except);
}
