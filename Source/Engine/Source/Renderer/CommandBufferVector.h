#pragma once
// One command buffer per swapchain image, allocated from (and freed back to)
// one pool in single calls.

#include "Engine/Source/Renderer/Owned.h"

#include <vector>
#include <vulkan/vulkan.hpp>

namespace hv
{
class CommandPool;

class CommandBufferVector : public IOwned<CommandPool>
{
  public:
    CommandBufferVector() = default;
    CommandBufferVector(CommandBufferVector&&) noexcept = default;
    CommandBufferVector& operator=(CommandBufferVector&& other) noexcept;
    ~CommandBufferVector() override;

    // Frees the current buffers (when valid), then allocates
    // info.commandBufferCount buffers from the pool with the given record.
    void Allocate(const vk::CommandBufferAllocateInfo& info, CommandPool& pool);
    // Frees every buffer in one call while valid; the list is emptied.
    void Free() noexcept;

    vk::CommandBuffer& operator[](size_t index) { return m_buffers[index]; }
    const vk::CommandBuffer& operator[](size_t index) const { return m_buffers[index]; }
    size_t size() const noexcept { return m_buffers.size(); }
    const std::vector<vk::CommandBuffer>& GetBuffers() const noexcept { return m_buffers; }

  private:
    std::vector<vk::CommandBuffer> m_buffers;
};
} // namespace hv
