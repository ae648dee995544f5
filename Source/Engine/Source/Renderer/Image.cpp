/*
 * Owns one device image with its memory and records the barriers that change its layout. Create
 * takes both from the device's allocator and keeps a pointer to it, so that Destroy can hand them
 * back. General transitions look up their masks in a table by layout pair, while three fixed ones
 * between colour attachment, undefined and shader read bring their own. The current layout is not
 * stored anywhere, so callers must pass, or pick the function for, the layout the image is really
 * in.
 */
#include "Engine/Source/Renderer/Image.h"

#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Device.h"

#include <stdexcept>
#include <string>

namespace hv
{
namespace
{
using Layout = vk::ImageLayout;
using Access = vk::AccessFlagBits;
using Stage = vk::PipelineStageFlagBits;

// One supported pair of layouts, in one direction only, with the masks its barrier uses.
struct TransitionRow
{
    Layout oldLayout;
    Layout newLayout;
    LayoutTransition masks;
};

// Searched from the top by exact pair, so a direction without a row is unsupported even when its
// reverse has one. An undefined old layout lets the device discard the contents, so those rows
// name no earlier access. Colour attachment to shader read is not here;
// RecordColorAttachmentToShaderRead handles it.
const TransitionRow kTransitions[] = {
    {Layout::eUndefined,
     Layout::eColorAttachmentOptimal,
     {{},
      Access::eColorAttachmentRead | Access::eColorAttachmentWrite,
      Stage::eTopOfPipe,
      Stage::eColorAttachmentOutput}},
    {Layout::eUndefined,
     Layout::eDepthStencilAttachmentOptimal,
     {{},
      Access::eDepthStencilAttachmentRead | Access::eDepthStencilAttachmentWrite,
      Stage::eTopOfPipe,
      Stage::eEarlyFragmentTests}},
    {Layout::eUndefined, Layout::eTransferSrcOptimal, {{}, Access::eTransferRead, Stage::eTopOfPipe, Stage::eTransfer}},
    {Layout::eUndefined,
     Layout::eTransferDstOptimal,
     {{}, Access::eTransferWrite, Stage::eTopOfPipe, Stage::eTransfer}},
    {Layout::eDepthStencilAttachmentOptimal,
     Layout::eTransferSrcOptimal,
     {Access::eDepthStencilAttachmentRead, Access::eTransferRead, Stage::eEarlyFragmentTests, Stage::eTransfer}},
    {Layout::eDepthStencilAttachmentOptimal,
     Layout::eTransferDstOptimal,
     {Access::eDepthStencilAttachmentRead | Access::eDepthStencilAttachmentWrite, Access::eTransferWrite,
      Stage::eEarlyFragmentTests, Stage::eTransfer}},
    {Layout::eTransferSrcOptimal,
     Layout::eDepthStencilAttachmentOptimal,
     {{},
      Access::eDepthStencilAttachmentRead | Access::eDepthStencilAttachmentWrite,
      Stage::eTopOfPipe,
      Stage::eEarlyFragmentTests}},
    {Layout::eTransferSrcOptimal,
     Layout::eTransferDstOptimal,
     {{}, Access::eTransferWrite, Stage::eTopOfPipe, Stage::eTransfer}},
    {Layout::eTransferDstOptimal,
     Layout::eTransferSrcOptimal,
     {{}, Access::eTransferRead, Stage::eTransfer, Stage::eTransfer}},
    {Layout::eTransferDstOptimal,
     Layout::eDepthStencilAttachmentOptimal,
     {{},
      Access::eDepthStencilAttachmentRead | Access::eDepthStencilAttachmentWrite,
      Stage::eTopOfPipe,
      Stage::eEarlyFragmentTests}},
    {Layout::eTransferDstOptimal,
     Layout::eShaderReadOnlyOptimal,
     {{}, Access::eShaderRead | Access::eShaderWrite, Stage::eTopOfPipe, Stage::eFragmentShader}},
};
} // namespace

// Each base moves only its own part of other, so passing other twice is fine. The exchanges leave
// the source without allocator or allocation, so its destructor has nothing to give back.
Image::Image(Image&& other) noexcept
    : IOwned(std::move(other)), IVulkanType(std::move(other)), m_allocator(std::exchange(other.m_allocator, nullptr)),
      m_allocation(std::exchange(other.m_allocation, nullptr)),
      m_allocationInfo(std::exchange(other.m_allocationInfo, {}))
{
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other)
    {
        // Must come before the assignments: it frees the current image through the current
        // m_allocator, which is replaced below. The self-check above keeps an image from
        // destroying itself here.
        Destroy();
        IOwned::operator=(std::move(other));
        IVulkanType::operator=(std::move(other));
        m_allocator = std::exchange(other.m_allocator, nullptr);
        m_allocation = std::exchange(other.m_allocation, nullptr);
        m_allocationInfo = std::exchange(other.m_allocationInfo, {});
    }
    return *this;
}

Image::~Image()
{
    Destroy();
}

void Image::Destroy() noexcept
{
    // An image created with a zero extent has neither handle nor allocation, so the allocator is
    // not called for it. Clearing the members afterwards makes a second Destroy harmless.
    if (m_valid && m_allocator && (Get() || m_allocation))
        m_allocator->DestroyImage(Get(), m_allocation);
    ResetHandle();
    m_allocation = nullptr;
    m_allocationInfo = {};
    m_valid = false;
}

void Image::Create(const vk::ImageCreateInfo& imageInfo, const AllocationCreateInfo& allocationInfo, Device& device)
{
    // Runs before the allocator pointer is replaced, so an old image goes back to the allocator it
    // came from.
    Destroy();
    Link(&device);
    m_allocator = &device.GetAllocator();
    const vk::Extent3D& e = imageInfo.extent;
    // An extent such as 0 by 720 is not an error: the object stays linked to the device but its
    // handle stays null, since Vulkan does not allow an image with a zero dimension.
    if (e.width == 0 || e.height == 0 || e.depth == 0 || imageInfo.mipLevels == 0 || imageInfo.arrayLayers == 0)
        return;
    vk::Image image;
    m_allocator->CreateImage(imageInfo, allocationInfo, image, m_allocation, &m_allocationInfo);
    Get() = image;
}

void Image::Create2D(vk::Extent2D extent, vk::Format format, uint32_t mipLevels, vk::ImageTiling tiling,
                     vk::ImageUsageFlags usage, vk::ImageLayout layout, vk::ImageAspectFlags aspect, Device& device)
{
    // Vulkan does not let an image start in an arbitrary layout, so it is created undefined and
    // the requested layout is reached by the barrier below.
    vk::ImageCreateInfo info({}, vk::ImageType::e2D, format, vk::Extent3D(extent.width, extent.height, 1), mipLevels, 1,
                             vk::SampleCountFlagBits::e1, tiling, usage, vk::SharingMode::eExclusive, {},
                             vk::ImageLayout::eUndefined);
    Create(info, AllocationCreateInfo{0, MemoryUsage::GpuOnly}, device);
    // The pair from undefined to the requested layout must be in the table. Asking for
    // eShaderReadOnlyOptimal, for instance, throws here, after the image has been created.
    TransitionLayout(vk::ImageLayout::eUndefined, layout, aspect, mipLevels);
}

// Gives an empty result for an unlisted pair, which includes equal old and new layouts.
std::optional<LayoutTransition> Image::FindTransition(vk::ImageLayout oldLayout, vk::ImageLayout newLayout)
{
    for (const TransitionRow& row : kTransitions)
        if (row.oldLayout == oldLayout && row.newLayout == newLayout)
            return row.masks;
    return std::nullopt;
}

void Image::RecordTransition(vk::CommandBuffer commandBuffer, vk::ImageLayout oldLayout, vk::ImageLayout newLayout,
                             vk::ImageAspectFlags aspect, uint32_t mipLevels) const
{
    std::optional<LayoutTransition> masks = FindTransition(oldLayout, newLayout);
    if (!masks)
        throw std::invalid_argument("hv::Image::RecordTransition: unsupported layout transition " +
                                    vk::to_string(oldLayout) + " -> " + vk::to_string(newLayout));
    // Equal queue family indices mean no ownership transfer. The barrier covers mipLevels levels
    // from level 0 and the first layer only.
    vk::ImageMemoryBarrier barrier(masks->srcAccess, masks->dstAccess, oldLayout, newLayout, 0, 0, Get(),
                                   vk::ImageSubresourceRange(aspect, 0, mipLevels, 0, 1));
    commandBuffer.pipelineBarrier(masks->srcStage, masks->dstStage, {}, {}, {}, barrier);
}

// For an unsupported pair the call with a null command buffer never reaches the barrier:
// RecordTransition repeats the lookup and throws first.
void Image::TransitionLayout(vk::ImageLayout oldLayout, vk::ImageLayout newLayout, vk::ImageAspectFlags aspect,
                             uint32_t mipLevels) const
{
    // Reject before allocating a command buffer.
    if (!FindTransition(oldLayout, newLayout))
        RecordTransition(nullptr, oldLayout, newLayout, aspect, mipLevels);
    // Takes the command pool from the owning device, so Create must have linked the image before
    // this is called.
    RunSingleTimeCommands(m_owner->GetCommandPool(), [&](vk::CommandBuffer cmd)
                          { RecordTransition(cmd, oldLayout, newLayout, aspect, mipLevels); });
}

void Image::RecordFixedBarrier(vk::CommandBuffer commandBuffer, vk::ImageLayout oldLayout, vk::ImageLayout newLayout,
                               vk::AccessFlags srcAccess, vk::AccessFlags dstAccess, vk::PipelineStageFlags srcStage,
                               vk::PipelineStageFlags dstStage) const
{
    // Unlike RecordTransition, this consults no table and covers every mip level and layer, but
    // only the colour aspect, so it does not suit depth images.
    vk::ImageMemoryBarrier barrier(srcAccess, dstAccess, oldLayout, newLayout, VK_QUEUE_FAMILY_IGNORED,
                                   VK_QUEUE_FAMILY_IGNORED, Get(),
                                   vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0,
                                                             VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS));
    commandBuffer.pipelineBarrier(srcStage, dstStage, vk::DependencyFlagBits::eByRegion, {}, {}, barrier);
}

void Image::RecordColorAttachmentToShaderRead(vk::CommandBuffer commandBuffer) const
{
    // Makes finished colour writes visible to fragment shader reads. A read in another stage, such
    // as vertex or compute, is not covered by this barrier.
    RecordFixedBarrier(commandBuffer, Layout::eColorAttachmentOptimal, Layout::eShaderReadOnlyOptimal,
                       Access::eColorAttachmentWrite, Access::eShaderRead, Stage::eColorAttachmentOutput,
                       Stage::eFragmentShader);
}

void Image::RecordShaderReadToColorAttachment(vk::CommandBuffer commandBuffer) const
{
    // Holds back new attachment output until earlier fragment shaders have finished sampling. The
    // attachment read access is included because blending and loading the old contents read the
    // target too.
    RecordFixedBarrier(commandBuffer, Layout::eShaderReadOnlyOptimal, Layout::eColorAttachmentOptimal,
                       Access::eShaderRead, Access::eColorAttachmentRead | Access::eColorAttachmentWrite,
                       Stage::eFragmentShader, Stage::eColorAttachmentOutput);
}

void Image::RecordUndefinedToShaderRead(vk::CommandBuffer commandBuffer) const
{
    // Leaves the contents undefined, so it suits an image whose old texels are not needed. With no
    // earlier access to wait for, the source mask is empty and the stage is the top of the pipe.
    RecordFixedBarrier(commandBuffer, Layout::eUndefined, Layout::eShaderReadOnlyOptimal, {}, Access::eShaderRead,
                       Stage::eTopOfPipe, Stage::eFragmentShader);
}
} // namespace hv
