/*
 * Tears down the logical device and answers lookups through its owner. A move assignment releases
 * the current device before taking over the other, and the lookups climb from the physical device
 * to the renderer anew on each call, caching nothing. A missing link or allocator throws
 * std::logic_error instead of giving a null reference.
 */
#include "Engine/Source/Renderer/Device.h"

#include "Engine/Source/Renderer/PhysicalDevice.h"
#include "Engine/Source/Renderer/Renderer.h"

#include <stdexcept>

namespace hv
{
Device& Device::operator=(Device&& other) noexcept
{
    // Without this test a self-assignment would destroy the very device it is about to keep.
    if (this != &other)
    {
        Destroy();
        IOwned::operator=(std::move(other));
        IVulkanType::operator=(std::move(other));
        m_allocator = std::move(other.m_allocator);
        m_graphicsQueue = std::exchange(other.m_graphicsQueue, nullptr);
        m_presentQueue = std::exchange(other.m_presentQueue, nullptr);
    }
    return *this;
}

Device::~Device()
{
    Destroy();
}

void Device::Destroy() noexcept
{
    if (m_valid)
    {
        // The allocator's memory belongs to the logical device, so it has to be given back while
        // that device still exists.
        m_allocator.reset();
        if (Get())
            Get().destroy();
    }
    m_allocator.reset();
    ResetHandle();
    // Queues belong to the device and end with it, so they are forgotten here, not destroyed.
    m_graphicsQueue = nullptr;
    m_presentQueue = nullptr;
    m_valid = false;
}

void Device::CreateAllocator(vk::PhysicalDevice physicalDevice, vk::Instance instance)
{
    m_allocator = std::make_unique<MemoryAllocator>(physicalDevice, Get(), instance);
}

MemoryAllocator& Device::GetAllocator() const
{
    if (!m_allocator)
        throw std::logic_error("hv::Device: no memory allocator (device not created by the renderer)");
    return *m_allocator;
}

PhysicalDevice& Device::GetPhysicalDevice() const
{
    if (!m_owner)
        throw std::logic_error("hv::Device: not linked to a physical device");
    return *m_owner;
}

Renderer& Device::GetRenderer() const
{
    Renderer* renderer = GetPhysicalDevice().GetOwner();
    if (!renderer)
        throw std::logic_error("hv::Device: the physical device is not linked to a renderer");
    return *renderer;
}

CommandPool& Device::GetCommandPool() const
{
    return GetRenderer().GetCommandPool();
}

uint64_t Device::GetSwapchainImageCount() const
{
    return GetRenderer().GetSwapchainImageCount();
}

uint32_t Device::GetImageIndex() const
{
    return GetRenderer().GetImageIndex();
}

Descriptors& Device::GetDescriptors() const
{
    return GetRenderer().GetDescriptors();
}

DescriptorPool& Device::GetDescriptorPool() const
{
    return GetRenderer().GetDescriptorPool();
}
} // namespace hv
