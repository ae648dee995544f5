#pragma once
// An off-screen render target: image, view and sampler. No layout transition
// is made here; the passes that render into it record their own.

#include "Engine/Source/Renderer/DeviceHandle.h"
#include "Engine/Source/Renderer/Image.h"
#include "Engine/Source/Renderer/Owned.h"

#include <vulkan/vulkan.hpp>

namespace hv
{
class FrameBufferAttachment : public IOwned<Device>
{
  public:
    FrameBufferAttachment() = default;
    FrameBufferAttachment(FrameBufferAttachment&&) noexcept = default;
    FrameBufferAttachment& operator=(FrameBufferAttachment&& other) noexcept;
    ~FrameBufferAttachment() override;

    void Create(vk::Format format, vk::ImageAspectFlags aspect, const vk::ImageCreateInfo& imageInfo,
                const vk::SamplerCreateInfo& samplerInfo, Device& device);
    // The image, then the view and the sampler, each while valid.
    void Destroy() noexcept;

    vk::DescriptorImageInfo GetDescriptorImageInfo(vk::ImageLayout layout) const;

    Image image;
    ImageView view;
    Sampler sampler;
    vk::Format format = vk::Format::eUndefined;
};
} // namespace hv
