#pragma once
// Draws of one pipeline recorded as few instanced draws, in their exact order.
//
// A pass appends one fixed-size record per draw, in draw order, into a
// mapped vertex buffer of the acquired swapchain image (the renderer lets no
// two frames overlap on the GPU, and each image has its own buffer, so the
// CPU never writes what the GPU reads). Consecutive records that share a mesh
// and a texture slot form a run, and a run is one instanced draw whose
// instances are those records: Vulkan rasterises the instances of a draw in
// instance order, so blending and depth see exactly the sequence the single
// draws gave. The shaders find a record through per-instance vertex inputs
// (one binding per input, all over this buffer at the input's offset) and
// the run's texture slot in a push constant, since lavapipe fetches from the
// global texture array only with a slot that is uniform over the draw.
//
// With merging off every record is a run of its own (one draw each), which
// tests compare against the merged recording.

#include "Engine/Source/Renderer/Buffer.h"
#include "Engine/Source/Renderer/Mesh.h"
#include "Engine/Source/Renderer/Vertex.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace hv
{
class Device;
}

namespace Rendering
{
class InstanceBatch
{
  public:
    struct Run
    {
        const hv::Mesh<hv::Vertex>* mesh = nullptr;
        int32_t textureSlot = 0;
        uint32_t first = 0; // the run's first record; its records follow
        uint32_t count = 0;
    };

    // Room for `capacity` records of `stride` bytes per swapchain image;
    // `fieldOffsets` are the byte offsets of the per-instance inputs in
    // binding order (bindings 1, 2, ... after the mesh's binding 0).
    void Create(hv::Device& device, vk::DeviceSize stride, uint32_t capacity,
                std::span<const vk::DeviceSize> fieldOffsets);
    void Destroy() noexcept;

    // Starts the frame's records for the image; the runs are emptied.
    void Begin(uint32_t image);
    // Appends a record and returns its bytes to fill, or null when the
    // image's buffer is full (the draw is then left out).
    std::byte* Append(const hv::Mesh<hv::Vertex>& mesh, int32_t textureSlot);
    // Closes the runs appended so far: the next Append starts a new run, and
    // RecordRuns draws only the runs after the last mark.
    void MarkRuns() { m_firstUnrecorded = m_runs.size(); }

    // Draws the runs appended since the last RecordRuns or MarkRuns, each
    // pushing its texture slot (4 bytes at offset 0 for `stages`) when it
    // changes, then marks them recorded.
    void RecordRuns(vk::CommandBuffer commandBuffer, vk::PipelineLayout layout, vk::ShaderStageFlags stages);

    std::span<const Run> Runs() const { return m_runs; }
    uint32_t Size() const { return m_size; }
    uint32_t Capacity() const { return m_capacity; }
    bool merge = true;

  private:
    std::vector<hv::Buffer> m_buffers; // one per swapchain image, mapped
    std::vector<vk::DeviceSize> m_fieldOffsets;
    std::vector<vk::Buffer> m_bindBuffers; // kept so recording allocates nothing
    std::vector<vk::DeviceSize> m_bindOffsets;
    std::vector<Run> m_runs;
    size_t m_firstUnrecorded = 0;
    std::byte* m_mapped = nullptr;
    vk::Buffer m_current;
    vk::DeviceSize m_stride = 0;
    uint32_t m_capacity = 0;
    uint32_t m_size = 0;
};
} // namespace Rendering
