#pragma once
// A device image with its memory, and the layout barriers the renderer and
// the game's passes record on images.
//
// Only the layout pairs of the transition table are supported; any other pair
// is rejected (std::invalid_argument) rather than recorded with guessed stages.

#include "Engine/Source/Renderer/MemoryAllocator.h"
#include "Engine/Source/Renderer/Owned.h"

#include <optional>
#include <vulkan/vulkan.hpp>

namespace hv
{
class Device;

struct LayoutTransition
{
    vk::AccessFlags srcAccess;
    vk::AccessFlags dstAccess;
    vk::PipelineStageFlags srcStage;
    vk::PipelineStageFlags dstStage;
    bool operator==(const LayoutTransition&) const = default;
};

class Image : public IOwned<Device>, public IVulkanType<vk::Image>
{
  public:
    Image() = default;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    ~Image() override;

    // Links and remembers the allocator; creates the image and its memory
    // only when every extent, mip and layer count is non-zero.
    void Create(const vk::ImageCreateInfo& imageInfo, const AllocationCreateInfo& allocationInfo, Device& device);
    // 2-D, one layer, one sample, exclusive, GPU-only memory; then a
    // transition from undefined to the given layout.
    void Create2D(vk::Extent2D extent, vk::Format format, uint32_t mipLevels, vk::ImageTiling tiling,
                  vk::ImageUsageFlags usage, vk::ImageLayout layout, vk::ImageAspectFlags aspect, Device& device);
    void Destroy() noexcept;

    void RecordTransition(vk::CommandBuffer commandBuffer, vk::ImageLayout oldLayout, vk::ImageLayout newLayout,
                          vk::ImageAspectFlags aspect, uint32_t mipLevels) const;
    void TransitionLayout(vk::ImageLayout oldLayout, vk::ImageLayout newLayout, vk::ImageAspectFlags aspect,
                          uint32_t mipLevels) const;
    void RecordColorAttachmentToShaderRead(vk::CommandBuffer commandBuffer) const;
    void RecordShaderReadToColorAttachment(vk::CommandBuffer commandBuffer) const;
    void RecordUndefinedToShaderRead(vk::CommandBuffer commandBuffer) const;

    // Access masks and stages of a supported layout pair.
    static std::optional<LayoutTransition> FindTransition(vk::ImageLayout oldLayout, vk::ImageLayout newLayout);

    const AllocationInfo& GetAllocationInfo() const noexcept { return m_allocationInfo; }

  private:
    void RecordFixedBarrier(vk::CommandBuffer commandBuffer, vk::ImageLayout oldLayout, vk::ImageLayout newLayout,
                            vk::AccessFlags srcAccess, vk::AccessFlags dstAccess, vk::PipelineStageFlags srcStage,
                            vk::PipelineStageFlags dstStage) const;

    MemoryAllocator* m_allocator = nullptr;
    Allocation m_allocation = nullptr;
    AllocationInfo m_allocationInfo;
};
} // namespace hv
