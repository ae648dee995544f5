#pragma once
// Wrappers of Vulkan handles that the logical device creates and destroys and
// that hold nothing else: semaphores, fences, views, samplers, pools. Each is
// an hv::DeviceHandle over its Vulkan-Hpp handle; vk::Device::destroy has an
// overload for every one of them.

#include "Engine/Source/Renderer/Device.h"
#include "Engine/Source/Renderer/Owned.h"

#include <vulkan/vulkan.hpp>

namespace hv
{
template <typename Handle> class DeviceHandle : public IOwned<Device>, public IVulkanType<Handle>
{
  public:
    DeviceHandle() = default;
    DeviceHandle(DeviceHandle&&) noexcept = default;
    DeviceHandle& operator=(DeviceHandle&& other) noexcept
    {
        if (this != &other)
        {
            Destroy();
            IOwned<Device>::operator=(std::move(other));
            IVulkanType<Handle>::operator=(std::move(other));
        }
        return *this;
    }
    ~DeviceHandle() override { Destroy(); }

    // Releases the handle through the owner device while valid.
    void Destroy() noexcept
    {
        if (this->m_valid && this->m_owner && this->Get())
            this->m_owner->Get().destroy(this->Get());
        this->ResetHandle();
        this->m_valid = false;
    }
};

class Semaphore : public DeviceHandle<vk::Semaphore>
{
  public:
    void Create(Device& device, const vk::SemaphoreCreateInfo& info = {});
};

class Fence : public DeviceHandle<vk::Fence>
{
  public:
    void Create(Device& device, const vk::FenceCreateInfo& info = {});
};

class ImageView : public DeviceHandle<vk::ImageView>
{
  public:
    void Create(Device& device, const vk::ImageViewCreateInfo& info);
};

class Sampler : public DeviceHandle<vk::Sampler>
{
  public:
    void Create(Device& device, const vk::SamplerCreateInfo& info);
};

class DescriptorPool : public DeviceHandle<vk::DescriptorPool>
{
  public:
    void Create(Device& device, const vk::DescriptorPoolCreateInfo& info);
};
} // namespace hv
