#pragma once
// The chosen GPU and how it is chosen.
//
// A device is suitable when it has a graphics family and a family that can
// present to the window's surface, supports every extension of
// DeviceExtensions, and offers at least one surface format and present mode.
// Any device type may serve (the tests run on a CPU driver); among suitable
// devices the renderer prefers discrete, then integrated, virtual and CPU
// devices, and the first in enumeration order within a type.
//
// The queries run against the live device; the rules themselves are static
// functions over plain records so that they can be checked without a GPU.

#include "Engine/Source/Renderer/Owned.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace hv
{
class Renderer;

inline const std::vector<const char*> DeviceExtensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};

struct QueueFamilyIndices
{
    std::optional<uint32_t> graphicsFamily;
    std::optional<uint32_t> presentFamily;

    bool IsComplete() const noexcept { return graphicsFamily.has_value() && presentFamily.has_value(); }
};

class PhysicalDevice : public IOwned<Renderer>, public IVulkanType<vk::PhysicalDevice>
{
  public:
    PhysicalDevice() = default;
    PhysicalDevice(PhysicalDevice&&) noexcept = default;
    PhysicalDevice& operator=(PhysicalDevice&&) noexcept = default;

    // Tests on the owner renderer's surface, in this order: queue families,
    // extensions, surface formats and present modes.
    bool IsSuitable(vk::PhysicalDevice candidate) const;
    QueueFamilyIndices FindQueueFamilies(const Renderer& renderer, vk::PhysicalDevice candidate) const;
    bool CheckExtensionSupport(vk::PhysicalDevice candidate) const;

    // Picks among enumerated devices; throws std::runtime_error when none is suitable.
    vk::PhysicalDevice Choose(const std::vector<vk::PhysicalDevice>& candidates) const;

    vk::DeviceSize GetMinUniformBufferOffsetAlignment() const noexcept
    {
        return properties.limits.minUniformBufferOffsetAlignment;
    }

    // Walks families in index order; each index is the last family, up to the
    // first index at which both are known, that has the property.
    static QueueFamilyIndices FindQueueFamilies(std::span<const vk::QueueFamilyProperties> families,
                                                const std::function<bool(uint32_t)>& canPresent);
    static bool CheckExtensionSupport(std::span<const vk::ExtensionProperties> available);
    // Lower is preferred.
    static int TypePreference(vk::PhysicalDeviceType type) noexcept;
    // Index of the preferred suitable device, if any: best type first, then enumeration order.
    static std::optional<size_t> ChooseIndex(std::span<const vk::PhysicalDeviceType> types,
                                             const std::vector<bool>& suitable);

    QueueFamilyIndices queueFamilyIndices;
    vk::PhysicalDeviceProperties properties;
};
} // namespace hv
