/*
 * Creates one colour view per swapchain image and picks the swapchain's format, extent and image
 * count from the surface's reported limits. The three choosers are pure functions of their
 * arguments, while CreateImageViews works on the object and needs its images, format and owner
 * link set first.
 */
#include "Engine/Source/Renderer/Swapchain.h"

#include "Engine/Source/Renderer/Window.h"

#include <algorithm>
#include <stdexcept>

namespace hv
{
Swapchain::~Swapchain() = default; // views go before the swapchain: members die before the base

void Swapchain::CreateImageViews()
{
    imageViews.resize(images.size());
    for (size_t i = 0; i < images.size(); ++i)
    {
        vk::ImageViewCreateInfo info({}, images[i], vk::ImageViewType::e2D, format, {},
                                     vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1));
        imageViews[i].Create(*m_owner, info);
    }
}

vk::SurfaceFormatKHR Swapchain::ChooseSurfaceFormat(std::span<const vk::SurfaceFormatKHR> formats)
{
    if (formats.empty())
        throw std::invalid_argument("hv::Swapchain: the surface reports no format");
    if (formats.size() == 1 && formats[0].format == vk::Format::eUndefined)
        return {vk::Format::eR8G8B8A8Unorm, vk::ColorSpaceKHR::eSrgbNonlinear};
    for (const vk::SurfaceFormatKHR& candidate : formats)
    {
        const bool unorm8 =
            candidate.format == vk::Format::eR8G8B8Unorm || candidate.format == vk::Format::eB8G8R8Unorm ||
            candidate.format == vk::Format::eR8G8B8A8Unorm || candidate.format == vk::Format::eB8G8R8A8Unorm;
        // Both parts must match: an 8-bit unorm entry in another colour space is passed over.
        if (unorm8 && candidate.colorSpace == vk::ColorSpaceKHR::eSrgbNonlinear)
            return candidate;
    }
    return formats[0];
}

vk::Extent2D Swapchain::ChooseExtent(const vk::SurfaceCapabilitiesKHR& capabilities, const WindowSize& window)
{
    // Only the width is tested for the special value. With an allowed width of 1 to 4096, a window
    // 5000 wide gives 4096 and one 0 wide gives 1.
    if (capabilities.currentExtent.width != 0xFFFFFFFFu)
        return capabilities.currentExtent;
    return {std::clamp(window.width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width),
            std::clamp(window.height, capabilities.minImageExtent.height, capabilities.maxImageExtent.height)};
}

uint32_t Swapchain::ChooseImageCount(const vk::SurfaceCapabilitiesKHR& capabilities)
{
    // A maximum of 0 means no limit. Minimum 2 gives 3 images, or 2 when the maximum is also 2.
    uint32_t count = capabilities.minImageCount + 1;
    if (capabilities.maxImageCount != 0 && count > capabilities.maxImageCount)
        count = capabilities.maxImageCount;
    return count;
}
} // namespace hv
