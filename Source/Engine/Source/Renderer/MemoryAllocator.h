#pragma once
// GPU memory for buffers and images.
//
// A deliberately small allocator: one VkDeviceMemory per resource, chosen by a
// coarse memory usage in the manner of the usual Vulkan allocators. Memory that
// the CPU writes is always host-visible and host-coherent, because nothing in
// the renderer flushes or invalidates mapped ranges. Mapping is counted, so a
// persistently mapped allocation can also be mapped and unmapped around a
// write without losing its persistent address.

#include <cstdint>
#include <optional>
#include <vulkan/vulkan.hpp>

namespace hv
{
enum class MemoryUsage : uint32_t
{
    Unknown = 0,
    GpuOnly = 1,
    CpuOnly = 2,
    CpuToGpu = 3,
    GpuToCpu = 4,
};

// Allocation flags (bit values as the renderer's callers pass them).
enum AllocationCreateFlagBits : uint32_t
{
    AllocationCreateMapped = 0x4, // map the memory at creation and keep it mapped
};

struct AllocationCreateInfo
{
    uint32_t flags = 0;
    MemoryUsage usage = MemoryUsage::Unknown;
};

struct AllocationInfo
{
    uint32_t memoryType = 0;
    vk::DeviceMemory deviceMemory;
    vk::DeviceSize offset = 0;
    vk::DeviceSize size = 0;
    void* pMappedData = nullptr;
};

struct AllocationRecord;
using Allocation = AllocationRecord*;

class MemoryAllocator
{
  public:
    MemoryAllocator(vk::PhysicalDevice physicalDevice, vk::Device device, vk::Instance instance);
    ~MemoryAllocator();
    MemoryAllocator(const MemoryAllocator&) = delete;
    MemoryAllocator& operator=(const MemoryAllocator&) = delete;

    // Create the resource, its memory and bind them. Throw the Vulkan-Hpp error
    // of the failed call, or std::runtime_error when no memory type fits; on
    // failure nothing is left allocated.
    void CreateBuffer(const vk::BufferCreateInfo& bufferInfo, const AllocationCreateInfo& allocationInfo,
                      vk::Buffer& buffer, Allocation& allocation, AllocationInfo* info);
    void CreateImage(const vk::ImageCreateInfo& imageInfo, const AllocationCreateInfo& allocationInfo, vk::Image& image,
                     Allocation& allocation, AllocationInfo* info);
    void DestroyBuffer(vk::Buffer buffer, Allocation allocation) noexcept;
    void DestroyImage(vk::Image image, Allocation allocation) noexcept;

    void* MapMemory(Allocation allocation);
    void UnmapMemory(Allocation allocation) noexcept;
    AllocationInfo GetAllocationInfo(Allocation allocation) const;

    // Live allocations; every resource released brings it back down.
    size_t GetAllocationCount() const noexcept { return m_liveAllocations; }

    // The memory type for a resource whose acceptable types are typeBits:
    // every required property present, then as many preferred ones (and as
    // few unwanted ones) as possible, lowest index on a tie.
    static std::optional<uint32_t> FindMemoryType(const vk::PhysicalDeviceMemoryProperties& properties,
                                                  uint32_t typeBits, const AllocationCreateInfo& info);

  private:
    Allocation Allocate(const vk::MemoryRequirements& requirements, const AllocationCreateInfo& info);
    void Free(Allocation allocation) noexcept;

    vk::PhysicalDevice m_physicalDevice;
    vk::Device m_device;
    vk::PhysicalDeviceMemoryProperties m_memoryProperties;
    size_t m_liveAllocations = 0;
};
} // namespace hv
