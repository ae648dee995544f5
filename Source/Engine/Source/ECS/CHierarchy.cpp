/*
 * Maintains a tree of entities in which each node stores its parent, its children, its position in
 * the parent's child list and its depth. Links are entities rather than node addresses, so nodes
 * are looked up in the space whenever they are followed. SetParent, AttachTo and Detach rewrite
 * the entity's transform for the new parent before they change the links, then bring the depths of
 * the subtree up to date. Destroying a node destroys its descendants. The matrix functions at the
 * end climb the parent links, and the relative one relies on the stored depths being right.
 */
#include "Engine/Source/ECS/CHierarchy.h"

#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/Transform.h"
#include "Engine/Source/ECS/TransformHandle.h"

#include <cassert>
#include <utility>

CHierarchy::CHierarchy(X::Space& space, X::Entity entity) : m_space(&space), m_entity(entity) {}

CHierarchy::CHierarchy(X::Space& space, X::Entity entity, X::Entity parent) : CHierarchy(space, entity)
{
    // An unusable parent is not an error here: the node simply stays a root.
    if (parent.IsNull() || parent == entity || !space.HasComponent<CHierarchy>(parent))
        return;
    m_parent = parent;
    ReexpressTransform(parent);
    CHierarchy& parentNode = NodeOf(parent);
    // The size before the append is the position this child is about to take.
    m_indexInParent = parentNode.m_children.size();
    m_depth = static_cast<uint8_t>(parentNode.m_depth + 1);
    parentNode.m_children.push_back(m_entity);
}

// Parent and children refer to this node by entity, so their links stay right when it changes
// address. Emptying the source keeps its destructor from unlinking the entity or destroying the
// children that now belong here.
CHierarchy::CHierarchy(CHierarchy&& other) noexcept
    : m_space(other.m_space), m_parent(std::exchange(other.m_parent, X::NullEntity)),
      m_entity(std::exchange(other.m_entity, X::NullEntity)), m_children(std::move(other.m_children)),
      m_indexInParent(std::exchange(other.m_indexInParent, kNoIndex)), m_depth(std::exchange(other.m_depth, 0))
{
    other.m_children.clear();
}

CHierarchy::~CHierarchy()
{
    if (CHierarchy* parent = GetParentNode())
        parent->RemoveChild(*this);
    while (!m_children.empty())
    {
        // Working from the back means no sibling has to be moved into a gap.
        const X::Entity child = m_children.back();
        if (!m_space->IsValid(child))
        {
            m_children.pop_back();
            continue;
        }
        // The child is unlinked first, so its own destructor finds no parent and does not reach
        // back into this half-destroyed node.
        RemoveChild(NodeOf(child));
        m_space->DestroyEntity(child);
    }
}

CHierarchy& CHierarchy::NodeOf(X::Entity entity) const
{
    return m_space->GetComponent<CHierarchy>(entity);
}

CHierarchy* CHierarchy::GetParentNode() const
{
    if (!m_space->HasComponent<CHierarchy>(m_parent))
        return nullptr;
    return &NodeOf(m_parent);
}

X::Entity CHierarchy::GetChild(uint64_t position) const
{
    return position < m_children.size() ? m_children[position] : X::NullEntity;
}

CHierarchy* CHierarchy::GetChildNode(uint64_t position) const
{
    return position < m_children.size() ? &NodeOf(m_children[position]) : nullptr;
}

X::Entity CHierarchy::FindChildByName(std::string_view name) const
{
    // Direct children only. Among equal names the first in the list wins, and removals can reorder
    // that list.
    for (X::Entity child : m_children)
    {
        if (m_space->HasComponent<CName>(child) && m_space->GetComponent<CName>(child).name == name)
            return child;
    }
    return X::NullEntity;
}

CHierarchy* CHierarchy::FindChildNodeByName(std::string_view name) const
{
    const X::Entity child = FindChildByName(name);
    return m_space->HasComponent<CHierarchy>(child) ? &NodeOf(child) : nullptr;
}

// Only the child that moves into `position` is looked up; the removed child is
// reset by the caller, which holds its node (during a removal of its own
// CHierarchy the store no longer lists it).
void CHierarchy::RemoveChildAt(uint64_t position)
{
    assert(position < m_children.size());
    const uint64_t last = m_children.size() - 1;
    if (position != last)
    {
        // Removing position 1 from A, B, C, D gives A, D, C, and D's stored index changes from 3
        // to 1.
        m_children[position] = m_children[last];
        NodeOf(m_children[position]).m_indexInParent = position;
    }
    m_children.pop_back();
}

void CHierarchy::RemoveChild(CHierarchy& child)
{
    // Read before ResetLink overwrites it with kNoIndex.
    const uint64_t position = child.m_indexInParent;
    child.ResetLink();
    child.UpdateChildDepths();
    RemoveChildAt(position);
}

void CHierarchy::ResetLink()
{
    m_parent = X::NullEntity;
    m_indexInParent = kNoIndex;
    m_depth = 0;
}

void CHierarchy::UpdateChildDepths()
{
    for (X::Entity child : m_children)
    {
        CHierarchy& node = NodeOf(child);
        node.m_depth = static_cast<uint8_t>(m_depth + 1);
        node.UpdateChildDepths();
    }
}

bool CHierarchy::SetParent(X::Entity parent)
{
    // Covers a null parent on a node that already has none. False is returned for a parent without
    // a CHierarchy or one that would close a cycle, and nothing has changed then.
    if (parent == m_parent)
        return true;
    if (parent.IsNull())
    {
        Detach(true);
        return true;
    }
    if (!m_space->HasComponent<CHierarchy>(parent))
        return false;
    return AttachTo(NodeOf(parent));
}

bool CHierarchy::AttachTo(CHierarchy& parent)
{
    if (parent.m_entity == m_parent)
        return true;
    // Under itself or a descendant, every parent walk would never end.
    for (const CHierarchy* node = &parent; node != nullptr; node = node->GetParentNode())
    {
        if (node->m_entity == m_entity)
            return false;
    }

    // Done while the old link is still in place, because a climb through GetParentNode would
    // afterwards start from the new parent.
    ReexpressTransform(parent.m_entity);
    if (CHierarchy* oldParent = GetParentNode())
    {
        oldParent->RemoveChildAt(m_indexInParent);
        ResetLink();
        UpdateChildDepths();
    }
    m_parent = parent.m_entity;
    m_indexInParent = parent.m_children.size();
    m_depth = static_cast<uint8_t>(parent.m_depth + 1);
    parent.m_children.push_back(m_entity);
    // Repeats the depth pass, since the one after leaving the old parent counted from a temporary
    // depth of 0.
    UpdateChildDepths();
    return true;
}

void CHierarchy::Detach(bool notify)
{
    CHierarchy* parent = GetParentNode();
    if (parent == nullptr)
        return;
    // With notify false the transform keeps its numbers, which are then read without the former
    // parent's matrix.
    if (notify)
        ReexpressTransform(X::NullEntity);
    parent->RemoveChildAt(m_indexInParent);
    ResetLink();
    UpdateChildDepths();
}

void CHierarchy::ReexpressTransform(X::Entity newParent)
{
    if (!m_space->HasComponent<CTransform>(m_entity))
        return;
    const TransformHandle handle = m_space->IsValid(newParent)
                                       ? TransformHandle::MakeRelativeTo(*m_space, m_entity, newParent)
                                       : TransformHandle::Make(*m_space, m_entity);
    m_space->GetComponent<CTransform>(m_entity).SetFromWorld(handle);
}

glm::mat3 ComputeWorldMatrix(const CHierarchy& node)
{
    glm::mat3 result(1.0f);
    X::Space& space = *node.GetSpace();
    for (const CHierarchy* current = &node; current != nullptr; current = current->GetParentNode())
    {
        // Each ancestor multiplies from the left, so C under B under A gives A x B x C. An entity
        // without a transform counts as identity.
        if (space.HasComponent<CTransform>(current->GetEntity()))
            result = space.GetComponent<CTransform>(current->GetEntity()).GetMatrix() * result;
    }
    return result;
}

namespace
{
int DepthOf(const CHierarchy* node)
{
    // A missing node ranks one level above a root, whose depth is 0, so a climb can pass the root
    // and end at null.
    return node == nullptr ? -1 : node->GetDepth();
}

// local(node) x m, when the node's entity has a transform.
glm::mat3 PrependLocal(const CHierarchy& node, const glm::mat3& m)
{
    X::Space& space = *node.GetSpace();
    if (!space.HasComponent<CTransform>(node.GetEntity()))
        return m;
    return space.GetComponent<CTransform>(node.GetEntity()).GetMatrix() * m;
}
} // namespace

void ComputeRelativeMatrix(TransformHandle& handle, const CHierarchy& entityNode, const CHierarchy& referenceNode)
{
    // Starting at the parent leaves the entity's own local matrix out of the result.
    const CHierarchy* p = entityNode.GetParentNode();
    const CHierarchy* f = &referenceNode;
    glm::mat3 r(1.0f); // reference side, up to the common ancestor
    glm::mat3 s(1.0f); // entity side, from its parent up to the common ancestor
    // Level the two sides first, so that the last loop can climb in step and meet at the shared
    // ancestor, or at null when the trees differ.
    while (f != nullptr && DepthOf(f) > DepthOf(p))
    {
        r = PrependLocal(*f, r);
        f = f->GetParentNode();
    }
    while (p != nullptr && DepthOf(p) > DepthOf(f))
    {
        s = PrependLocal(*p, s);
        p = p->GetParentNode();
    }
    while (f != p)
    {
        if (f != nullptr)
        {
            r = PrependLocal(*f, r);
            f = f->GetParentNode();
        }
        if (p != nullptr)
        {
            s = PrependLocal(*p, s);
            p = p->GetParentNode();
        }
    }
    // Matrices above the meeting point would cancel, so they are never multiplied in. With the
    // reference A under R and the entity's parent B under C under R, r is A and s is C x B, giving
    // inverse(A) x C x B. If the reference is the entity's parent, both stay identity.
    handle.m_toReference = Transform::Inverse(r) * s;
    handle.m_fromReference = Transform::Inverse(handle.m_toReference);
}
