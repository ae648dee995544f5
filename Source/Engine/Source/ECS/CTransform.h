#pragma once
// Placement of an object in its parent's space: draw layer, position, scale and
// rotation (radians), with the local matrix T(x, y) x R(rotation) x S(scale)
// cached and rebuilt only after a setter marked it dirty, so systems reading
// many transforms pay for the trigonometry once per change. The layer is not
// part of the 3 by 3 matrix; it only becomes the depth of the model matrix.
//
// World-space values, or values relative to another entity, go through a
// TransformHandle, which composes the parent chain.

#include "Engine/Source/ECS/Entity.h"

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

class TransformHandle;
struct ComponentInfo;
namespace X
{
class Space;
}
namespace ImNBT
{
class Reader;
class Writer;
} // namespace ImNBT

struct CTransform
{
    // Accessor of one transform inside its space's storage; valid until the
    // next structural change of the entity's archetype.
    struct Ref
    {
        CTransform* transform = nullptr;

        CTransform* operator->() const { return transform; }
        CTransform& operator*() const { return *transform; }
    };

    explicit CTransform(glm::vec2 position = {0.0f, 0.0f}, glm::vec2 scale = {1.0f, 1.0f}, float layer = 0.0f,
                        float rotation = 0.0f);

    float GetLayer() const { return m_layer; }
    glm::vec2 GetPosition() const { return m_position; }
    glm::vec2 GetScale() const { return m_scale; }
    float GetRotation() const { return m_rotation; }
    bool IsDirty() const { return m_dirty; }

    // The layer never enters the matrix, so this leaves it clean.
    void SetLayer(float layer) { m_layer = layer; }
    void SetPosition(glm::vec2 position);
    void SetPositionXY(float x, float y) { SetPosition({x, y}); }
    void SetX(float x) { SetPosition({x, m_position.y}); }
    void SetY(float y) { SetPosition({m_position.x, y}); }
    void SetScale(glm::vec2 scale);
    void SetScaleXY(float x, float y) { SetScale({x, y}); }
    void SetRotation(float rotation);

    // The local matrix, rebuilt first when dirty.
    const glm::mat3& GetMatrix();

    // Replaces the local values by the handle's reference-space values (used
    // when re-parenting): position and scale first, then the rotation read
    // through the handle with the new position and scale in place.
    void SetFromWorld(const TransformHandle& handle);

    // Serialised entity data. The record is named "CTransform"; its compound
    // holds the floats "x", "y", "width", "height", "layer" and "rotation".
    // Version 0 holds world values, version 1 values in the parent's space. A
    // key that is missing or not a float leaves that value as it was.
    static const ComponentInfo& GetComponentInfo();
    static void WriteNBT(X::Space& space, X::Entity entity, ImNBT::Writer& writer);
    static void ReadNBT(X::Space& space, X::Entity entity, ImNBT::Reader& reader);
    static void ReadNBTLocal(X::Space& space, X::Entity entity, ImNBT::Reader& reader);

  private:
    float m_layer;
    glm::vec2 m_position;
    glm::vec2 m_scale;
    float m_rotation;
    bool m_dirty = true;
    glm::mat3 m_matrix{1.0f};
};
