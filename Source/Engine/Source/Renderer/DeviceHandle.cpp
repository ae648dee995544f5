#include "Engine/Source/Renderer/DeviceHandle.h"

namespace hv
{
// Each create links first and then creates, so that a throwing create leaves
// a valid-but-null wrapper whose release is a no-op.

void Semaphore::Create(Device& device, const vk::SemaphoreCreateInfo& info)
{
    Destroy();
    Link(&device);
    Get() = device.createSemaphore(info);
}

void Fence::Create(Device& device, const vk::FenceCreateInfo& info)
{
    Destroy();
    Link(&device);
    Get() = device.createFence(info);
}

void ImageView::Create(Device& device, const vk::ImageViewCreateInfo& info)
{
    Destroy();
    Link(&device);
    Get() = device.createImageView(info);
}

void Sampler::Create(Device& device, const vk::SamplerCreateInfo& info)
{
    Destroy();
    Link(&device);
    Get() = device.createSampler(info);
}

void DescriptorPool::Create(Device& device, const vk::DescriptorPoolCreateInfo& info)
{
    Destroy();
    Link(&device);
    Get() = device.createDescriptorPool(info);
}
} // namespace hv
