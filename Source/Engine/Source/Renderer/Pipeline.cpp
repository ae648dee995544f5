/*
 * Builds and releases the Vulkan objects of a render pass, and the instance buffers drawn with it.
 * Build is the centre: it drops the old objects, links the device, then creates command buffers,
 * semaphores, render pass, layout, frame buffers and finally the pipeline, as later objects need
 * the handles of earlier ones. When drawing, BeginCommandBuffer picks the command buffer of the
 * device's current image.
 */
#include "Engine/Source/Renderer/Pipeline.h"

#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Device.h"

#include <algorithm>
#include <stdexcept>

namespace hv
{
void DescriptorSetLayout::Create(Device& device, const std::vector<vk::DescriptorSetLayoutBinding>& bindings)
{
    // The old layout is released before Link and the assignment below overwrite its owner and
    // handle.
    Destroy();
    Link(&device);
    Get() = device.createDescriptorSetLayout(vk::DescriptorSetLayoutCreateInfo({}, bindings));
}

void PipelineLayout::Create(Device& device, const vk::PipelineLayoutCreateInfo& info)
{
    Destroy();
    Link(&device);
    Get() = device.createPipelineLayout(info);
}

void FrameBuffer::Create(Device& device, const vk::FramebufferCreateInfo& info)
{
    Destroy();
    Link(&device);
    Get() = device.createFramebuffer(info);
}

void RenderPass::Create(const vk::RenderPassCreateInfo& info, vk::Extent2D area,
                        const std::vector<vk::ClearValue>& values, Device& device)
{
    Destroy();
    Link(&device);
    renderArea = area;
    clearValues = values;
    Get() = device.createRenderPass(info);
}

// The result points into clearValues, so this object must stay alive and unchanged until the pass
// has been begun with it.
vk::RenderPassBeginInfo RenderPass::BeginInfo(vk::Framebuffer frameBuffer) const
{
    return vk::RenderPassBeginInfo(Get(), frameBuffer, vk::Rect2D({0, 0}, renderArea), clearValues);
}

IGraphicsPipeline::~IGraphicsPipeline()
{
    DestroyObjects();
}

// Vulkan requires that no pending commands still use these objects; this function has no wait of
// its own.
void IGraphicsPipeline::DestroyObjects() noexcept
{
    renderPass.Destroy();
    pipelineLayout.Destroy();
    frameBuffers.clear();
    for (Semaphore& semaphore : semaphores)
        semaphore.Destroy();
    // The pipeline is a bare handle, so the checks on owner and validity are made here. Nulling it
    // afterwards lets the destructor follow an earlier call.
    if (m_valid && m_owner && pipeline)
        m_owner->Get().destroyPipeline(pipeline);
    pipeline = nullptr;
    commandBuffers.Free();
}

// The create infos for the pipeline and frame buffers are taken by value because the new render
// pass and layout handles are filled in here. A failed pipeline creation is reported by the
// returned result, which the caller must check, while a short view list throws.
vk::Result IGraphicsPipeline::Build(
    const vk::CommandBufferAllocateInfo& allocateInfo, const vk::RenderPassCreateInfo& renderPassInfo,
    const vk::PipelineLayoutCreateInfo& layoutInfo, vk::GraphicsPipelineCreateInfo pipelineInfo,
    const vk::SemaphoreCreateInfo& semaphoreInfo, vk::FramebufferCreateInfo frameBufferInfo, vk::Extent2D renderArea,
    const std::vector<vk::ClearValue>& clearValues, const std::vector<vk::ImageView>& views, size_t frameBufferCount,
    CommandPool& commandPool, Device& device, const std::vector<vk::ImageView>& sharedAttachments)
{
    // Checked before anything is destroyed, so a bad call leaves the previous pass intact. Surplus
    // views are ignored.
    if (views.size() < frameBufferCount)
        throw std::invalid_argument("IGraphicsPipeline::Build: " + std::to_string(frameBufferCount) +
                                    " frame buffers need as many views, got " + std::to_string(views.size()));
    // Building again replaces everything the pass held.
    DestroyObjects();
    Link(&device);
    commandBuffers.Allocate(allocateInfo, commandPool);
    frameBuffers.resize(frameBufferCount);
    for (Semaphore& semaphore : semaphores)
        semaphore.Create(device, semaphoreInfo);
    renderPass.Create(renderPassInfo, renderArea, clearValues, device);
    pipelineLayout.Create(device, layoutInfo);

    pipelineInfo.renderPass = renderPass.Get();
    pipelineInfo.layout = pipelineLayout.Get();

    CreateFrameBuffers(views, frameBufferCount, frameBufferInfo, sharedAttachments);

    vk::Pipeline created;
    // This pointer form of the call returns its error code instead of throwing.
    const vk::Result result = device.Get().createGraphicsPipelines(nullptr, 1, &pipelineInfo, nullptr, &created);
    pipeline = created;
    return result;
}

// Needs the owner linked and the render pass created. With three views and one shared attachment,
// frame buffer 2 gets views[2] followed by the shared one; this order must match the render pass's
// attachment list.
void IGraphicsPipeline::CreateFrameBuffers(const std::vector<vk::ImageView>& views, size_t count,
                                           vk::FramebufferCreateInfo info,
                                           const std::vector<vk::ImageView>& sharedAttachments)
{
    frameBuffers.resize(count);
    info.renderPass = renderPass.Get();
    std::vector<vk::ImageView> attachments(1 + sharedAttachments.size());
    std::copy(sharedAttachments.begin(), sharedAttachments.end(), attachments.begin() + 1);
    for (size_t i = 0; i < count; ++i)
    {
        attachments[0] = views.at(i);
        // Stores only a pointer to attachments, which therefore has to outlive the Create call
        // below.
        info.setAttachments(attachments);
        frameBuffers[i].Create(*m_owner, info);
    }
}

// Needs a command buffer for every image index the device can report. The pointer leads into
// commandBuffers, so fetch it again after a Build.
vk::CommandBuffer* IGraphicsPipeline::GetCommandBuffer()
{
    return &commandBuffers[m_owner->GetImageIndex()];
}

vk::CommandBuffer IGraphicsPipeline::BeginCommandBuffer()
{
    vk::CommandBuffer commandBuffer = *GetCommandBuffer();
    // Beginning a buffer that was recorded before resets it, which Vulkan permits only if its pool
    // allows individual resets and the GPU has finished with it. The caller ends the recording.
    commandBuffer.begin(vk::CommandBufferBeginInfo());
    return commandBuffer;
}

Renderer* IGraphicsPipeline::GetRenderer() const
{
    return &m_owner->GetRenderer();
}

// The object itself is the persistently mapped buffer the CPU writes, and each swapchain image
// gets a GPU-only copy target. Separate targets let one image's data be replaced while another
// image's is still being read.
template <typename T, size_t Count> void InstancedBuffer<T, Count>::Create(Device& device)
{
    Buffer::Create(vk::BufferCreateInfo({}, kByteSize, vk::BufferUsageFlagBits::eTransferSrc),
                   AllocationCreateInfo{AllocationCreateMapped, MemoryUsage::CpuOnly}, device);
    // Clearing first drops the old buffers, so resize yields fresh ones even if the image count is
    // unchanged.
    perImageBuffers.clear();
    perImageBuffers.resize(device.GetSwapchainImageCount());
    for (Buffer& buffer : perImageBuffers)
        buffer.Create(
            vk::BufferCreateInfo({}, kByteSize,
                                 vk::BufferUsageFlagBits::eVertexBuffer | vk::BufferUsageFlagBits::eTransferDst),
            AllocationCreateInfo{0, MemoryUsage::GpuOnly}, device);
}

// Create is defined in this source file, so a further element type needs its own instantiation
// here to link.
template class InstancedBuffer<int32_t>;
template class InstancedBuffer<float>;
template class InstancedBuffer<glm::vec2>;
template class InstancedBuffer<glm::vec4>;
} // namespace hv
