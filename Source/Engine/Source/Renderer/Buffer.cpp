/*
 * Owns one Vulkan buffer with its memory and, where asked for, a second CPU-side buffer that feeds
 * it. Data goes from the caller into the twin through FillStaging, and from there to the device
 * buffer through a copy command, either at once with CopyTo or later in a command buffer given to
 * RecordCopy. Creation, growth and destruction all pass through ReleaseMemory, which frees the
 * handle and allocation but keeps the creation records and the owner, so a buffer can be rebuilt
 * from its own settings.
 */
#include "Engine/Source/Renderer/Buffer.h"

#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Device.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace hv
{
Buffer::Buffer(Buffer&& other) noexcept
    : IOwned(std::move(other)), IVulkanType(std::move(other)), m_allocation(std::exchange(other.m_allocation, nullptr)),
      m_mapped(std::exchange(other.m_mapped, false)), m_allocationInfo(std::exchange(other.m_allocationInfo, {})),
      m_descriptorInfo(std::exchange(other.m_descriptorInfo, {})), m_staging(std::move(other.m_staging)),
      m_allocationCreateInfo(other.m_allocationCreateInfo), m_bufferCreateInfo(other.m_bufferCreateInfo)
{
    other.m_pendingCopy = false;
}

Buffer& Buffer::operator=(Buffer&& other) noexcept
{
    if (this != &other)
    {
        // The old memory must go back to the old owner's allocator, so this runs before the base
        // classes take over the other owner.
        Destroy();
        IOwned::operator=(std::move(other));
        IVulkanType::operator=(std::move(other));
        m_allocation = std::exchange(other.m_allocation, nullptr);
        m_mapped = std::exchange(other.m_mapped, false);
        m_pendingCopy = false;
        m_allocationInfo = std::exchange(other.m_allocationInfo, {});
        m_descriptorInfo = std::exchange(other.m_descriptorInfo, {});
        m_staging = std::move(other.m_staging);
        m_allocationCreateInfo = other.m_allocationCreateInfo;
        m_bufferCreateInfo = other.m_bufferCreateInfo;
        other.m_pendingCopy = false;
    }
    return *this;
}

Buffer::~Buffer()
{
    Destroy();
}

void Buffer::ReleaseMemory() noexcept
{
    // Buffers of size zero never got a handle or allocation, so there is nothing to give back for
    // them.
    if (m_valid && m_owner && (Get() || m_allocation))
        m_owner->GetAllocator().DestroyBuffer(Get(), m_allocation);
    ResetHandle();
    m_allocation = nullptr;
    m_allocationInfo = {};
    m_descriptorInfo = vk::DescriptorBufferInfo();
}

void Buffer::Destroy() noexcept
{
    ReleaseMemory();
    m_valid = false;
    m_staging.reset();
}

void Buffer::Create(const vk::BufferCreateInfo& bufferInfo, const AllocationCreateInfo& allocationInfo, Device& device)
{
    ReleaseMemory();
    Link(&device);
    m_bufferCreateInfo = bufferInfo;
    m_allocationCreateInfo = allocationInfo;
    m_mapped = (allocationInfo.flags & AllocationCreateMapped) != 0;
    if (bufferInfo.size != 0)
    {
        vk::Buffer buffer;
        device.GetAllocator().CreateBuffer(bufferInfo, allocationInfo, buffer, m_allocation, &m_allocationInfo);
        Get() = buffer;
    }
    m_descriptorInfo = vk::DescriptorBufferInfo(Get(), 0, bufferInfo.size);
}

void Buffer::CreateWithStaging(const void* data, vk::DeviceSize size, vk::BufferUsageFlags usage,
                               MemoryUsage memoryUsage, bool copyNow, bool stagingMapped, Device& device)
{
    Create(vk::BufferCreateInfo({}, size, usage | vk::BufferUsageFlagBits::eTransferDst, vk::SharingMode::eExclusive),
           AllocationCreateInfo{0, memoryUsage}, device);
    // Overrides what Create stored: the device buffer itself is not mapped. The flag keeps the
    // twin's mode, so that Update can rebuild the twin the same way.
    m_mapped = stagingMapped;

    m_staging = std::make_shared<Buffer>();
    m_staging->Create(
        vk::BufferCreateInfo({}, size, vk::BufferUsageFlagBits::eTransferSrc, vk::SharingMode::eExclusive),
        AllocationCreateInfo{stagingMapped ? uint32_t(AllocationCreateMapped) : 0u, MemoryUsage::CpuOnly}, device);
    FillStaging(data, size);

    if (copyNow)
        m_staging->CopyTo(*this, size, device);
}

void Buffer::FillStaging(const void* data, vk::DeviceSize size)
{
    // A zero-size twin has no allocation, so there is nothing to map.
    if (size == 0)
        return;
    MemoryAllocator& allocator = m_owner->GetAllocator();
    // Map through the allocator even when persistently mapped: the count keeps
    // the persistent mapping, and a twin made unmapped is unmapped again after.
    void* target = allocator.MapMemory(m_staging->m_allocation);
    if (data)
        std::memcpy(target, data, size);
    else
        std::memset(target, 0, size);
    allocator.UnmapMemory(m_staging->m_allocation);
}

void Buffer::Update(const void* data, vk::DeviceSize size, bool copyNow)
{
    if (!m_staging)
        throw std::logic_error("hv::Buffer::Update: the buffer has no staging buffer");
    // Growing replaces both buffers and drops the old contents: 300 bytes into a buffer of 256
    // makes two of 300, and a later 100 bytes reuses them. Handles, descriptor info and mapped
    // addresses fetched before are stale afterwards.
    if (size > GetSize())
    {
        Device& device = *m_owner;
        ReleaseMemory();
        CreateWithStaging(data, size, m_bufferCreateInfo.usage, m_allocationCreateInfo.usage, copyNow, m_mapped,
                          device);
        return;
    }
    if (size == 0)
        return;
    FillStaging(data, size);
    if (copyNow)
        m_staging->CopyTo(*this, size, *m_owner);
}

void Buffer::RecordCopy(vk::CommandBuffer commandBuffer)
{
    if (GetSize() != 0)
        commandBuffer.copyBuffer(m_staging->Get(), Get(), vk::BufferCopy(0, 0, GetSize()));
    m_pendingCopy = false;
}

void Buffer::RecordCopy(vk::CommandBuffer commandBuffer, vk::DeviceSize offset, vk::DeviceSize size)
{
    // Comparing with the remaining space avoids overflow in offset + size, and the first test
    // keeps the subtraction from wrapping. With 256 bytes, offset 200 and size 100, 100 exceeds 56
    // and this throws.
    if (offset > GetSize() || size > GetSize() - offset)
        throw std::out_of_range("hv::Buffer::RecordCopy: " + std::to_string(size) + " bytes at " +
                                std::to_string(offset) + " lie outside the buffer of " + std::to_string(GetSize()));
    if (size != 0)
        commandBuffer.copyBuffer(m_staging->Get(), Get(), vk::BufferCopy(offset, offset, size));
    m_pendingCopy = false;
}

void Buffer::RecordCopyTo(Buffer& target, vk::DeviceSize size, vk::CommandBuffer commandBuffer)
{
    if (size != 0)
        commandBuffer.copyBuffer(Get(), target.Get(), vk::BufferCopy(0, 0, size));
    target.m_pendingCopy = false;
}

void Buffer::CopyTo(Buffer& target, vk::DeviceSize size, Device& device)
{
    // Blocks until the graphics queue is idle, so this buffer may be changed or released as soon
    // as it returns.
    RunSingleTimeCommands(device.GetCommandPool(), [&](vk::CommandBuffer cmd) { RecordCopyTo(target, size, cmd); });
}

void* Buffer::GetMappedData() const noexcept
{
    // This is the address recorded at creation; the temporary mapping in FillStaging does not show
    // up here.
    return m_staging ? m_staging->m_allocationInfo.pMappedData : m_allocationInfo.pMappedData;
}
} // namespace hv
