/*
 * Keeps an entity's placement relative to its parent and turns it into a 3 by 3 matrix on demand.
 * The setters here only store a value and raise the dirty flag; GetMatrix does the trigonometry
 * and clears it, so code that writes the fields directly has to raise the flag itself. Saving
 * writes the local values, while loading takes either world values through a TransformHandle or
 * local values straight into the fields.
 */
#include "Engine/Source/ECS/CTransform.h"

#include "Engine/Source/Assets/ComponentInfo.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTWriter.h"

#include <cmath>
#include <glm/mat2x2.hpp>

CTransform::CTransform(glm::vec2 position, glm::vec2 scale, float layer, float rotation)
    : m_layer(layer), m_position(position), m_scale(scale), m_rotation(rotation)
{
}

void CTransform::SetPosition(glm::vec2 position)
{
    m_position = position;
    m_dirty = true;
}

void CTransform::SetScale(glm::vec2 scale)
{
    m_scale = scale;
    m_dirty = true;
}

void CTransform::SetRotation(float rotation)
{
    m_rotation = rotation;
    m_dirty = true;
}

const glm::mat3& CTransform::GetMatrix()
{
    if (m_dirty)
    {
        const float c = cosf(m_rotation);
        const float s = sinf(m_rotation);
        // Matrices are indexed by column: the first two are the rotated axes times their scale,
        // the third is the translation. With rotation 0, scale (2, 3) and position (5, 7), the
        // local point (1, 1) lands on (7, 10).
        m_matrix = glm::mat3(1.0f);
        m_matrix[0] = glm::vec3(c * m_scale.x, s * m_scale.x, 0.0f);
        m_matrix[1] = glm::vec3(-s * m_scale.y, c * m_scale.y, 0.0f);
        m_matrix[2] = glm::vec3(m_position.x, m_position.y, 1.0f);
        m_dirty = false;
    }
    return m_matrix;
}

void CTransform::SetFromWorld(const TransformHandle& handle)
{
    const glm::mat3& toReference = handle.GetToReference();
    // The third component 1 lets the translation act on the position, while the 2 by 2 part below
    // leaves it out of the scale. A matrix that doubles both axes and shifts x by 10 takes
    // position (3, 4) to (16, 8) and scale (1, 1) to (2, 2).
    m_position = glm::vec2(toReference * glm::vec3(m_position, 1.0f));
    m_scale = glm::mat2(toReference) * m_scale;
    m_dirty = true;
    // Reading the rotation through the handle rebuilds the matrix with the new
    // position and scale; the matrix is stale again once the rotation changes.
    m_rotation = handle.GetWorldRotation();
    m_dirty = true;
}

const ComponentInfo& CTransform::GetComponentInfo()
{
    static const ComponentInfo info{
        "CTransform", &CTransform::WriteNBT, {&CTransform::ReadNBT, &CTransform::ReadNBTLocal}};
    return info;
}

void CTransform::WriteNBT(X::Space& space, X::Entity entity, ImNBT::Writer& writer)
{
    const CTransform& transform = space.GetComponent<CTransform>(entity);
    writer.WriteFloat("x", transform.m_position.x);
    writer.WriteFloat("y", transform.m_position.y);
    writer.WriteFloat("width", transform.m_scale.x);
    writer.WriteFloat("height", transform.m_scale.y);
    writer.WriteFloat("rotation", transform.m_rotation);
    writer.WriteFloat("layer", transform.m_layer);
}

namespace
{
// Placement files are user-editable: a key that is absent, or holds NaN or an
// infinity (which would make the entity vanish), keeps the current value.
float ReadFinite(ImNBT::Reader& reader, const char* key, float current)
{
    const std::optional<float> value = reader.ReadFloat(key);
    return value && std::isfinite(*value) ? *value : current;
}

// Each half falls back on its own: with current (1, 2) and a record holding only the first key, as
// 5, the result is (5, 2).
glm::vec2 ReadPair(ImNBT::Reader& reader, const char* first, const char* second, glm::vec2 current)
{
    return {ReadFinite(reader, first, current.x), ReadFinite(reader, second, current.y)};
}
} // namespace

void CTransform::ReadNBT(X::Space& space, X::Entity entity, ImNBT::Reader& reader)
{
    TransformHandle handle = TransformHandle::Make(space, entity);
    // The fallbacks are world values because the setters take world values; a local fallback would
    // be mistaken for one.
    handle.SetWorldPosition(ReadPair(reader, "x", "y", handle.GetWorldPosition()));
    handle.SetWorldScale(ReadPair(reader, "width", "height", handle.GetWorldScale()));
    CTransform& transform = space.GetComponent<CTransform>(entity);
    transform.m_layer = ReadFinite(reader, "layer", transform.m_layer);
    transform.m_rotation = ReadFinite(reader, "rotation", transform.m_rotation);
    transform.m_dirty = true;
}

void CTransform::ReadNBTLocal(X::Space& space, X::Entity entity, ImNBT::Reader& reader)
{
    CTransform& transform = space.GetComponent<CTransform>(entity);
    transform.m_position = ReadPair(reader, "x", "y", transform.m_position);
    transform.m_scale = ReadPair(reader, "width", "height", transform.m_scale);
    transform.m_layer = ReadFinite(reader, "layer", transform.m_layer);
    transform.m_rotation = ReadFinite(reader, "rotation", transform.m_rotation);
    // One mark after the direct writes is enough, since nothing in between reads the matrix.
    transform.m_dirty = true;
}
