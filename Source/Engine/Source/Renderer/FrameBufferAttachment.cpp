/*
 * Keeps an image, a view of it and a sampler together as one target that is created, moved and
 * released as a unit. Create releases the previous set first, so it can be called again, for
 * example with a new extent, and GetDescriptorImageInfo then pairs the sampler with the view for
 * binding.
 */
#include "Engine/Source/Renderer/FrameBufferAttachment.h"

namespace hv
{
FrameBufferAttachment& FrameBufferAttachment::operator=(FrameBufferAttachment&& other) noexcept
{
    if (this != &other)
    {
        // Destroy also clears m_valid, so it has to run before the base assignment, not after it.
        Destroy();
        IOwned::operator=(std::move(other));
        image = std::move(other.image);
        view = std::move(other.view);
        sampler = std::move(other.sampler);
        format = other.format;
    }
    return *this;
}

FrameBufferAttachment::~FrameBufferAttachment()
{
    Destroy();
}

void FrameBufferAttachment::Destroy() noexcept
{
    image.Destroy();
    view.Destroy();
    sampler.Destroy();
    m_valid = false;
}

void FrameBufferAttachment::Create(vk::Format attachmentFormat, vk::ImageAspectFlags aspect,
                                   const vk::ImageCreateInfo& imageInfo, const vk::SamplerCreateInfo& samplerInfo,
                                   Device& device)
{
    Destroy();
    Link(&device);
    format = attachmentFormat;
    image.Create(imageInfo, AllocationCreateInfo{0, MemoryUsage::GpuOnly}, device);
    // The view needs the image's handle, so the image comes first. It covers mip level 0 and layer
    // 0 only, whatever counts imageInfo asks for.
    view.Create(device, vk::ImageViewCreateInfo({}, image.Get(), vk::ImageViewType::e2D, format, {},
                                                vk::ImageSubresourceRange(aspect, 0, 1, 0, 1)));
    sampler.Create(device, samplerInfo);
}

vk::DescriptorImageInfo FrameBufferAttachment::GetDescriptorImageInfo(vk::ImageLayout layout) const
{
    return vk::DescriptorImageInfo(sampler.Get(), view.Get(), layout);
}
} // namespace hv
