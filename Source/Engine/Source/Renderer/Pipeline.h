#pragma once
// The pieces every render pass is built from.
//
// A pass derives from hv::IGraphicsPipeline, which owns its render pass,
// pipeline layout, frame buffers (one per swapchain image), its own pair of
// semaphores and its command buffers, and creates them all in one call,
// hv::IGraphicsPipeline::Build, from create records the pass fills. The
// pipeline layout of every pass starts with the global set-0 layout of
// hv::Descriptors, so the global set must be built before any pass makes its
// layout (see Descriptors.h for the calling order).

#include "Engine/Source/Renderer/Buffer.h"
#include "Engine/Source/Renderer/CommandBufferVector.h"
#include "Engine/Source/Renderer/DeviceHandle.h"
#include "Engine/Source/Renderer/Owned.h"

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace hv
{
class CommandPool;
class Renderer;

class DescriptorSetLayout : public DeviceHandle<vk::DescriptorSetLayout>
{
  public:
    // A layout without bindings is created too, so that every set keeps its number.
    void Create(Device& device, const std::vector<vk::DescriptorSetLayoutBinding>& bindings);
};

class PipelineLayout : public DeviceHandle<vk::PipelineLayout>
{
  public:
    void Create(Device& device, const vk::PipelineLayoutCreateInfo& info);
};

class FrameBuffer : public DeviceHandle<vk::Framebuffer>
{
  public:
    void Create(Device& device, const vk::FramebufferCreateInfo& info);
};

class RenderPass : public DeviceHandle<vk::RenderPass>
{
  public:
    // Keeps the render area and a copy of the clear values for the pass's
    // recording, which begins the render pass at offset (0, 0) with them.
    void Create(const vk::RenderPassCreateInfo& info, vk::Extent2D area, const std::vector<vk::ClearValue>& clearValues,
                Device& device);

    // Begin info over the given frame buffer with the stored area and clear values.
    vk::RenderPassBeginInfo BeginInfo(vk::Framebuffer frameBuffer) const;

    vk::Extent2D renderArea;
    std::vector<vk::ClearValue> clearValues;
};

class IGraphicsPipeline : public IOwned<Device>
{
  public:
    IGraphicsPipeline() = default;
    IGraphicsPipeline(IGraphicsPipeline&&) noexcept = default;
    IGraphicsPipeline& operator=(IGraphicsPipeline&&) noexcept = default;
    // The render pass and pipeline layout, the frame buffers, the semaphores,
    // then the pipeline; then the command buffers.
    ~IGraphicsPipeline() override;

    // Loads the pass's shader modules and creates its Vulkan objects, as a rule through Build.
    virtual void CreatePipeline() = 0;
    // Stores the device and reflects the pass's shaders.
    virtual void Initialise(Device& device) = 0;
    // Rebuilds swapchain-sized objects after a swapchain rebuild.
    virtual void Rebuild() = 0;
    virtual void UpdateUniforms() = 0;
    virtual void Update(float dt) = 0;
    // Records the pass's command buffer for the frame; null when it recorded nothing.
    virtual vk::CommandBuffer* Record() = 0;

    // In this order: owner link; command buffers; frame-buffer list sized;
    // both semaphores; render pass; pipeline layout; one frame buffer per view
    // (that view, then the shared attachments, such as one depth target every
    // frame buffer uses); the graphics pipeline. Returns the result of
    // vkCreateGraphicsPipelines.
    vk::Result Build(const vk::CommandBufferAllocateInfo& allocateInfo, const vk::RenderPassCreateInfo& renderPassInfo,
                     const vk::PipelineLayoutCreateInfo& layoutInfo, vk::GraphicsPipelineCreateInfo pipelineInfo,
                     const vk::SemaphoreCreateInfo& semaphoreInfo, vk::FramebufferCreateInfo frameBufferInfo,
                     vk::Extent2D renderArea, const std::vector<vk::ClearValue>& clearValues,
                     const std::vector<vk::ImageView>& views, size_t frameBufferCount, CommandPool& commandPool,
                     Device& device, const std::vector<vk::ImageView>& sharedAttachments = {});

    // Frame buffers 0 to count - 1 over the render pass, each with its view
    // of `views`, then the shared attachments; the rest of `info` as given.
    void CreateFrameBuffers(const std::vector<vk::ImageView>& views, size_t count, vk::FramebufferCreateInfo info,
                            const std::vector<vk::ImageView>& sharedAttachments);

    // The pass's command buffer of the acquired image, begun with no flags.
    vk::CommandBuffer BeginCommandBuffer();
    // The address of the pass's command buffer of the acquired image.
    vk::CommandBuffer* GetCommandBuffer();

    Renderer* GetRenderer() const;

    vk::Pipeline pipeline;
    RenderPass renderPass;
    PipelineLayout pipelineLayout;
    std::vector<FrameBuffer> frameBuffers;
    std::array<Semaphore, 2> semaphores;
    CommandBufferVector commandBuffers;
    vk::PushConstantRange pushConstants{{}, 0, 0};
    vk::PipelineStageFlags waitStage = vk::PipelineStageFlagBits::eColorAttachmentOutput;

  private:
    void DestroyObjects() noexcept;
};

// A CPU-visible, persistently mapped buffer of exactly Count values of T, and
// one device-local vertex buffer per swapchain image. A pass writes the values
// through the mapped address and, when it records, copies the whole buffer
// into the acquired image's vertex buffer, so the CPU can fill the next
// frame's values while earlier frames' buffers are in use.
template <typename T, size_t Count = 10000> class InstancedBuffer : public Buffer
{
  public:
    static constexpr vk::DeviceSize kByteSize = sizeof(T) * Count;

    InstancedBuffer() = default;

    void Create(Device& device);

    T* Values() { return static_cast<T*>(GetMappedData()); }

    std::vector<Buffer> perImageBuffers;
};

extern template class InstancedBuffer<int32_t>;
extern template class InstancedBuffer<float>;
extern template class InstancedBuffer<glm::vec2>;
extern template class InstancedBuffer<glm::vec4>;
} // namespace hv
