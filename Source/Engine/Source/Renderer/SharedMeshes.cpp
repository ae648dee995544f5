/*
 * Builds three quad meshes from one set of unit corners and keeps them in global pointers. Each
 * vertex function adapts the corners to its vertex type, and MakeMesh uploads the result with the
 * shared indices. Create must run before the pointers are used, and Destroy ends their life.
 */
#include "Engine/Source/Renderer/SharedMeshes.h"

namespace SharedMeshes
{
namespace
{
// Top-left, top-right, bottom-right, bottom-left.
constexpr std::array<glm::vec3, 4> kCorners = {
    glm::vec3(-0.5f, 0.5f, 0.0f),
    glm::vec3(0.5f, 0.5f, 0.0f),
    glm::vec3(0.5f, -0.5f, 0.0f),
    glm::vec3(-0.5f, -0.5f, 0.0f),
};

// The caller owns the returned mesh; if its creation throws, it is deleted here first.
template <typename V> hv::Mesh<V>* MakeMesh(const std::array<V, 4>& vertices, hv::Device& device)
{
    auto* mesh = new hv::Mesh<V>;
    try
    {
        mesh->Create(std::span<const V>(vertices), std::span<const uint32_t>(QuadIndices), device);
    }
    catch (...)
    {
        delete mesh;
        throw;
    }
    return mesh;
}
} // namespace

std::array<hv::Vertex, 4> QuadVertices()
{
    std::array<hv::Vertex, 4> vertices;
    for (size_t i = 0; i < 4; ++i)
    {
        vertices[i].position = kCorners[i];
        // Top-left (-0.5, 0.5) maps to (0, 0), so v grows downwards.
        vertices[i].texCoord = glm::vec2(kCorners[i].x + 0.5f, 0.5f - kCorners[i].y);
    }
    return vertices;
}

std::array<hv::PosVertex, 4> LightQuadVertices()
{
    std::array<hv::PosVertex, 4> vertices;
    for (size_t i = 0; i < 4; ++i)
        vertices[i].position = kCorners[i];
    return vertices;
}

std::array<hv::TexVertex, 4> ScreenQuadVertices()
{
    std::array<hv::TexVertex, 4> vertices;
    for (size_t i = 0; i < 4; ++i)
    {
        // Doubling stretches the corners to -1..1, the whole of clip space.
        vertices[i].position = kCorners[i] * 2.0f;
        vertices[i].texCoord = glm::vec2(kCorners[i].x + 0.5f, kCorners[i].y + 0.5f);
    }
    return vertices;
}

void Create(hv::Device& device)
{
    // If a later mesh throws, the earlier pointers stay set and Destroy can still free them.
    Quad = MakeMesh(QuadVertices(), device);
    LightQuad = MakeMesh(LightQuadVertices(), device);
    ScreenQuad = MakeMesh(ScreenQuadVertices(), device);
}

void Destroy()
{
    // Reset as well, so that a later renderer in the same process (tests) can
    // neither reach freed meshes nor delete them twice.
    delete Quad;
    delete LightQuad;
    delete ScreenQuad;
    Quad = nullptr;
    LightQuad = nullptr;
    ScreenQuad = nullptr;
}
} // namespace SharedMeshes
