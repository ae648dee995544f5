/*
 * Collects per-draw records in a mapped buffer and turns neighbouring ones into instanced draws.
 * Begin selects an image's buffer, Append hands out the next record and grows or opens a run, and
 * RecordRuns draws the runs not yet recorded. Append and RecordRuns may alternate within a frame,
 * since m_firstUnrecorded separates drawn runs from open ones.
 */
#include "Game/Rendering/InstanceBatch.h"

#include "Engine/Source/Renderer/Device.h"
#include "Engine/Source/Renderer/MemoryAllocator.h"
#include "Game/Rendering/PassFrame.h"

#include <stdexcept>

namespace Rendering
{
void InstanceBatch::Create(hv::Device& device, vk::DeviceSize stride, uint32_t capacity,
                           std::span<const vk::DeviceSize> fieldOffsets)
{
    // Allows a second Create with other sizes.
    Destroy();
    m_stride = stride;
    m_capacity = capacity;
    m_fieldOffsets.assign(fieldOffsets.begin(), fieldOffsets.end());
    m_buffers.resize(device.GetSwapchainImageCount());
    for (hv::Buffer& buffer : m_buffers)
    {
        buffer.Create(vk::BufferCreateInfo({}, stride * capacity, vk::BufferUsageFlagBits::eVertexBuffer),
                      hv::AllocationCreateInfo{hv::AllocationCreateMapped, hv::MemoryUsage::CpuToGpu}, device);
        if (buffer.GetMappedData() == nullptr)
            throw std::runtime_error("InstanceBatch: the instance buffer of " + std::to_string(stride * capacity) +
                                     " bytes could not be mapped");
    }
    // Entry 0 is the mesh's vertex buffer and the rest are the per-instance inputs.
    m_bindBuffers.assign(1 + m_fieldOffsets.size(), vk::Buffer());
    m_bindOffsets.assign(1 + m_fieldOffsets.size(), 0);
    // The worst case is one run per record, so appending never reallocates.
    m_runs.reserve(capacity);
    m_size = 0;
    m_mapped = nullptr;
}

void InstanceBatch::Destroy() noexcept
{
    for (hv::Buffer& buffer : m_buffers)
        buffer.Destroy();
    m_buffers.clear();
    m_runs.clear();
    m_mapped = nullptr;
    m_current = nullptr;
    m_size = 0;
    m_firstUnrecorded = 0;
}

void InstanceBatch::Begin(uint32_t image)
{
    // at() throws std::out_of_range for an image without a buffer, which includes any call before
    // Create.
    hv::Buffer& buffer = m_buffers.at(image);
    m_mapped = static_cast<std::byte*>(buffer.GetMappedData());
    m_current = buffer.Get();
    m_size = 0;
    m_runs.clear();
    m_firstUnrecorded = 0;
}

std::byte* InstanceBatch::Append(const hv::Mesh<hv::Vertex>& mesh, int32_t textureSlot)
{
    if (m_mapped == nullptr || m_size == m_capacity)
        return nullptr;
    const uint32_t index = m_size++;
    // A run already recorded must not grow, as its draw has a fixed instance count. Meshes and
    // slots A/3, A/3, B/3, A/3 give three runs: first 0 count 2, first 2 count 1, first 3 count 1.
    const bool extends = merge && m_runs.size() > m_firstUnrecorded && m_runs.back().mesh == &mesh &&
                         m_runs.back().textureSlot == textureSlot;
    if (extends)
        ++m_runs.back().count;
    else
        m_runs.push_back(Run{&mesh, textureSlot, index, 1});
    // The bytes may still hold an older frame's record, so the caller has to fill them completely.
    return m_mapped + m_stride * index;
}

void InstanceBatch::RecordRuns(vk::CommandBuffer cmd, vk::PipelineLayout layout, vk::ShaderStageFlags stages)
{
    const hv::Mesh<hv::Vertex>* bound = nullptr;
    // Slot 0 is a valid slot, so the flag, not the value, tells that nothing has been pushed yet.
    bool pushed = false;
    int32_t slot = 0;
    for (size_t r = m_firstUnrecorded; r < m_runs.size(); ++r)
    {
        const Run& run = m_runs[r];
        if (run.mesh != bound)
        {
            bound = run.mesh;
            m_bindBuffers[0] = bound->vertexBuffer.Get();
            m_bindOffsets[0] = 0;
            for (size_t f = 0; f < m_fieldOffsets.size(); ++f)
            {
                // All inputs share one buffer and differ only in offset.
                m_bindBuffers[f + 1] = m_current;
                m_bindOffsets[f + 1] = m_fieldOffsets[f];
            }
            cmd.bindVertexBuffers(0, m_bindBuffers, m_bindOffsets);
            if (bound->indexBuffer.indexCount > 0)
                cmd.bindIndexBuffer(bound->indexBuffer.Get(), 0, vk::IndexType::eUint32);
        }
        if (!pushed || run.textureSlot != slot)
        {
            slot = run.textureSlot;
            pushed = true;
            cmd.pushConstants(layout, stages, 0, sizeof(slot), &slot);
        }
        // run.first is passed as the first instance, so a run with first 2 starts reading two
        // strides into the buffer.
        if (bound->indexBuffer.indexCount > 0)
            cmd.drawIndexed(bound->indexBuffer.indexCount, run.count, 0, 0, run.first);
        else
            cmd.draw(bound->vertexBuffer.vertexCount, run.count, 0, run.first);
    }
    m_firstUnrecorded = m_runs.size();
}
} // namespace Rendering
