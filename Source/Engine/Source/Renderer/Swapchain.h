#pragma once
// The swapchain, its images and their views, and the rules that pick its
// format, size and image count from what the surface reports.

#include "Engine/Source/Renderer/DeviceHandle.h"
#include "Engine/Source/Renderer/Owned.h"

#include <cstdint>
#include <span>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace hv
{
class Device;
struct WindowSize;

class Swapchain : public DeviceHandle<vk::SwapchainKHR>
{
  public:
    Swapchain() = default;
    Swapchain(Swapchain&&) noexcept = default;
    Swapchain& operator=(Swapchain&&) noexcept = default;
    ~Swapchain() override;

    // Resizes the view list to the image count and makes one colour view per image.
    void CreateImageViews();

    // A single undefined format means "anything": R8G8B8A8 unorm, sRGB
    // non-linear. Else the first 8-bit unorm RGB/BGR(A) entry in sRGB
    // non-linear space, else the first entry. Needs at least one entry.
    static vk::SurfaceFormatKHR ChooseSurfaceFormat(std::span<const vk::SurfaceFormatKHR> formats);
    // The current extent, unless the surface leaves it to the window
    // (width 0xFFFFFFFF): then the window size clamped to the allowed range.
    static vk::Extent2D ChooseExtent(const vk::SurfaceCapabilitiesKHR& capabilities, const WindowSize& window);
    // One more than the minimum, lowered to the maximum when there is one.
    static uint32_t ChooseImageCount(const vk::SurfaceCapabilitiesKHR& capabilities);

    std::vector<vk::Image> images;
    std::vector<ImageView> imageViews;
    vk::Format format = vk::Format::eUndefined;
    vk::Extent2D extent;
    vk::ImageUsageFlags usage; // what the images were made for
};
} // namespace hv
