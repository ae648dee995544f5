/*
 * Gives each buffer or image a device memory block of its own and tracks it in a heap-allocated
 * record whose address is the caller's Allocation handle. Creation makes the resource, asks Vulkan
 * for its memory requirements, scores the memory types against the requested usage, allocates and
 * binds. The record carries the map count that mapping, unmapping and release share. Handles are
 * plain pointers, so a caller must give each back once, through DestroyBuffer or DestroyImage,
 * before the allocator goes.
 */
#include "Engine/Source/Renderer/MemoryAllocator.h"

#include <bit>
#include <cassert>
#include <stdexcept>
#include <string>

namespace hv
{
// The header only declares this type, so callers can hold a pointer to it but not reach its
// fields.
struct AllocationRecord
{
    vk::DeviceMemory memory;
    uint32_t memoryType = 0;
    // The size from the memory requirements, which can exceed the size asked for the resource.
    vk::DeviceSize size = 0;
    void* mapped = nullptr;
    // While this is above zero the memory is mapped and mapped holds its address.
    uint32_t mapCount = 0;
};

namespace
{
using Props = vk::MemoryPropertyFlagBits;

// Required properties rule a type out when absent; preferred and unwanted ones only move its
// score.
struct Wanted
{
    vk::MemoryPropertyFlags required;
    vk::MemoryPropertyFlags preferred;
    vk::MemoryPropertyFlags unwanted;
};

Wanted WantedProperties(const AllocationCreateInfo& info)
{
    const vk::MemoryPropertyFlags hostWritable = Props::eHostVisible | Props::eHostCoherent;
    Wanted wanted;
    switch (info.usage)
    {
    case MemoryUsage::GpuOnly:
        wanted.preferred = Props::eDeviceLocal;
        wanted.unwanted = Props::eHostVisible;
        break;
    case MemoryUsage::CpuOnly:
        wanted.required = hostWritable;
        wanted.unwanted = Props::eDeviceLocal;
        break;
    case MemoryUsage::CpuToGpu:
        wanted.required = hostWritable;
        wanted.preferred = Props::eDeviceLocal;
        break;
    case MemoryUsage::GpuToCpu:
        wanted.required = hostWritable;
        wanted.preferred = Props::eHostCached;
        break;
    case MemoryUsage::Unknown:
        break;
    }
    if (info.flags & AllocationCreateMapped)
    {
        // A mapping needs host-visible memory whatever the usage says, so GpuOnly with this flag
        // must accept it. Dropping the unwanted set also means CpuOnly no longer avoids
        // device-local types.
        wanted.required |= hostWritable;
        wanted.unwanted = {};
    }
    return wanted;
}

int CountBits(vk::MemoryPropertyFlags flags)
{
    return std::popcount(static_cast<uint32_t>(flags));
}
} // namespace

MemoryAllocator::MemoryAllocator(vk::PhysicalDevice physicalDevice, vk::Device device, vk::Instance)
    : m_physicalDevice(physicalDevice), m_device(device), m_memoryProperties(physicalDevice.getMemoryProperties())
{
}

MemoryAllocator::~MemoryAllocator()
{
    // Resources outliving the allocator would be a teardown-order fault.
    assert(m_liveAllocations == 0);
}

// Example with type 0 device-local, type 1 host-visible and coherent, type 2 all three, and all
// bits set: CpuToGpu rejects 0, scores 1 as 0 and 2 as 1, and returns 2. GpuOnly scores them 1, -1
// and 0, and returns 0.
std::optional<uint32_t> MemoryAllocator::FindMemoryType(const vk::PhysicalDeviceMemoryProperties& properties,
                                                        uint32_t typeBits, const AllocationCreateInfo& info)
{
    const Wanted wanted = WantedProperties(info);
    std::optional<uint32_t> best;
    int bestScore = 0;
    for (uint32_t i = 0; i < properties.memoryTypeCount; ++i)
    {
        // Bit i stands for memory type i. Vulkan has at most 32 types, so the shift stays within
        // the word.
        if (!(typeBits & (1u << i)))
            continue;
        const vk::MemoryPropertyFlags flags = properties.memoryTypes[i].propertyFlags;
        if ((flags & wanted.required) != wanted.required)
            continue;
        const int score = CountBits(flags & wanted.preferred) - CountBits(flags & wanted.unwanted);
        // The first fitting type is taken even with a negative score; after that only a strictly
        // higher score replaces it.
        if (!best || score > bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Returns a record the caller owns and must pass to Free. The live count rises only after every
// step has succeeded, so the failure path leaves it alone.
Allocation MemoryAllocator::Allocate(const vk::MemoryRequirements& requirements, const AllocationCreateInfo& info)
{
    std::optional<uint32_t> type = FindMemoryType(m_memoryProperties, requirements.memoryTypeBits, info);
    if (!type)
        throw std::runtime_error("MemoryAllocator: no memory type fits memory usage " +
                                 std::to_string(static_cast<uint32_t>(info.usage)) + " (type bits " +
                                 std::to_string(requirements.memoryTypeBits) + ")");
    auto* record = new AllocationRecord;
    record->memoryType = *type;
    record->size = requirements.size;
    try
    {
        record->memory = m_device.allocateMemory(vk::MemoryAllocateInfo(requirements.size, *type));
        if (info.flags & AllocationCreateMapped)
        {
            record->mapped = m_device.mapMemory(record->memory, 0, VK_WHOLE_SIZE);
            record->mapCount = 1;
        }
    }
    catch (...)
    {
        // A null handle here means allocateMemory itself threw, and there is only the record to
        // delete.
        if (record->memory)
            m_device.freeMemory(record->memory);
        delete record;
        throw;
    }
    ++m_liveAllocations;
    return record;
}

void MemoryAllocator::Free(Allocation allocation) noexcept
{
    // CreateBuffer and CreateImage rely on this when Allocate throws and their handle is still
    // null.
    if (!allocation)
        return;
    // One unmap is enough for any count, since nested maps share a single Vulkan mapping.
    if (allocation->mapCount > 0)
        m_device.unmapMemory(allocation->memory);
    m_device.freeMemory(allocation->memory);
    delete allocation;
    --m_liveAllocations;
}

void MemoryAllocator::CreateBuffer(const vk::BufferCreateInfo& bufferInfo, const AllocationCreateInfo& allocationInfo,
                                   vk::Buffer& buffer, Allocation& allocation, AllocationInfo* info)
{
    vk::Buffer created = m_device.createBuffer(bufferInfo);
    Allocation memory = nullptr;
    try
    {
        memory = Allocate(m_device.getBufferMemoryRequirements(created), allocationInfo);
        // The block serves this buffer alone, so offset 0 meets any alignment.
        m_device.bindBufferMemory(created, memory->memory, 0);
    }
    catch (...)
    {
        Free(memory);
        m_device.destroyBuffer(created);
        throw;
    }
    // The outputs are written only once binding has succeeded; after an exception the caller's
    // variables are unchanged.
    buffer = created;
    allocation = memory;
    if (info)
        *info = GetAllocationInfo(memory);
}

void MemoryAllocator::CreateImage(const vk::ImageCreateInfo& imageInfo, const AllocationCreateInfo& allocationInfo,
                                  vk::Image& image, Allocation& allocation, AllocationInfo* info)
{
    vk::Image created = m_device.createImage(imageInfo);
    Allocation memory = nullptr;
    try
    {
        memory = Allocate(m_device.getImageMemoryRequirements(created), allocationInfo);
        m_device.bindImageMemory(created, memory->memory, 0);
    }
    catch (...)
    {
        Free(memory);
        m_device.destroyImage(created);
        throw;
    }
    image = created;
    allocation = memory;
    if (info)
        *info = GetAllocationInfo(memory);
}

void MemoryAllocator::DestroyBuffer(vk::Buffer buffer, Allocation allocation) noexcept
{
    if (buffer)
        m_device.destroyBuffer(buffer);
    Free(allocation);
}

void MemoryAllocator::DestroyImage(vk::Image image, Allocation allocation) noexcept
{
    if (image)
        m_device.destroyImage(image);
    Free(allocation);
}

// Vulkan forbids mapping memory that is already mapped, so only the first call maps and later ones
// return the same address. Memory created with AllocationCreateMapped starts at count 1: a map
// makes it 2, the matching unmap 1, and the address stays valid.
void* MemoryAllocator::MapMemory(Allocation allocation)
{
    if (allocation->mapCount == 0)
        allocation->mapped = m_device.mapMemory(allocation->memory, 0, VK_WHOLE_SIZE);
    ++allocation->mapCount;
    return allocation->mapped;
}

void MemoryAllocator::UnmapMemory(Allocation allocation) noexcept
{
    assert(allocation->mapCount > 0);
    // With asserts compiled out, this keeps the unsigned count from wrapping below zero.
    if (allocation->mapCount == 0)
        return;
    if (--allocation->mapCount == 0)
    {
        m_device.unmapMemory(allocation->memory);
        allocation->mapped = nullptr;
    }
}

// Returns a snapshot: pMappedData is null if the memory is unmapped now, and a later map or unmap
// does not update it.
AllocationInfo MemoryAllocator::GetAllocationInfo(Allocation allocation) const
{
    AllocationInfo info;
    info.memoryType = allocation->memoryType;
    info.deviceMemory = allocation->memory;
    info.offset = 0;
    info.size = allocation->size;
    info.pMappedData = allocation->mapped;
    return info;
}
} // namespace hv
