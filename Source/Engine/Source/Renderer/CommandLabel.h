#pragma once
// Named, coloured command labels around a pass's commands. The passes open and
// close them where a debugger would show their work; this renderer loads no
// debug-utils extension, so both operations record nothing.

#include <array>
#include <string_view>
#include <vulkan/vulkan.hpp>

namespace hv
{
inline void BeginCommandLabel(vk::CommandBuffer commandBuffer, std::string_view name,
                              const std::array<float, 4>& colour)
{
    (void)commandBuffer;
    (void)name;
    (void)colour;
}

inline void EndCommandLabel(vk::CommandBuffer commandBuffer)
{
    (void)commandBuffer;
}
} // namespace hv
