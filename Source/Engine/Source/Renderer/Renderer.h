#pragma once
// The engine's Vulkan back end. There is exactly one.
//
// The constructor only loads the Vulkan loader; Initialise builds every
// device-level object once; DrawFrame runs one frame. The renderer owns every
// object that lives as long as the device, and its rendering contexts.
//
// Teardown order (the destructor): when initialised, wait for the device,
// destroy the shared meshes, release FreeType, forget the image-fence entries
// and delete the contexts in list order; then the fences and semaphores, the
// swapchain references, the frame command buffers, the descriptors, the
// descriptor and command pools, the device (allocator first), and last the
// instance part (surface, instance, loader). Everything that refers to the
// device is gone before it, so the validation layer sees no leaked child.
//
// Frame synchronisation: each frame waits for its in-flight fence, acquires
// into its image-available semaphore, submits one chain of submit records and
// then waits for that submission's fence before presenting, so consecutive
// frames never overlap on the GPU. An abandoned frame still consumes its
// acquire semaphore, so no semaphore is ever left signalled and unwaited.

#include "Engine/Source/Renderer/CommandBufferVector.h"
#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Device.h"
#include "Engine/Source/Renderer/DeviceHandle.h"
#include "Engine/Source/Renderer/Instance.h"
#include "Engine/Source/Renderer/PhysicalDevice.h"
#include "Engine/Source/Renderer/RenderingContext.h"
#include "Engine/Source/Renderer/Swapchain.h"

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>
#include <vulkan/vulkan.hpp>

typedef struct FT_LibraryRec_* FT_Library;

namespace hv
{
class Descriptors;
class Window;

class Renderer
{
  public:
    // Loads the Vulkan loader; throws std::runtime_error
    // "Failed to load vulkan library!" when it is missing.
    Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    void Initialise(std::weak_ptr<Window> window);
    void Update(float dt);
    void DrawFrame();

    // True: the swapchain must be rebuilt and the frame is abandoned.
    bool AcquireNextImage();
    // True: the swapchain must be rebuilt.
    bool Present();
    void RebuildSwapchain();
    void CreateSwapchain();
    void CreateSyncObjects();
    void CreateCommandBuffers();
    void CreateDevice();

    std::vector<const char*> GetRequiredExtensions() const;
    // D32 float when usable as an optimal-tiling depth attachment, else undefined.
    vk::Format FindDepthFormat() const;

    // Takes ownership; contexts are visited (and deleted) in list order.
    template <typename Context> Context* AddRenderingContext(Context* context)
    {
        m_renderingContexts.emplace_back(&typeid(Context), context);
        return context;
    }
    // The first listed context of exactly that class, or null.
    template <typename Context> Context* GetRenderingContext() const
    {
        for (const auto& [type, context] : m_renderingContexts)
            if (*type == typeid(Context))
                return static_cast<Context*>(context);
        return nullptr;
    }
    const std::vector<std::pair<const std::type_info*, IRenderingContext*>>& GetRenderingContexts() const noexcept
    {
        return m_renderingContexts;
    }

    uint64_t GetSwapchainImageCount() const noexcept;
    uint32_t GetImageIndex() const noexcept { return m_imageIndex; }
    int32_t GetFrameIndex() const noexcept { return m_frameIndex; }
    bool IsInitialised() const noexcept { return m_initialised; }

    Instance& GetInstance() noexcept { return m_instance; }
    const Instance& GetInstance() const noexcept { return m_instance; }
    PhysicalDevice& GetPhysicalDevice() noexcept { return m_physicalDevice; }
    const PhysicalDevice& GetPhysicalDevice() const noexcept { return m_physicalDevice; }
    Device& GetDevice() noexcept { return m_device; }
    CommandPool& GetCommandPool() noexcept { return m_commandPool; }
    DescriptorPool& GetDescriptorPool() noexcept { return m_descriptorPool; }
    Descriptors& GetDescriptors() const noexcept { return *m_descriptors; }
    const CommandBufferVector& GetFrameCommandBuffers() const noexcept { return m_frameCommandBuffers; }
    const std::shared_ptr<Swapchain>& GetSwapchain() const noexcept { return m_swapchain; }
    const std::vector<Semaphore>& GetImageAvailableSemaphores() const noexcept { return m_imageAvailable; }
    const std::vector<Semaphore>& GetRenderFinishedSemaphores() const noexcept { return m_renderFinished; }
    const std::vector<Fence>& GetInFlightFences() const noexcept { return m_inFlightFences; }
    const std::vector<vk::Fence>& GetImageFences() const noexcept { return m_imageFences; }
    FT_Library GetFontLibrary() const noexcept { return m_fontLibrary; }

    // The one descriptor pool, sized once and generously so that no pass ever
    // needs another: per swapchain image 100000 sets and 65536 descriptors of
    // each type from sampler (0) to input attachment (10).
    static uint32_t MaxDescriptorSets(uint32_t imageCount) noexcept;
    static std::vector<vk::DescriptorPoolSize> DescriptorPoolSizes(uint32_t imageCount);

    // One queue of priority 1 per distinct family, ascending; throws
    // std::bad_optional_access when a family is missing.
    static std::vector<vk::DeviceQueueCreateInfo> QueueCreateInfos(const QueueFamilyIndices& families);

    // What one context adds to the frame's submission.
    struct ContextSubmission
    {
        const vk::Semaphore* frameStart = nullptr;
        const vk::Semaphore* frameEnd = nullptr;
        std::vector<vk::SubmitInfo> records;
    };

    // The frame's submit chain: lead-in record (acquire -> frame command
    // buffer -> first context's start), each context's own records, and
    // between contexts a record without command buffers that waits on one
    // context's end and signals the next one's start; the last record signals
    // render-finished. The records point into the arguments.
    static std::vector<vk::SubmitInfo> BuildSubmitList(const vk::Semaphore& imageAvailable,
                                                       const vk::Semaphore& renderFinished,
                                                       const vk::CommandBuffer& frameCommandBuffer,
                                                       const std::vector<ContextSubmission>& contexts);
    // The same into `submits`, whose storage is reused.
    static void BuildSubmitList(const vk::Semaphore& imageAvailable, const vk::Semaphore& renderFinished,
                                const vk::CommandBuffer& frameCommandBuffer,
                                const std::vector<ContextSubmission>& contexts, std::vector<vk::SubmitInfo>& submits);

  private:
    void DestroyDeviceObjects() noexcept;
    void RecordFrameCommands(vk::CommandBuffer commandBuffer);
    void ConsumeAcquireSemaphore();
    void RecoverFromFailedFrame(bool fenceReset) noexcept;

    Instance m_instance;
    PhysicalDevice m_physicalDevice;
    Device m_device;
    CommandPool m_commandPool;
    DescriptorPool m_descriptorPool;
    std::unique_ptr<Descriptors> m_descriptors;
    CommandBufferVector m_frameCommandBuffers;
    std::shared_ptr<Swapchain> m_swapchain;
    std::shared_ptr<Swapchain> m_previousSwapchain;
    std::vector<Semaphore> m_imageAvailable;
    std::vector<Semaphore> m_renderFinished;
    std::vector<Fence> m_inFlightFences;
    // For each swapchain image, the in-flight fence of the frame that last used
    // it (null while unused). These never own their fence.
    std::vector<vk::Fence> m_imageFences;
    int32_t m_frameIndex = 0;
    uint32_t m_imageIndex = 0;
    std::vector<std::pair<const std::type_info*, IRenderingContext*>> m_renderingContexts;
    FT_Library m_fontLibrary = nullptr;
    bool m_initialised = false;
    bool m_sharedMeshesCreated = false;
    // The swapchain must be rebuilt before the next acquire: a failed frame
    // left an image acquired, or a rebuild was put off by a quit request.
    bool m_swapchainStale = false;
    // The frame's submission lists, kept so that a frame allocates nothing
    // once they have grown.
    std::vector<ContextSubmission> m_contextSubmissions;
    std::vector<vk::SubmitInfo> m_submits;
};
} // namespace hv
