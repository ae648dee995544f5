/*
 * Creates the pool and provides one-shot command buffers in two halves, begin and end, between
 * which the caller records its commands.
 */
#include "Engine/Source/Renderer/CommandPool.h"

namespace hv
{
void CommandPool::Create(Device& device, const vk::CommandPoolCreateInfo& info)
{
    Destroy();
    Link(&device);
    Get() = device.createCommandPool(info);
}

vk::UniqueCommandBuffer CommandPool::BeginSingleTimeCommands()
{
    vk::CommandBufferAllocateInfo info(Get(), vk::CommandBufferLevel::ePrimary, 1);
    std::vector<vk::UniqueCommandBuffer> buffers = m_owner->allocateCommandBuffersUnique(info);
    buffers[0]->begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
    return std::move(buffers[0]);
}

void CommandPool::EndSingleTimeCommands(vk::CommandBuffer commandBuffer)
{
    commandBuffer.end();
    vk::Queue queue = m_owner->GetGraphicsQueue();
    queue.submit(vk::SubmitInfo({}, {}, commandBuffer));
    // The caller frees the command buffer next, which Vulkan forbids while it is still executing.
    queue.waitIdle();
}
} // namespace hv
