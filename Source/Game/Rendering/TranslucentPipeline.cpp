#include "Game/Rendering/TranslucentPipeline.h"

#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Device.h"
#include "Game/Rendering/ForwardPipeline.h"

#include <stdexcept>

void TranslucentPipeline::Initialise(hv::Device& device)
{
    if (forward == nullptr)
        throw std::logic_error("TranslucentPipeline: it records through the object pass, and there is none");
    Link(&device);
}

void TranslucentPipeline::CreatePipeline()
{
    hv::Device& device = *GetOwner();
    commandBuffers.Allocate(vk::CommandBufferAllocateInfo(device.GetCommandPool().Get(),
                                                          vk::CommandBufferLevel::ePrimary,
                                                          static_cast<uint32_t>(device.GetSwapchainImageCount())),
                            device.GetCommandPool());
    for (hv::Semaphore& semaphore : semaphores)
        semaphore.Create(device, vk::SemaphoreCreateInfo());
}

vk::CommandBuffer* TranslucentPipeline::Record()
{
    // The object pass, earlier in the frame, filled the list; its render pass
    // loads the picture, so without a draw it would leave it as it is.
    if (forward->drawLists[1].empty())
        return nullptr;
    vk::CommandBuffer cmd = BeginCommandBuffer();
    forward->RecordTranslucent(cmd);
    cmd.end();
    return GetCommandBuffer();
}
