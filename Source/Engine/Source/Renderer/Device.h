#pragma once
// The logical device with its two queues and its memory allocator. Resources
// reach the renderer-wide objects they need (command pool, descriptors,
// swapchain image count) through the owner chain device -> physical device ->
// renderer, so any hv::Device made by hv::Renderer::Initialise answers them.

#include "Engine/Source/Renderer/MemoryAllocator.h"
#include "Engine/Source/Renderer/Owned.h"

#include <cstdint>
#include <memory>
#include <vulkan/vulkan.hpp>

namespace hv
{
class CommandPool;
class DescriptorPool;
class Descriptors;
class PhysicalDevice;
class Renderer;

class Device : public IOwned<PhysicalDevice>, public IVulkanType<vk::Device>
{
  public:
    Device() = default;
    Device(Device&&) noexcept = default;
    Device& operator=(Device&& other) noexcept;
    ~Device() override;

    // The memory allocator first, then the logical device; only while valid.
    void Destroy() noexcept;

    void CreateAllocator(vk::PhysicalDevice physicalDevice, vk::Instance instance);
    MemoryAllocator& GetAllocator() const;
    bool HasAllocator() const noexcept { return m_allocator != nullptr; }

    vk::Queue GetGraphicsQueue() const noexcept { return m_graphicsQueue; }
    vk::Queue GetPresentQueue() const noexcept { return m_presentQueue; }
    void SetQueues(vk::Queue graphics, vk::Queue present) noexcept
    {
        m_graphicsQueue = graphics;
        m_presentQueue = present;
    }

    PhysicalDevice& GetPhysicalDevice() const;
    Renderer& GetRenderer() const;
    CommandPool& GetCommandPool() const;

    uint64_t GetSwapchainImageCount() const;
    uint32_t GetImageIndex() const;
    Descriptors& GetDescriptors() const;
    DescriptorPool& GetDescriptorPool() const;

  private:
    std::unique_ptr<MemoryAllocator> m_allocator;
    vk::Queue m_graphicsQueue;
    vk::Queue m_presentQueue;
};
} // namespace hv
