#pragma once
// Converts an entity's transform between its parent's space and a reference
// space: the world, or the space of another entity. The two conversion
// matrices are computed once, when the handle is made, from the parents'
// transforms of that moment; the entity's own CTransform is looked up in the
// space on every call, so the handle survives row moves. The entity must have
// a CTransform. Reading through a handle leaves the transform's change stamp
// as it was; setting through it marks it (ChangeStamps.h).

#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/EntityRef.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace X
{
class Space;
}
struct CHierarchy;

class TransformHandle
{
  public:
    TransformHandle(X::Space& space, X::Entity entity, X::Entity reference = X::NullEntity);

    static TransformHandle Make(X::Space& space, X::Entity entity) { return TransformHandle(space, entity); }
    static TransformHandle MakeInWorld(X::Space& space, X::Entity entity) { return TransformHandle(space, entity); }
    static TransformHandle MakeFromEntityRef(const X::EntityRef& ref)
    {
        return TransformHandle(*ref.space, ref.entity);
    }
    static TransformHandle MakeRelativeTo(X::Space& space, X::Entity entity, X::Entity reference)
    {
        return TransformHandle(space, entity, reference);
    }

    glm::vec2 GetWorldPosition() const;
    // Scale is carried as a vector: a rotated parent swaps and signs it.
    glm::vec2 GetWorldScale() const;
    // Angle of the reference-space x axis, in [-pi, pi].
    float GetWorldRotation() const;
    void SetWorldPosition(glm::vec2 position);
    void SetWorldScale(glm::vec2 scale);
    // The entity's own layer, never composed with its parents'.
    float GetLayer() const;
    void SetLayer(float layer);
    // Reference-space matrix with the layer as depth.
    glm::mat4 GetModelMatrix() const;
    // This entity's reference-space position and scale become the other's;
    // its rotation stays.
    void CopyWorldPositionAndScale(const TransformHandle& other);

    X::Space& GetSpace() const { return *m_space; }
    X::Entity GetEntity() const { return m_entity; }
    X::Entity GetReference() const { return m_reference; }
    // Reference space into the entity's parent space.
    const glm::mat3& GetFromReference() const { return m_fromReference; }
    // The entity's parent space into the reference space.
    const glm::mat3& GetToReference() const { return m_toReference; }

  private:
    friend void ComputeRelativeMatrix(TransformHandle& handle, const CHierarchy& entityNode,
                                      const CHierarchy& referenceNode);

    // For the setters (the row is marked as handed out for writing) and for
    // the getters (it is not).
    struct CTransform& Target() const;
    const struct CTransform& Read() const;

    X::Space* m_space;
    X::Entity m_entity;
    X::Entity m_reference;
    glm::mat3 m_fromReference{1.0f};
    glm::mat3 m_toReference{1.0f};
};
