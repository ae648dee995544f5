#pragma once
// Parent and child links between entities of one space, with each node's depth
// below its root. Links are entity handles, not pointers, so they survive the
// moves of components between archetype rows; every walk up a parent link
// checks the link is still valid. A child's CTransform is expressed in its
// parent's space.
//
// Invariants: if A's parent is B, B's children hold A at A's index in parent,
// and A's depth is B's + 1. No link may form a cycle: AttachTo refuses a
// parent that is the node itself or one of its descendants. Destroying a node
// detaches it from its parent and queues its children for destruction, so a
// whole subtree goes in one end-of-frame flush.

#include "Engine/Source/ECS/Entity.h"

#include <cstdint>
#include <glm/mat3x3.hpp>
#include <string_view>
#include <vector>

namespace X
{
class Space;
}
class TransformHandle;

struct CHierarchy
{
    static constexpr uint64_t kNoIndex = ~uint64_t{0};

    // A root.
    CHierarchy(X::Space& space, X::Entity entity);
    // A child of `parent`, keeping the entity's local position and scale (they
    // now count in the parent's space). A parent that is null, stale, the
    // entity itself or without a CHierarchy makes a root instead.
    CHierarchy(X::Space& space, X::Entity entity, X::Entity parent);
    // Takes the links; the source is left empty, so destroying it does nothing.
    CHierarchy(CHierarchy&& other) noexcept;
    CHierarchy(const CHierarchy&) = delete;
    CHierarchy& operator=(const CHierarchy&) = delete;
    CHierarchy& operator=(CHierarchy&&) = delete;
    ~CHierarchy();

    // Re-parents keeping the world placement; the null entity detaches. Returns
    // false, changing nothing, when the new parent is not a valid entity with a
    // CHierarchy or the link would make a cycle.
    bool SetParent(X::Entity parent);

    X::Entity GetParent() const { return m_parent; }
    CHierarchy* GetParentNode() const;
    X::Entity GetEntity() const { return m_entity; }
    X::Space* GetSpace() const { return m_space; }
    uint8_t GetDepth() const { return m_depth; }
    uint64_t GetIndexInParent() const { return m_indexInParent; }
    // The null entity (or none) past the end.
    X::Entity GetChild(uint64_t position) const;
    CHierarchy* GetChildNode(uint64_t position) const;
    // The first child in children order whose CName equals `name` exactly.
    X::Entity FindChildByName(std::string_view name) const;
    CHierarchy* FindChildNodeByName(std::string_view name) const;
    const std::vector<X::Entity>& GetChildren() const { return m_children; }

  private:
    CHierarchy& NodeOf(X::Entity entity) const;
    void RemoveChildAt(uint64_t position);
    void RemoveChild(CHierarchy& child);
    void UpdateChildDepths();
    void ResetLink();
    void Detach(bool notify);
    bool AttachTo(CHierarchy& parent);
    void ReexpressTransform(X::Entity newParent);

    X::Space* m_space;
    X::Entity m_parent;
    X::Entity m_entity;
    std::vector<X::Entity> m_children;
    uint64_t m_indexInParent = kNoIndex;
    uint8_t m_depth = 0;
};

// World matrix of a node: the local matrices of the node and its ancestors,
// parent x child; nodes without a CTransform add nothing.
glm::mat3 ComputeWorldMatrix(const CHierarchy& node);

// Fills the handle's matrices for an entity and a reference that both have a
// node, through their nearest common ancestor (or their roots when none).
void ComputeRelativeMatrix(TransformHandle& handle, const CHierarchy& entityNode, const CHierarchy& referenceNode);
