#pragma once
// The renderer's one command pool and its one-shot command buffers.
//
// Uploads and layout changes outside the frame are synchronous: a one-shot
// buffer is submitted alone and the graphics queue is waited on until idle.
// Since every frame already ends with the device idle, such an upload between
// frames never waits on a frame.

#include "Engine/Source/Renderer/DeviceHandle.h"

#include <vulkan/vulkan.hpp>

namespace hv
{
class CommandPool : public DeviceHandle<vk::CommandPool>
{
  public:
    void Create(Device& device, const vk::CommandPoolCreateInfo& info);

    // A primary command buffer, begun for one submission; freed when the
    // handle is dropped (after EndSingleTimeCommands).
    vk::UniqueCommandBuffer BeginSingleTimeCommands();
    // Ends it, submits it alone to the graphics queue and waits for the queue.
    void EndSingleTimeCommands(vk::CommandBuffer commandBuffer);
};

// Records through fn into a one-shot command buffer of the device's pool and
// waits for it to finish.
template <typename Fn> void RunSingleTimeCommands(CommandPool& pool, Fn&& fn)
{
    vk::UniqueCommandBuffer cmd = pool.BeginSingleTimeCommands();
    fn(*cmd);
    pool.EndSingleTimeCommands(*cmd);
}
} // namespace hv
