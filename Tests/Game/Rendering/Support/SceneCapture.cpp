/*
 * Runs the renderer for a number of frames and turns the presented image into pixels a test can
 * examine. Each frame, FrameGrabber::Record adds a copy of the swapchain image into a mapped
 * buffer, and Capture reads that buffer through LastFrame once its frames are done.
 * SceneCaptureTest owns its renderer and has no grabber until StartContext has run. SceneTest
 * borrows everything from the shared stack, and its destructor decides whether that stack is reset
 * or dropped.
 */
#include "Game/Rendering/Support/SceneCapture.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/CommandPool.h"
#include "Support/TestSupport.h"

#include <cstring>
#include <stdexcept>

namespace SceneCapture
{
FrameGrabber::FrameGrabber(hv::Renderer& renderer) : hv::IRenderingContext(&renderer)
{
    hv::Device& device = renderer.GetDevice();
    Link(&device);
    m_commandBuffer = device.Get().allocateCommandBuffers(
        vk::CommandBufferAllocateInfo(renderer.GetCommandPool().Get(), vk::CommandBufferLevel::ePrimary, 1))[0];
}

FrameGrabber::~FrameGrabber()
{
    hv::Device& device = m_renderer->GetDevice();
    // A command buffer must not be freed while the GPU may still be executing it.
    device.Get().waitIdle();
    device.Get().freeCommandBuffers(m_renderer->GetCommandPool().Get(), m_commandBuffer);
}

void FrameGrabber::EnsureReadback(vk::Extent2D extent)
{
    // The extent starts at 0 x 0, so the first frame creates the buffer; after that only a change
    // of size does.
    if (extent == m_extent)
        return;
    m_extent = extent;
    // Four bytes a pixel: 640 x 360 takes 921600 bytes. The buffer is created mapped, which lets
    // LastFrame read it through a plain pointer.
    m_readback.Create(vk::BufferCreateInfo({}, vk::DeviceSize(extent.width) * extent.height * 4,
                                           vk::BufferUsageFlagBits::eTransferDst),
                      hv::AllocationCreateInfo{hv::AllocationCreateMapped, hv::MemoryUsage::GpuToCpu},
                      m_renderer->GetDevice());
}

std::vector<vk::SubmitInfo> FrameGrabber::Record()
{
    const hv::Swapchain& swapchain = *m_renderer->GetSwapchain();
    // Checked before recording begins, so a throw doesn't leave the command buffer half recorded.
    if (!(swapchain.usage & vk::ImageUsageFlagBits::eTransferSrc))
        throw std::runtime_error("FrameGrabber: the swapchain images cannot be copied (no transfer-source usage)");
    // Must come before the copy is recorded, which uses both the buffer and the extent set here.
    EnsureReadback(swapchain.extent);
    m_format = swapchain.format;
    const vk::Image image = swapchain.images.at(m_renderer->GetImageIndex());
    const vk::ImageSubresourceRange colour(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);

    m_commandBuffer.begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
    // Naming the present layout as the old one keeps the picture; an undefined old layout would
    // let the driver discard it. The barrier also makes the copy wait for the colour writes.
    const vk::ImageMemoryBarrier toSource(vk::AccessFlagBits::eColorAttachmentWrite, vk::AccessFlagBits::eTransferRead,
                                          vk::ImageLayout::ePresentSrcKHR, vk::ImageLayout::eTransferSrcOptimal,
                                          VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, image, colour);
    m_commandBuffer.pipelineBarrier(vk::PipelineStageFlagBits::eColorAttachmentOutput,
                                    vk::PipelineStageFlagBits::eTransfer, {}, {}, {}, toSource);
    // The zero row length and image height mean tightly packed rows of width * 4 bytes, which
    // LastFrame relies on.
    m_commandBuffer.copyImageToBuffer(
        image, vk::ImageLayout::eTransferSrcOptimal, m_readback.Get(),
        vk::BufferImageCopy(0, 0, 0, vk::ImageSubresourceLayers(vk::ImageAspectFlagBits::eColor, 0, 0, 1), {},
                            vk::Extent3D(m_extent.width, m_extent.height, 1)));
    // Presentation needs the image back in its present layout. No later access in this queue has
    // to be named, so the destination mask is empty.
    const vk::ImageMemoryBarrier back(vk::AccessFlagBits::eTransferRead, {}, vk::ImageLayout::eTransferSrcOptimal,
                                      vk::ImageLayout::ePresentSrcKHR, VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED,
                                      image, colour);
    m_commandBuffer.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eBottomOfPipe, {},
                                    {}, {}, back);
    m_commandBuffer.end();
    // Counts recorded copies; Capture compares it before and after to see whether a frame was
    // drawn.
    ++framesGrabbed;

    const int32_t frame = m_renderer->GetFrameIndex();
    // A submit info stores pointers to its semaphores, wait stage and command buffer, so these
    // have to outlive this function.
    return {
        vk::SubmitInfo(frameStartSemaphores[frame].Get(), waitStage, m_commandBuffer, frameEndSemaphores[frame].Get())};
}

Golden::Pixels FrameGrabber::LastFrame() const
{
    Golden::Pixels pixels;
    pixels.width = m_extent.width;
    pixels.height = m_extent.height;
    const auto* bytes = static_cast<const uint8_t*>(m_readback.GetAllocationInfo().pMappedData);
    // Before the first copy the result has no pixel bytes, so At must not be called on it.
    if (bytes == nullptr || framesGrabbed == 0)
        return pixels;
    pixels.rgba.assign(bytes, bytes + size_t(m_extent.width) * m_extent.height * 4);
    // Only these two formats store blue first. There the bytes 10, 20, 30, 255 become 30, 20, 10,
    // 255; other formats are passed on unchanged.
    const bool bgra = m_format == vk::Format::eB8G8R8A8Unorm || m_format == vk::Format::eB8G8R8A8Srgb;
    if (bgra)
        for (size_t i = 0; i < pixels.rgba.size(); i += 4)
            std::swap(pixels.rgba[i], pixels.rgba[i + 2]);
    return pixels;
}

void SceneCaptureTest::SetUp()
{
    m_assets = std::make_unique<TestSupport::SourceAssets>();
    RendererTest::SetUp();
    // Has to follow the base SetUp, which makes the device.
    TextureWrapper::SetDefaultDevice(&GetDevice());
}

void SceneCaptureTest::TearDown()
{
    // Textures of the registry live on this renderer's device.
    m_assets.reset();
    TextureWrapper::SetDefaultDevice(nullptr);
}

// Both pointers are null until this has run, and Capture dereferences the grabber.
void SceneCaptureTest::StartContext(const std::function<void(GameRenderingContext&)>& addPasses)
{
    context = renderer->AddRenderingContext(new GameRenderingContext(*renderer));
    grabber = renderer->AddRenderingContext(new FrameGrabber(*renderer));
    context->Initialise(addPasses);
}

void SceneCaptureTest::RenderFrames(int n, float dt)
{
    SceneCapture::RenderFrames(*renderer, n, dt);
}

Golden::Pixels SceneCaptureTest::Capture(int n)
{
    return SceneCapture::Capture(*renderer, *grabber, n);
}

Golden::Pixels Capture(hv::Renderer& renderer, FrameGrabber& grabber, int n)
{
    const int before = grabber.framesGrabbed;
    RenderFrames(renderer, n, 1.0f / 60.0f);
    // One copy among the n frames is enough to pass. The failure isn't fatal: the caller still
    // receives the previous picture, or an empty one if there was none.
    if (grabber.framesGrabbed == before)
        ADD_FAILURE() << "no frame was drawn (the swapchain was rebuilt instead)";
    return grabber.LastFrame();
}

SceneTest::SceneTest()
    : stack(SharedStack()), renderer(stack.renderer.get()), window(stack.window.get()), context(stack.context),
      grabber(stack.grabber), boxes(stack.boxes)
{
}

SceneTest::~SceneTest()
{
    // What the registry alone holds, and shapes queued for a frame that never
    // came, are not the test's to give back.
    AssetRegistry::Shutdown();
    // An exception leaving a destructor would terminate the whole program, so it is turned into a
    // failure of this test.
    try
    {
        stack.DropQueuedShapes();
        const std::string leaks = stack.FindLeaks();
        if (!leaks.empty())
        {
            ADD_FAILURE() << "this test kept what the shared scene stack lends (the stack is rebuilt for the next "
                             "test):\n"
                          << leaks;
            // The borrowed pointers and the stack reference must not be used after this, hence the
            // return ahead of Reset.
            DropSharedStack();
            return;
        }
        stack.Reset();
    }
    catch (const std::exception& error)
    {
        ADD_FAILURE() << "the shared scene stack could not be reset (it is rebuilt for the next test): "
                      << error.what();
        DropSharedStack();
    }
}

void SceneTest::PaintBoxes(std::vector<PaintedBox> painted, std::array<float, 4> background)
{
    boxes->Paint(background, std::move(painted));
}
} // namespace SceneCapture
