/*
 * Builds a pair of matrices between the entity's parent space and the reference space, then passes
 * values through them. Getters apply m_toReference to the local transform, while setters apply
 * m_fromReference and store a local value.
 */
#include "Engine/Source/ECS/TransformHandle.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat2x2.hpp>

TransformHandle::TransformHandle(X::Space& space, X::Entity entity, X::Entity reference)
    : m_space(&space), m_entity(entity), m_reference(reference)
{
    // HasComponent is false for a null handle, so the default reference falls through to the world
    // cases. If no branch applies, both matrices stay the identity.
    const bool entityHasNode = space.HasComponent<CHierarchy>(entity);
    const bool referenceHasNode = space.HasComponent<CHierarchy>(reference);
    if (entityHasNode && referenceHasNode)
    {
        ComputeRelativeMatrix(*this, space.GetComponent<CHierarchy>(entity), space.GetComponent<CHierarchy>(reference));
    }
    else if (entityHasNode)
    {
        // A reference without a node is not used here: the entity's parent
        // chain is taken to the world.
        const CHierarchy* parent = space.GetComponent<CHierarchy>(entity).GetParentNode();
        if (parent != nullptr)
            m_toReference = ComputeWorldMatrix(*parent);
        m_fromReference = Transform::Inverse(m_toReference);
    }
    else if (referenceHasNode)
    {
        // An entity without a node has no parent, so its local space is the world and the
        // reference's own world matrix already maps reference to parent space.
        m_fromReference = ComputeWorldMatrix(space.GetComponent<CHierarchy>(reference));
        m_toReference = Transform::Inverse(m_fromReference);
    }
    else if (space.HasComponent<CTransform>(reference))
    {
        m_fromReference = space.GetComponent<CTransform>(reference).GetMatrix();
        m_toReference = Transform::Inverse(m_fromReference);
    }
}

CTransform& TransformHandle::Target() const
{
    return m_space->GetComponent<CTransform>(m_entity);
}

const CTransform& TransformHandle::Read() const
{
    return m_space->ReadComponent<CTransform>(m_entity);
}

glm::vec2 TransformHandle::GetWorldPosition() const
{
    // The third coordinate of 1 lets the matrix's translation take part.
    return glm::vec2(m_toReference * glm::vec3(Read().GetPosition(), 1.0f));
}

glm::vec2 TransformHandle::GetWorldScale() const
{
    // The 2 by 2 part drops translation. Under a parent turned by 90 degrees, scale (2, 3) becomes
    // (-3, 2).
    return glm::mat2(m_toReference) * Read().GetScale();
}

float TransformHandle::GetWorldRotation() const
{
    const glm::mat3 m = m_toReference * Target().GetMatrix();
    const float length = glm::length(m[0]);
    // A zero scale leaves no axis to measure; report no rotation rather than NaN.
    if (!(length > 0.0f) || !std::isfinite(length))
        return 0.0f;
    const glm::vec3 axis = m[0] / length;
    // Rounding can push the cosine slightly past 1, where acos gives NaN, hence the clamp. As acos
    // covers only 0 to pi, the sign comes from y: axis (0, -1) gives -pi/2.
    const float angle = std::acos(std::clamp(axis.x, -1.0f, 1.0f));
    return axis.y < 0.0f ? -angle : angle;
}

void TransformHandle::SetWorldPosition(glm::vec2 position)
{
    Target().SetPosition(glm::vec2(m_fromReference * glm::vec3(position, 1.0f)));
}

void TransformHandle::SetWorldScale(glm::vec2 scale)
{
    Target().SetScale(glm::mat2(m_fromReference) * scale);
}

float TransformHandle::GetLayer() const
{
    return Read().GetLayer();
}

void TransformHandle::SetLayer(float layer)
{
    Target().SetLayer(layer);
}

glm::mat4 TransformHandle::GetModelMatrix() const
{
    CTransform& transform = Target();
    const glm::mat3 m = m_toReference * transform.GetMatrix();
    glm::mat4 model(1.0f);
    model[0] = glm::vec4(m[0][0], m[0][1], m[0][2], 0.0f);
    model[1] = glm::vec4(m[1][0], m[1][1], m[1][2], 0.0f);
    model[2] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    // The 2-D translation sits in the third column of m and moves to the fourth here, leaving the
    // z slot for the layer.
    model[3] = glm::vec4(m[2][0], m[2][1], transform.GetLayer(), 1.0f);
    return model;
}

void TransformHandle::CopyWorldPositionAndScale(const TransformHandle& other)
{
    // Both values pass through reference space, so the handles may have different parents but
    // should share a reference.
    SetWorldPosition(other.GetWorldPosition());
    SetWorldScale(other.GetWorldScale());
}
