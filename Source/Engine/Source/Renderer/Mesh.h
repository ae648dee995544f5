#pragma once
// A mesh of one vertex layout: a vertex buffer and an optional 32-bit index
// buffer (index count 0 means none; such a mesh is drawn by its vertex
// count). Meshes of one layout are told apart by an id taken from a counter
// per layout when the mesh gets its buffers.

#include "Engine/Source/Renderer/Buffer.h"
#include "Engine/Source/Renderer/Owned.h"
#include "Engine/Source/Renderer/Vertex.h"

#include <cstdint>
#include <span>

namespace hv
{
template <typename V> class VertexBuffer : public Buffer
{
  public:
    uint32_t vertexCount = 0;
};

class IndexBuffer : public Buffer
{
  public:
    uint32_t indexCount = 0;
};

template <typename V> class Mesh : public IOwned<Device>
{
  public:
    Mesh() = default;
    Mesh(Mesh&&) noexcept = default;
    ~Mesh() override
    {
        // The index buffer first, then the vertex buffer.
        indexBuffer.Destroy();
        vertexBuffer.Destroy();
    }

    // Uploads the vertices (and the indices, when there are any) into
    // GPU-only buffers, synchronously, and takes the layout's next id.
    void Create(std::span<const V> vertices, std::span<const uint32_t> indices, Device& device)
    {
        Link(&device);
        vertexBuffer.vertexCount = static_cast<uint32_t>(vertices.size());
        vertexBuffer.CreateWithStaging(vertices.data(), vertices.size_bytes(), vk::BufferUsageFlagBits::eVertexBuffer,
                                       MemoryUsage::GpuOnly, true, false, device);
        indexBuffer.indexCount = static_cast<uint32_t>(indices.size());
        if (!indices.empty())
            indexBuffer.CreateWithStaging(indices.data(), indices.size_bytes(), vk::BufferUsageFlagBits::eIndexBuffer,
                                          MemoryUsage::GpuOnly, true, false, device);
        id = s_nextId++;
    }

    VertexBuffer<V> vertexBuffer;
    IndexBuffer indexBuffer;
    uint8_t id = 0;

  private:
    static inline uint8_t s_nextId = 0;
};
} // namespace hv
