/*
 * Decides which GPU the renderer uses. Choose runs IsSuitable on each candidate against the
 * owner's surface, then hands the plain results to ChooseIndex, which ranks them by device type.
 * The overloads taking a live device fetch its records and pass them to the static ones that hold
 * the rules. The instance and its surface must exist first, and Choose returns the handle without
 * storing it here.
 */
#include "Engine/Source/Renderer/PhysicalDevice.h"

#include "Engine/Source/Renderer/Renderer.h"

#include <set>
#include <stdexcept>
#include <string>

namespace hv
{
// With family 0 graphics-only and family 1 able to do both, graphics is first 0, then overwritten
// with 1, giving 1 and 1. With family 1 present-only the result is 0 and 1. If the families run
// out first, an index stays empty and IsComplete is false.
QueueFamilyIndices PhysicalDevice::FindQueueFamilies(std::span<const vk::QueueFamilyProperties> families,
                                                     const std::function<bool(uint32_t)>& canPresent)
{
    QueueFamilyIndices indices;
    for (uint32_t i = 0; i < families.size(); ++i)
    {
        if (families[i].queueFlags & vk::QueueFlagBits::eGraphics)
            indices.graphicsFamily = i;
        if (canPresent(i))
            indices.presentFamily = i;
        if (indices.IsComplete())
            break;
    }
    return indices;
}

QueueFamilyIndices PhysicalDevice::FindQueueFamilies(const Renderer& renderer, vk::PhysicalDevice candidate) const
{
    const vk::SurfaceKHR surface = renderer.GetInstance().GetSurface();
    std::vector<vk::QueueFamilyProperties> families = candidate.getQueueFamilyProperties();
    return FindQueueFamilies(families,
                             [&](uint32_t family) { return candidate.getSurfaceSupportKHR(family, surface) != 0; });
}

bool PhysicalDevice::CheckExtensionSupport(std::span<const vk::ExtensionProperties> available)
{
    // Strings rather than pointers, so that names compare by their text; erasing a name that is
    // not in the set does nothing.
    std::set<std::string> missing(DeviceExtensions.begin(), DeviceExtensions.end());
    for (const vk::ExtensionProperties& extension : available)
        missing.erase(extension.extensionName.data());
    return missing.empty();
}

bool PhysicalDevice::CheckExtensionSupport(vk::PhysicalDevice candidate) const
{
    std::vector<vk::ExtensionProperties> available = candidate.enumerateDeviceExtensionProperties();
    return CheckExtensionSupport(available);
}

bool PhysicalDevice::IsSuitable(vk::PhysicalDevice candidate) const
{
    if (!m_owner)
        throw std::logic_error("hv::PhysicalDevice: not linked to a renderer");
    // This test comes before the format and present mode queries because Vulkan allows those only
    // on a device that supports the surface.
    if (!FindQueueFamilies(*m_owner, candidate).IsComplete())
        return false;
    if (!CheckExtensionSupport(candidate))
        return false;
    const vk::SurfaceKHR surface = m_owner->GetInstance().GetSurface();
    if (candidate.getSurfaceFormatsKHR(surface).empty())
        return false;
    return !candidate.getSurfacePresentModesKHR(surface).empty();
}

int PhysicalDevice::TypePreference(vk::PhysicalDeviceType type) noexcept
{
    switch (type)
    {
    case vk::PhysicalDeviceType::eDiscreteGpu:
        return 0;
    case vk::PhysicalDeviceType::eIntegratedGpu:
        return 1;
    case vk::PhysicalDeviceType::eVirtualGpu:
        return 2;
    case vk::PhysicalDeviceType::eCpu:
        return 3;
    default:
        return 4;
    }
}

std::optional<size_t> PhysicalDevice::ChooseIndex(std::span<const vk::PhysicalDeviceType> types,
                                                  const std::vector<bool>& suitable)
{
    std::optional<size_t> best;
    // The strict comparison keeps the earlier device on a tie: integrated, discrete, discrete, all
    // suitable, gives index 1. If the discrete ones are unsuitable it gives 0.
    for (size_t i = 0; i < types.size() && i < suitable.size(); ++i)
        if (suitable[i] && (!best || TypePreference(types[i]) < TypePreference(types[*best])))
            best = i;
    return best;
}

vk::PhysicalDevice PhysicalDevice::Choose(const std::vector<vk::PhysicalDevice>& candidates) const
{
    // The two lists run parallel to candidates, so the chosen index applies to all three.
    std::vector<vk::PhysicalDeviceType> types;
    std::vector<bool> suitable;
    for (vk::PhysicalDevice candidate : candidates)
    {
        types.push_back(candidate.getProperties().deviceType);
        suitable.push_back(IsSuitable(candidate));
    }
    std::optional<size_t> chosen = ChooseIndex(types, suitable);
    // An empty candidate list ends here too.
    if (!chosen)
        throw std::runtime_error("No suitable Vulkan device: none of the " + std::to_string(candidates.size()) +
                                 " devices can draw and present to the window with " + DeviceExtensions[0]);
    return candidates[*chosen];
}
} // namespace hv
