#pragma once
// A device buffer with an optional CPU-visible staging twin.
//
// Two patterns use the twin. Static data (mesh vertices and indices): GPU-only
// memory, copied at creation through an unmapped staging buffer. Dynamic data
// (uniforms, shadow geometry): GPU-only memory with a persistently mapped
// staging buffer; writers fill the mapped memory and set the pending-copy
// flag, and the frame records the copy. A buffer never shrinks: Update with a
// larger size rebuilds it (and its twin) at exactly that size.

#include "Engine/Source/Renderer/MemoryAllocator.h"
#include "Engine/Source/Renderer/Owned.h"

#include <memory>
#include <vulkan/vulkan.hpp>

namespace hv
{
class Device;

class Buffer : public IOwned<Device>, public IVulkanType<vk::Buffer>
{
  public:
    Buffer() = default;
    Buffer(Buffer&& other) noexcept;
    Buffer& operator=(Buffer&& other) noexcept;
    ~Buffer() override;

    // Creates nothing (null handle) for a zero size; the records are kept either way.
    void Create(const vk::BufferCreateInfo& bufferInfo, const AllocationCreateInfo& allocationInfo, Device& device);
    // This buffer (usage | transfer destination) and a CPU-only staging twin
    // filled from data (zeros when data is null); copies now when asked.
    void CreateWithStaging(const void* data, vk::DeviceSize size, vk::BufferUsageFlags usage, MemoryUsage memoryUsage,
                           bool copyNow, bool stagingMapped, Device& device);
    // Writes size bytes into the staging twin, growing both first when size
    // exceeds the buffer; copies now when asked.
    void Update(const void* data, vk::DeviceSize size, bool copyNow);

    // The whole buffer from the staging twin; clears pending copy.
    void RecordCopy(vk::CommandBuffer commandBuffer);
    // Only size bytes at offset from the staging twin (the rest of the buffer
    // already holds what the twin holds); clears pending copy.
    void RecordCopy(vk::CommandBuffer commandBuffer, vk::DeviceSize offset, vk::DeviceSize size);
    // size bytes of this buffer into target; clears target's pending copy.
    void RecordCopyTo(Buffer& target, vk::DeviceSize size, vk::CommandBuffer commandBuffer);
    // The same in a one-shot command buffer, waited for.
    void CopyTo(Buffer& target, vk::DeviceSize size, Device& device);

    // The staging twin's mapped address; a buffer without a twin gives its own.
    void* GetMappedData() const noexcept;

    // The buffer and its memory, through the allocator, while valid.
    void Destroy() noexcept;

    vk::DeviceSize GetSize() const noexcept { return m_bufferCreateInfo.size; }
    const vk::DescriptorBufferInfo& GetDescriptorInfo() const noexcept { return m_descriptorInfo; }
    const AllocationInfo& GetAllocationInfo() const noexcept { return m_allocationInfo; }
    const AllocationCreateInfo& GetAllocationCreateInfo() const noexcept { return m_allocationCreateInfo; }
    const vk::BufferCreateInfo& GetBufferCreateInfo() const noexcept { return m_bufferCreateInfo; }
    Allocation GetAllocation() const noexcept { return m_allocation; }
    const std::shared_ptr<Buffer>& GetStagingBuffer() const noexcept { return m_staging; }
    bool IsMapped() const noexcept { return m_mapped; }
    bool IsPendingCopy() const noexcept { return m_pendingCopy; }
    void SetPendingCopy(bool pending) noexcept { m_pendingCopy = pending; }

  private:
    void ReleaseMemory() noexcept;
    void FillStaging(const void* data, vk::DeviceSize size);

    Allocation m_allocation = nullptr;
    bool m_mapped = false;
    bool m_pendingCopy = false;
    AllocationInfo m_allocationInfo;
    vk::DescriptorBufferInfo m_descriptorInfo;
    std::shared_ptr<Buffer> m_staging;
    AllocationCreateInfo m_allocationCreateInfo;
    vk::BufferCreateInfo m_bufferCreateInfo;
};
} // namespace hv
