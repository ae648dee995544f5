#include "Engine/Source/Renderer/Renderer.h"

#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Engine/Source/Renderer/UniformSet.h"
#include "Engine/Source/Renderer/Window.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <exception>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <set>
#include <stdexcept>
#include <string>
#include <variant>

namespace hv
{
namespace
{
constexpr vk::PipelineStageFlags kAcquireWaitStage = vk::PipelineStageFlagBits::eColorAttachmentOutput;
constexpr uint32_t kDescriptorSetsPerImage = 100000;
constexpr uint32_t kDescriptorsPerTypePerImage = 65536;
constexpr uint32_t kDescriptorTypeCount = 11; // sampler (0) to input attachment (10)

// A CPU driver (lavapipe) allocates a frame's recorded commands and binning
// data on the heap and frees them when the frame is done. With glibc's
// default 128 KiB trim threshold every frame hands those pages back to the
// kernel and faults them in again, which cost more than half of a frame of
// 1,000 sprites. Freed memory is kept up to these limits instead; the values
// only move where the allocator gets its pages from.
void KeepFreedHeapMemory() noexcept
{
#if defined(__GLIBC__)
    constexpr int kTrimThreshold = 64 << 20;
    constexpr int kMmapThreshold = 16 << 20;
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
#endif
}
} // namespace

Renderer::Renderer() : m_descriptors(std::make_unique<Descriptors>()) {}

Renderer::~Renderer()
{
    DestroyDeviceObjects();
}

void Renderer::DestroyDeviceObjects() noexcept
{
    if (m_device.IsValid() && m_device.Get())
    {
        try
        {
            m_device.waitIdle();
        }
        catch (const std::exception& error)
        {
            // Teardown goes on regardless; the objects are released either way.
            std::fprintf(stderr, "hv::Renderer teardown: %s\n", error.what());
        }
    }
    if (m_sharedMeshesCreated)
        SharedMeshes::Destroy();
    m_sharedMeshesCreated = false;
    if (m_fontLibrary)
        FT_Done_FreeType(m_fontLibrary);
    m_fontLibrary = nullptr;
    m_imageFences.clear();
    for (auto& [type, context] : m_renderingContexts)
        delete context;
    m_renderingContexts.clear();
    m_initialised = false;

    m_inFlightFences.clear();
    m_renderFinished.clear();
    m_imageAvailable.clear();
    m_previousSwapchain.reset();
    m_swapchain.reset();
    m_frameCommandBuffers.Free();
    m_descriptors.reset();
    m_descriptorPool.Destroy();
    m_commandPool.Destroy();
    m_device.Destroy();
    m_physicalDevice = PhysicalDevice();
    m_instance.Destroy();
}

void Renderer::Initialise(std::weak_ptr<Window> window)
{
    KeepFreedHeapMemory();
    m_instance.Create(std::move(window), this);
    m_physicalDevice.SetOwner(this);

    std::vector<vk::PhysicalDevice> devices = m_instance.enumeratePhysicalDevices();
    vk::PhysicalDevice chosen = m_physicalDevice.Choose(devices);
    m_physicalDevice.Get() = chosen;
    m_physicalDevice.queueFamilyIndices = m_physicalDevice.FindQueueFamilies(*this, chosen);
    m_physicalDevice.properties = chosen.getProperties();

    CreateDevice();
    m_descriptors->Link(&m_device);

    CreateSwapchain();
    CreateSyncObjects();

    m_commandPool.Create(m_device,
                         vk::CommandPoolCreateInfo(vk::CommandPoolCreateFlagBits::eResetCommandBuffer,
                                                   m_physicalDevice.queueFamilyIndices.graphicsFamily.value()));
    CreateCommandBuffers();

    const uint32_t imageCount = static_cast<uint32_t>(GetSwapchainImageCount());
    const std::vector<vk::DescriptorPoolSize> poolSizes = DescriptorPoolSizes(imageCount);
    m_descriptorPool.Create(m_device, vk::DescriptorPoolCreateInfo({}, MaxDescriptorSets(imageCount), poolSizes));

    m_sharedMeshesCreated = true;
    SharedMeshes::Create(m_device);

    if (FT_Error error = FT_Init_FreeType(&m_fontLibrary))
    {
        m_fontLibrary = nullptr;
        throw std::runtime_error("FT_Init_FreeType failed with error " + std::to_string(error));
    }
    m_initialised = true;
}

void Renderer::CreateDevice()
{
    const QueueFamilyIndices& families = m_physicalDevice.queueFamilyIndices;
    const std::vector<vk::DeviceQueueCreateInfo> queues = QueueCreateInfos(families);

    // The global texture array is indexed per object in the shaders.
    vk::PhysicalDeviceFeatures features;
    features.shaderSampledImageArrayDynamicIndexing =
        m_physicalDevice.getFeatures().shaderSampledImageArrayDynamicIndexing;

    vk::DeviceCreateInfo info({}, queues, {}, DeviceExtensions, &features);
    m_device.Link(&m_physicalDevice);
    m_device.Get() = m_physicalDevice.createDevice(info);
    m_device.SetQueues(m_device.getQueue(families.graphicsFamily.value(), 0),
                       m_device.getQueue(families.presentFamily.value(), 0));
    m_device.CreateAllocator(m_physicalDevice.Get(), m_instance.Get());
}

uint32_t Renderer::MaxDescriptorSets(uint32_t imageCount) noexcept
{
    return imageCount * kDescriptorSetsPerImage;
}

std::vector<vk::DescriptorPoolSize> Renderer::DescriptorPoolSizes(uint32_t imageCount)
{
    std::vector<vk::DescriptorPoolSize> sizes;
    for (uint32_t type = 0; type < kDescriptorTypeCount; ++type)
        sizes.emplace_back(static_cast<vk::DescriptorType>(type), imageCount * kDescriptorsPerTypePerImage);
    return sizes;
}

std::vector<vk::DeviceQueueCreateInfo> Renderer::QueueCreateInfos(const QueueFamilyIndices& families)
{
    static const float priority = 1.0f;
    const std::set<uint32_t> distinct = {families.graphicsFamily.value(), families.presentFamily.value()};
    std::vector<vk::DeviceQueueCreateInfo> queues;
    for (uint32_t family : distinct)
        queues.emplace_back(vk::DeviceQueueCreateFlags(), family, 1, &priority);
    return queues;
}

void Renderer::CreateSwapchain()
{
    const vk::SurfaceKHR surface = m_instance.GetSurface();
    const vk::SurfaceCapabilitiesKHR capabilities = m_physicalDevice.getSurfaceCapabilitiesKHR(surface);
    const std::vector<vk::SurfaceFormatKHR> formats = m_physicalDevice.getSurfaceFormatsKHR(surface);
    // Queried for completeness of the surface check; FIFO is always available.
    (void)m_physicalDevice.getSurfacePresentModesKHR(surface);

    const vk::SurfaceFormatKHR format = Swapchain::ChooseSurfaceFormat(formats);
    const vk::Extent2D extent = Swapchain::ChooseExtent(capabilities, m_instance.LockWindow()->GetSize());
    const uint32_t imageCount = Swapchain::ChooseImageCount(capabilities);

    const QueueFamilyIndices& families = m_physicalDevice.queueFamilyIndices;
    const uint32_t familyList[] = {families.graphicsFamily.value(), families.presentFamily.value()};
    const bool shared = familyList[0] != familyList[1];

    // Copying out of a presented image is what frame captures and screenshots
    // need, and copying into one is the cheapest way to present a finished
    // picture of the same size; both cost nothing where the surface allows them.
    const vk::ImageUsageFlags usage = vk::ImageUsageFlagBits::eColorAttachment |
                                      (capabilities.supportedUsageFlags &
                                       (vk::ImageUsageFlagBits::eTransferSrc | vk::ImageUsageFlagBits::eTransferDst));
    vk::SwapchainCreateInfoKHR info({}, surface, imageCount, format.format, format.colorSpace, extent, 1, usage,
                                    shared ? vk::SharingMode::eConcurrent : vk::SharingMode::eExclusive,
                                    shared ? 2u : 0u, shared ? familyList : nullptr, capabilities.currentTransform,
                                    vk::CompositeAlphaFlagBitsKHR::eOpaque, vk::PresentModeKHR::eFifo, VK_TRUE,
                                    m_previousSwapchain ? m_previousSwapchain->Get() : vk::SwapchainKHR());

    // The swapchain being replaced stays alive (as the old swapchain of the
    // create call) through the previous reference until its successor exists.
    std::swap(m_swapchain, m_previousSwapchain);
    m_swapchain = std::make_shared<Swapchain>();
    m_swapchain->Link(&m_device);
    m_swapchain->Get() = m_device.createSwapchainKHR(info);
    m_swapchain->format = format.format;
    m_swapchain->extent = extent;
    m_swapchain->usage = usage;
    m_swapchain->images = m_device.getSwapchainImagesKHR(m_swapchain->Get());
    m_swapchain->CreateImageViews();
    m_previousSwapchain = m_swapchain;
}

void Renderer::CreateSyncObjects()
{
    m_inFlightFences = std::vector<Fence>(FramesInFlight);
    m_imageFences.assign(GetSwapchainImageCount(), nullptr);
    m_imageAvailable = std::vector<Semaphore>(FramesInFlight);
    m_renderFinished = std::vector<Semaphore>(FramesInFlight);
    for (int frame = 0; frame < FramesInFlight; ++frame)
    {
        m_imageAvailable[frame].Create(m_device);
        m_renderFinished[frame].Create(m_device);
        m_inFlightFences[frame].Create(m_device, vk::FenceCreateInfo(vk::FenceCreateFlagBits::eSignaled));
    }
}

void Renderer::CreateCommandBuffers()
{
    m_frameCommandBuffers.Allocate(vk::CommandBufferAllocateInfo(m_commandPool.Get(), vk::CommandBufferLevel::ePrimary,
                                                                 static_cast<uint32_t>(GetSwapchainImageCount())),
                                   m_commandPool);
}

std::vector<const char*> Renderer::GetRequiredExtensions() const
{
    return m_instance.GetRequiredExtensions();
}

vk::Format Renderer::FindDepthFormat() const
{
    const vk::FormatProperties properties = m_physicalDevice.getFormatProperties(vk::Format::eD32Sfloat);
    if (properties.optimalTilingFeatures & vk::FormatFeatureFlagBits::eDepthStencilAttachment)
        return vk::Format::eD32Sfloat;
    return vk::Format::eUndefined;
}

uint64_t Renderer::GetSwapchainImageCount() const noexcept
{
    return m_swapchain ? m_swapchain->images.size() : 0;
}

void Renderer::Update(float dt)
{
    for (auto& [type, context] : m_renderingContexts)
        context->Update(dt);
}

bool Renderer::AcquireNextImage()
{
    const vk::Fence inFlight = m_inFlightFences[m_frameIndex].Get();
    vk::resultCheck(m_device.waitForFences(inFlight, VK_TRUE, UINT64_MAX), "vk::Device::waitForFences");

    const vk::Result result =
        m_device.acquireNextImageKHR(m_swapchain->Get(), UINT64_MAX, m_imageAvailable[m_frameIndex].Get(), nullptr,
                                     &m_imageIndex, VULKAN_HPP_DEFAULT_DISPATCHER);
    if (result == vk::Result::eErrorOutOfDateKHR)
        return true; // nothing was acquired, the semaphore stays unsignalled
    if (result == vk::Result::eSuboptimalKHR)
    {
        // An image was acquired and the semaphore will be signalled: wait on
        // it now, or the same frame index would acquire into a signalled one.
        ConsumeAcquireSemaphore();
        return true;
    }
    vk::resultCheck(result, "vk::Device::acquireNextImageKHR");

    if (m_imageFences[m_imageIndex])
        vk::resultCheck(m_device.waitForFences(m_imageFences[m_imageIndex], VK_TRUE, UINT64_MAX),
                        "vk::Device::waitForFences");
    m_imageFences[m_imageIndex] = inFlight;
    return false;
}

void Renderer::ConsumeAcquireSemaphore()
{
    const vk::Semaphore semaphore = m_imageAvailable[m_frameIndex].Get();
    m_device.GetGraphicsQueue().submit(vk::SubmitInfo(semaphore, kAcquireWaitStage, {}, {}));
}

std::vector<vk::SubmitInfo> Renderer::BuildSubmitList(const vk::Semaphore& imageAvailable,
                                                      const vk::Semaphore& renderFinished,
                                                      const vk::CommandBuffer& frameCommandBuffer,
                                                      const std::vector<ContextSubmission>& contexts)
{
    std::vector<vk::SubmitInfo> submits;
    BuildSubmitList(imageAvailable, renderFinished, frameCommandBuffer, contexts, submits);
    return submits;
}

void Renderer::BuildSubmitList(const vk::Semaphore& imageAvailable, const vk::Semaphore& renderFinished,
                               const vk::CommandBuffer& frameCommandBuffer,
                               const std::vector<ContextSubmission>& contexts, std::vector<vk::SubmitInfo>& submits)
{
    submits.clear();
    const vk::SubmitInfo lead(1, &imageAvailable, &kAcquireWaitStage, 1, &frameCommandBuffer, 1, nullptr);
    for (size_t j = 0; j <= contexts.size(); ++j)
    {
        vk::SubmitInfo record = lead;
        if (j > 0)
        {
            record.pWaitSemaphores = contexts[j - 1].frameEnd;
            record.commandBufferCount = 0;
            record.pCommandBuffers = nullptr;
        }
        if (j == contexts.size())
        {
            record.pSignalSemaphores = &renderFinished;
            submits.push_back(record);
        }
        else
        {
            record.pSignalSemaphores = contexts[j].frameStart;
            submits.push_back(record);
            submits.insert(submits.end(), contexts[j].records.begin(), contexts[j].records.end());
        }
    }
}

void Renderer::RecordFrameCommands(vk::CommandBuffer commandBuffer)
{
    commandBuffer.begin(vk::CommandBufferBeginInfo());
    // Only uniform buffers have frame work (their staging copy); samplers and
    // image arrays record nothing, but every entry must hold the resource its
    // descriptor type calls for.
    for (auto& [number, binding] : m_descriptors->globalSet.bindings)
    {
        switch (binding.reflection.descriptorType)
        {
        case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER:
            std::get<UniformBuffer>(binding.uniform).Update(commandBuffer, m_imageIndex);
            break;
        case VK_DESCRIPTOR_TYPE_SAMPLER:
            (void)std::get<UniformSampler>(binding.uniform);
            break;
        case VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER:
        case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
            (void)std::get<UniformImage>(binding.uniform);
            break;
        default:
            break;
        }
    }
    if (m_renderingContexts.empty())
    {
        // Nobody draws into the image this frame, so nobody moves it into the
        // layout presenting needs; do it here, contents left as they are.
        const vk::ImageMemoryBarrier toPresent({}, {}, vk::ImageLayout::eUndefined, vk::ImageLayout::ePresentSrcKHR,
                                               VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED,
                                               m_swapchain->images[m_imageIndex],
                                               vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1));
        commandBuffer.pipelineBarrier(kAcquireWaitStage, vk::PipelineStageFlagBits::eBottomOfPipe, {}, {}, {},
                                      toPresent);
    }
    commandBuffer.end();
}

void Renderer::DrawFrame()
{
    if (m_swapchainStale)
        RebuildSwapchain();
    if (m_swapchainStale)
        return; // minimised with a quit request pending: nothing to draw into
    if (AcquireNextImage())
    {
        RebuildSwapchain();
        return;
    }

    bool fenceReset = false;
    try
    {
        UniformSet<Descriptors, 0>* global = m_descriptors->GetGlobalUniformSet();
        if (global && global->IsValid())
            global->WritePending();
        if (global)
            for (auto& [type, context] : m_renderingContexts)
                context->UpdateGlobalUniforms(*global);

        const vk::CommandBuffer& frameCommands = m_frameCommandBuffers[m_frameIndex];
        RecordFrameCommands(frameCommands);

        // Resized, never cleared: each entry keeps its records' storage.
        m_contextSubmissions.resize(m_renderingContexts.size());
        for (size_t c = 0; c < m_renderingContexts.size(); ++c)
        {
            IRenderingContext& context = *m_renderingContexts[c].second;
            ContextSubmission& submission = m_contextSubmissions[c];
            submission.records.clear();
            context.RecordInto(submission.records);
            if (submission.records.empty())
                throw std::logic_error("hv::IRenderingContext::Record returned no submit record");
            submission.frameStart = &context.frameStartSemaphores[m_frameIndex].Get();
            submission.frameEnd = &context.frameEndSemaphores[m_frameIndex].Get();
        }
        BuildSubmitList(m_imageAvailable[m_frameIndex].Get(), m_renderFinished[m_frameIndex].Get(), frameCommands,
                        m_contextSubmissions, m_submits);

        const vk::Fence inFlight = m_inFlightFences[m_frameIndex].Get();
        m_device.resetFences(inFlight);
        fenceReset = true;
        m_device.GetGraphicsQueue().submit(m_submits, inFlight);
    }
    catch (...)
    {
        RecoverFromFailedFrame(fenceReset);
        throw;
    }

    // Only this frame's own submission is waited for: the fence signals once
    // its last command buffer is done, with no round trip through an idle
    // device. Frames still never overlap on the GPU.
    vk::resultCheck(m_device.waitForFences(m_inFlightFences[m_frameIndex].Get(), VK_TRUE, UINT64_MAX),
                    "vk::Device::waitForFences");
    if (Present())
        RebuildSwapchain();
    else
        m_frameIndex = (m_frameIndex + 1) % FramesInFlight;
}

void Renderer::RecoverFromFailedFrame(bool fenceReset) noexcept
{
    // The frame acquired an image but submitted nothing: its semaphore is
    // signalled (a failed submission changes no semaphore or fence) and the
    // fence may be reset. Wait the semaphore off and signal the fence with an
    // empty submission so the next frame neither trips validation nor waits
    // forever; the image is given back by rebuilding the swapchain next frame.
    m_swapchainStale = true;
    try
    {
        const vk::Semaphore semaphore = m_imageAvailable[m_frameIndex].Get();
        m_device.GetGraphicsQueue().submit(vk::SubmitInfo(semaphore, kAcquireWaitStage, {}, {}),
                                           fenceReset ? m_inFlightFences[m_frameIndex].Get() : vk::Fence());
        m_device.waitIdle();
        return;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "hv::Renderer: could not recover the failed frame's synchronisation: %s\n", error.what());
    }
    // Last resort: fresh objects for this frame index.
    try
    {
        m_device.waitIdle();
        const vk::Fence old = m_inFlightFences[m_frameIndex].Get();
        m_imageAvailable[m_frameIndex].Create(m_device);
        m_inFlightFences[m_frameIndex].Create(m_device, vk::FenceCreateInfo(vk::FenceCreateFlagBits::eSignaled));
        for (vk::Fence& entry : m_imageFences)
            if (entry == old)
                entry = nullptr;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "hv::Renderer: could not recreate the frame's synchronisation: %s\n", error.what());
    }
}

bool Renderer::Present()
{
    const vk::SwapchainKHR swapchain = m_swapchain->Get();
    const vk::Semaphore renderFinished = m_renderFinished[m_frameIndex].Get();
    const vk::PresentInfoKHR info(renderFinished, swapchain, m_imageIndex);
    const vk::Result result = m_device.GetPresentQueue().presentKHR(&info, VULKAN_HPP_DEFAULT_DISPATCHER);
    if (result == vk::Result::eSuccess || result == vk::Result::eSuboptimalKHR)
        return false;
    if (result == vk::Result::eErrorOutOfDateKHR)
        return true;
    vk::resultCheck(result, "vk::Queue::presentKHR");
    return false;
}

void Renderer::RebuildSwapchain()
{
    if (!m_instance.LockWindow()->WaitWhileMinimised())
    {
        // A quit request came in while minimised; it is back in SDL's queue for
        // the engine's poll. Rebuild once the window is usable again.
        m_swapchainStale = true;
        return;
    }
    m_device.waitIdle();
    CreateSwapchain();
    CreateCommandBuffers();
    for (auto& [type, context] : m_renderingContexts)
        context->Resize();
    m_imageFences.resize(GetSwapchainImageCount(), nullptr);
    m_swapchainStale = false;
}
} // namespace hv
