// The renderer on a real driver: start-up, frames through a rendering context,
// swapchain rebuilds, teardown. Every test also fails on any validation message.

#include "Engine/Renderer/Support/RendererTest.h"
#include "Engine/Renderer/Support/WindowManagerStub.h"
#include "Engine/Source/Renderer/CommandBufferVector.h"
#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/FrameBufferAttachment.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Engine/Source/Renderer/UniformSet.h"

#include <array>
#include <cstring>
#include <glm/mat4x4.hpp>
#include <gmock/gmock.h>
#include <string>

namespace
{
using GpuTest::RendererTest;

// Clears the acquired swapchain image in a render pass that leaves it ready to
// present, and clears an off-screen attachment to a colour that changes every
// frame, copying it into a host-visible buffer so the test can see that the
// submitted work ran. Its work comes as two submit records, chained through a
// semaphore of its own, to exercise the renderer's chaining.
class ClearContext : public hv::IRenderingContext
{
  public:
    // The semaphores, the off-screen image and the readback buffer do not depend on the swapchain
    // and live as long as the context; Build makes the part that Resize replaces. The renderer
    // must already be initialised, as its device, swapchain and command pool are used here.
    explicit ClearContext(hv::Renderer* renderer) : IRenderingContext(renderer)
    {
        hv::Device& device = renderer->GetDevice();
        for (hv::Semaphore& semaphore : middle)
            semaphore.Create(device);
        offscreen.Create(vk::Format::eR8G8B8A8Unorm, vk::ImageAspectFlagBits::eColor,
                         vk::ImageCreateInfo({}, vk::ImageType::e2D, vk::Format::eR8G8B8A8Unorm, vk::Extent3D(4, 4, 1),
                                             1, 1, vk::SampleCountFlagBits::e1, vk::ImageTiling::eOptimal,
                                             vk::ImageUsageFlagBits::eTransferDst |
                                                 vk::ImageUsageFlagBits::eTransferSrc |
                                                 vk::ImageUsageFlagBits::eSampled),
                         vk::SamplerCreateInfo(), device);
        // 16 texels of four bytes make 64 bytes. The buffer is created mapped, so ReadShade needs
        // no map call.
        readback.Create(vk::BufferCreateInfo({}, 4 * 4 * 4, vk::BufferUsageFlagBits::eTransferDst),
                        hv::AllocationCreateInfo{hv::AllocationCreateMapped, hv::MemoryUsage::GpuToCpu}, device);
        Build();
    }

    // The framebuffers and the render pass are plain handles with no releasing destructor, so they
    // are destroyed by hand while the renderer and its device are still alive. The list behind
    // destroyed must outlive the context.
    ~ClearContext() override
    {
        DestroySwapchainObjects();
        if (destroyed)
            destroyed->push_back(id);
    }

    // The framebuffers refer to the old swapchain's views and extent, and the image count may have
    // changed, so all that Build made is replaced. The counter tells a test that a rebuild reached
    // the context.
    void Resize() override
    {
        ++resizes;
        DestroySwapchainObjects();
        Build();
    }

    void Update(float dt) override { updatedWith = dt; }

    // Returns the frame's work for the renderer to submit. The submit records hold pointers to the
    // semaphores, the command buffer and the wait stage, not copies, so those must stay in place
    // until the submission is made.
    std::vector<vk::SubmitInfo> Record() override
    {
        ++records;
        // The two indices are not interchangeable: the frame index picks semaphores, one per frame
        // in flight, and the image index picks the command buffer and framebuffer, one per
        // swapchain image.
        const int32_t frame = m_renderer->GetFrameIndex();
        const uint32_t image = m_renderer->GetImageIndex();
        const hv::Swapchain& swapchain = *m_renderer->GetSwapchain();
        vk::CommandBuffer cmd = commandBuffers[image];
        // Beginning a buffer that was recorded before resets it implicitly, which Vulkan allows
        // only if its pool permits resets of single buffers and the GPU has finished with it.
        cmd.begin(vk::CommandBufferBeginInfo());

        // Frame 1 gives 10, frame 2 gives 20, and so on, so a readback left from the previous
        // frame cannot match. Dividing by 255 makes the UNORM conversion store the same byte
        // again. The cast wraps past 255: the 26th record gives 260, stored as 4.
        const uint8_t shade = uint8_t(records * 10);
        vk::ClearColorValue colour(std::array<float, 4>{shade / 255.0f, 0.0f, 1.0f, 1.0f});
        // With eUndefined as the old layout the contents may be lost, which suits an image about
        // to be cleared whole, and the same call works for the first frame and for later ones.
        offscreen.image.RecordTransition(cmd, vk::ImageLayout::eUndefined, vk::ImageLayout::eTransferDstOptimal,
                                         vk::ImageAspectFlagBits::eColor, 1);
        cmd.clearColorImage(offscreen.image.Get(), vk::ImageLayout::eTransferDstOptimal, colour,
                            vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1));
        offscreen.image.RecordTransition(cmd, vk::ImageLayout::eTransferDstOptimal,
                                         vk::ImageLayout::eTransferSrcOptimal, vk::ImageAspectFlagBits::eColor, 1);
        // A row length and image height of 0 mean tightly packed texels, so the copy fills the 64
        // bytes exactly.
        cmd.copyImageToBuffer(offscreen.image.Get(), vk::ImageLayout::eTransferSrcOptimal, readback.Get(),
                              vk::BufferImageCopy(0, 0, 0, {vk::ImageAspectFlagBits::eColor, 0, 0, 1}, {}, {4, 4, 1}));

        vk::ClearValue clear(vk::ClearColorValue(std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}));
        // The pass draws nothing: its load operation does the clear and its final layout makes the
        // image presentable.
        cmd.beginRenderPass(
            vk::RenderPassBeginInfo(renderPass, framebuffers[image], vk::Rect2D({0, 0}, swapchain.extent), clear),
            vk::SubpassContents::eInline);
        cmd.endRenderPass();
        cmd.end();
        expectedShade = shade;

        std::vector<vk::SubmitInfo> submits(2);
        // The first record waits for the start semaphore, runs the commands and signals middle;
        // the second has no commands, waits for middle and signals the end semaphore, so the end
        // comes only after the work.
        submits[0] = vk::SubmitInfo(1, &frameStartSemaphores[frame].Get(), &waitStage, 1, &commandBuffers[image], 1,
                                    &middle[frame].Get());
        submits[1] =
            vk::SubmitInfo(1, &middle[frame].Get(), &waitStage, 0, nullptr, 1, &frameEndSemaphores[frame].Get());
        return submits;
    }

    // Reads the red byte of the first texel. It is meaningful only after the GPU has finished the
    // frame, which the tests rely on DrawFrame to ensure.
    uint8_t ReadShade() const { return static_cast<const uint8_t*>(readback.GetAllocationInfo().pMappedData)[0]; }

    int resizes = 0;
    int records = 0;
    float updatedWith = -1.0f;
    uint8_t expectedShade = 0;
    int id = 0;
    std::vector<int>* destroyed = nullptr;

  private:
    // Makes one framebuffer and one command buffer per image of the renderer's current swapchain.
    // It appends to the framebuffer list, so after the first build DestroySwapchainObjects must
    // run before it.
    void Build()
    {
        hv::Device& device = m_renderer->GetDevice();
        const hv::Swapchain& swapchain = *m_renderer->GetSwapchain();
        vk::AttachmentDescription colour({}, swapchain.format, vk::SampleCountFlagBits::e1,
                                         vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eStore,
                                         vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                         vk::ImageLayout::eUndefined, vk::ImageLayout::ePresentSrcKHR);
        vk::AttachmentReference reference(0, vk::ImageLayout::eColorAttachmentOptimal);
        vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, reference);
        // Without this dependency the implicit one would let the layout transition start at the
        // top of the pipe, before a semaphore wait at the colour output stage has been met.
        vk::SubpassDependency dependency(VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                                         vk::PipelineStageFlagBits::eColorAttachmentOutput, {},
                                         vk::AccessFlagBits::eColorAttachmentWrite);
        renderPass = device.createRenderPass(vk::RenderPassCreateInfo({}, colour, subpass, dependency));
        for (const hv::ImageView& view : swapchain.imageViews)
            framebuffers.push_back(device.createFramebuffer(vk::FramebufferCreateInfo(
                {}, renderPass, view.Get(), swapchain.extent.width, swapchain.extent.height, 1)));
        commandBuffers.Allocate(vk::CommandBufferAllocateInfo(m_renderer->GetCommandPool().Get(),
                                                              vk::CommandBufferLevel::ePrimary,
                                                              uint32_t(m_renderer->GetSwapchainImageCount())),
                                m_renderer->GetCommandPool());
    }

    // The command buffers go first because they refer to the framebuffers and the render pass.
    // Clearing the list and nulling the handle keeps a second call from destroying either twice.
    // The GPU must no longer be using any of it.
    void DestroySwapchainObjects()
    {
        hv::Device& device = m_renderer->GetDevice();
        commandBuffers.Free();
        for (vk::Framebuffer framebuffer : framebuffers)
            device.destroyFramebuffer(framebuffer);
        framebuffers.clear();
        if (renderPass)
            device.destroyRenderPass(renderPass);
        renderPass = nullptr;
    }

    std::array<hv::Semaphore, hv::FramesInFlight> middle;
    hv::FrameBufferAttachment offscreen;
    hv::Buffer readback;
    vk::RenderPass renderPass;
    std::vector<vk::Framebuffer> framebuffers;
    hv::CommandBufferVector commandBuffers;
};

class RendererFrameTest : public RendererTest
{
  protected:
    // The renderer takes ownership, so the returned pointer is valid only while the renderer
    // lives.
    ClearContext* AddContext()
    {
        auto* context = renderer->AddRenderingContext(new ClearContext(renderer.get()));
        context->Initialise();
        return context;
    }
};

TEST_F(RendererFrameTest, InitialisesEveryDeviceLevelObject)
{
    ASSERT_TRUE(renderer->IsInitialised());
    const hv::PhysicalDevice& gpu = renderer->GetPhysicalDevice();
    EXPECT_TRUE(gpu.Get());
    EXPECT_EQ(gpu.GetOwner(), renderer.get());
    EXPECT_TRUE(gpu.queueFamilyIndices.IsComplete());
    EXPECT_EQ(gpu.properties.deviceType, vk::PhysicalDeviceType::eCpu) << "the tests run on lavapipe";

    hv::Device& device = GetDevice();
    EXPECT_EQ(device.GetOwner(), &renderer->GetPhysicalDevice());
    EXPECT_EQ(&device.GetRenderer(), renderer.get());
    EXPECT_TRUE(device.GetGraphicsQueue());
    EXPECT_TRUE(device.GetPresentQueue());

    // Two sizes are at work: what belongs to a swapchain image follows the driver's image count,
    // while the frame fences and semaphores below number two, whatever that count is.
    const uint64_t images = renderer->GetSwapchainImageCount();
    EXPECT_GE(images, 2u);
    EXPECT_EQ(device.GetSwapchainImageCount(), images);
    EXPECT_EQ(renderer->GetFrameCommandBuffers().size(), images);
    EXPECT_EQ(renderer->GetImageFences().size(), images);
    EXPECT_EQ(renderer->GetSwapchain()->imageViews.size(), images);
    EXPECT_EQ(renderer->GetSwapchain()->extent, vk::Extent2D(640, 360));
    EXPECT_EQ(renderer->GetInFlightFences().size(), 2u);
    EXPECT_EQ(renderer->GetImageAvailableSemaphores().size(), 2u);
    EXPECT_EQ(renderer->GetRenderFinishedSemaphores().size(), 2u);
    for (const hv::Fence& fence : renderer->GetInFlightFences())
        EXPECT_EQ(device.getFenceStatus(fence.Get()), vk::Result::eSuccess) << "in-flight fences start signalled";
    EXPECT_TRUE(renderer->GetDescriptorPool().Get());
    EXPECT_TRUE(renderer->GetCommandPool().Get());
    EXPECT_NE(renderer->GetFontLibrary(), nullptr);
    EXPECT_NE(SharedMeshes::Quad, nullptr);
    EXPECT_NE(SharedMeshes::LightQuad, nullptr);
    EXPECT_NE(SharedMeshes::ScreenQuad, nullptr);
    EXPECT_EQ(renderer->FindDepthFormat(), vk::Format::eD32Sfloat);
}

// The inner block destroys the renderer and the window while SDL is still running, and the
// messages are taken after that, so complaints raised during teardown count as well.
TEST(RendererStartupOutput, PrintsRequiredAndAvailableExtensionsBeforeTheInstance)
{
    // Not a fixture test: the output is captured around Initialise itself.
    GpuTest::TakeValidationMessages();
    {
        auto window =
            std::make_shared<hv::Window>(hv::WindowSize{320, 200}, "output", 0, 0, 0, 0, hv::WindowPosition{0, 0});
        hv::Renderer renderer;
        testing::internal::CaptureStdout();
        renderer.Initialise(window);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_THAT(out, testing::StartsWith("Required Extensions: \n\tVK_KHR_surface\n"));
        EXPECT_THAT(out, testing::HasSubstr("\n\nAvailable Extensions: \n\t"));
        EXPECT_THAT(out, testing::EndsWith("\n" + std::to_string(VK_HEADER_VERSION) + "\n"));
    }
    SDL_Quit();
    EXPECT_EQ(GpuTest::TakeValidationMessages(), "");
}

TEST_F(RendererFrameTest, DrawsFramesThroughAContextAndAlternatesFrameIndex)
{
    ClearContext* context = AddContext();
    renderer->Update(0.25f);
    EXPECT_EQ(context->updatedWith, 0.25f);

    for (int frame = 0; frame < 6; ++frame)
    {
        // Checked before the draw because DrawFrame moves the index on; afterwards frame % 2 still
        // names the slot just used, such as slot 1 for frame 3.
        EXPECT_EQ(renderer->GetFrameIndex(), frame % 2);
        renderer->DrawFrame();
        EXPECT_EQ(context->ReadShade(), context->expectedShade) << "frame " << frame;
        // The image just drawn remembers the fence of the frame that used it.
        EXPECT_EQ(renderer->GetImageFences()[renderer->GetImageIndex()],
                  renderer->GetInFlightFences()[frame % 2].Get());
        // The frame is finished on the GPU when DrawFrame returns: what the
        // game frees right after a frame is no longer read by it.
        EXPECT_EQ(renderer->GetDevice().getFenceStatus(renderer->GetInFlightFences()[frame % 2].Get()),
                  vk::Result::eSuccess)
            << "frame " << frame;
    }
    EXPECT_EQ(context->records, 6);
    EXPECT_EQ(context->resizes, 0);
    EXPECT_EQ(renderer->GetRenderingContext<ClearContext>(), context);
}

TEST_F(RendererFrameTest, ResizeRebuildsTheSwapchainAndResizesContexts)
{
    ClearContext* context = AddContext();
    renderer->DrawFrame();
    const vk::SwapchainKHR before = renderer->GetSwapchain()->Get();

    ASSERT_TRUE(window->SetSize(800, 500));
    // The resize reaches the swapchain only when the driver reports it, which can take a few
    // frames, so up to six are drawn with events pumped before each. The loop stops at the first
    // rebuild.
    for (int frame = 0; frame < 6 && context->resizes == 0; ++frame)
    {
        SDL_PumpEvents();
        const int32_t index = renderer->GetFrameIndex();
        renderer->DrawFrame();
        if (context->resizes == 1)
        {
            EXPECT_EQ(renderer->GetFrameIndex(), index) << "a frame that ends in a rebuild keeps its index";
        }
    }
    ASSERT_EQ(context->resizes, 1) << "the driver never reported the old swapchain out of date";
    EXPECT_NE(renderer->GetSwapchain()->Get(), before);
    EXPECT_EQ(renderer->GetSwapchain()->extent, vk::Extent2D(800, 500));
    EXPECT_EQ(renderer->GetFrameCommandBuffers().size(), renderer->GetSwapchainImageCount());
    EXPECT_EQ(renderer->GetImageFences().size(), renderer->GetSwapchainImageCount());

    // Four frames use each of the two frame slots twice with the new swapchain; none may cause
    // another rebuild.
    for (int frame = 0; frame < 4; ++frame)
        renderer->DrawFrame();
    EXPECT_EQ(context->resizes, 1);
    EXPECT_EQ(context->ReadShade(), context->expectedShade);
}

// Covers both ways the wait on a minimised window can end: a pending quit makes the renderer give
// up, and a restore lets it go on and rebuild.
TEST_F(RendererFrameTest, ARebuildWhileMinimisedKeepsAQuitRequestAndWaitsForTheRestore)
{
    ClearContext* context = AddContext();
    renderer->DrawFrame();
    // Empties the queue so that the count of quit events below can only come from the one pushed
    // here.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    GpuTest::SetMinimised(window->GetSDLWindow(), true);
    ASSERT_TRUE(GpuTest::WaitForMinimised(window->GetSDLWindow(), true));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    renderer->RebuildSwapchain();
    renderer->DrawFrame(); // still minimised, the quit still pending: nothing is drawn, nothing blocks
    EXPECT_EQ(context->resizes, 0);
    EXPECT_EQ(context->records, 1);
    // Peeking leaves the event queued; a count of 1 shows that the renderer did not consume it.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1) << "the quit reaches the engine";

    // With the quit gone nothing cuts the wait short, so the restore has to be scheduled before
    // the blocking DrawFrame.
    SDL_FlushEvent(SDL_QUIT);
    GpuTest::RestoreLater(window->GetSDLWindow(), 50);
    renderer->DrawFrame(); // waits for the restore, rebuilds, draws
    GpuTest::JoinRestore();
    EXPECT_EQ(context->resizes, 1);
    EXPECT_EQ(context->records, 2);
    EXPECT_EQ(context->ReadShade(), context->expectedShade);
}

// Writes a value into the global uniform buffer each frame, as the game's
// context writes its camera and time.
class GlobalWritingContext : public ClearContext
{
  public:
    using ClearContext::ClearContext;
    // Column 3, row 0 starts at 0 in the identity matrix, so the nth frame writes n. Keeping the
    // pointer lets the test check that the renderer passed the device's own global set.
    void UpdateGlobalUniforms(hv::UniformSet<hv::Descriptors, 0>& globalSet) override
    {
        received = &globalSet;
        value[3][0] += 1.0f;
        globalSet.WriteBuffer(0, &value, sizeof(value));
    }
    hv::UniformSet<hv::Descriptors, 0>* received = nullptr;
    glm::mat4 value{1.0f};
};

TEST_F(RendererFrameTest, TheFrameCopiesPendingGlobalUniformsBeforeTheContextsRun)
{
    struct GlobalPass
    {
    };
    const char* dir = std::getenv("KORVANE_TEST_SHADER_DIR");
    ASSERT_NE(dir, nullptr);
    hv::ReflectShaderBindings(GetDevice(), typeid(GlobalPass), {std::string(dir) + "/GlobalUniform.vert.spv"});
    hv::Descriptors& descriptors = GetDevice().GetDescriptors();
    // The order matters: the set is built from the bindings reflected above, and its descriptors
    // can be written only once it exists.
    descriptors.BuildGlobalSet();
    descriptors.globalSet.WriteAll(GetDevice());

    auto* context = renderer->AddRenderingContext(new GlobalWritingContext(renderer.get()));
    for (int frame = 1; frame <= 3; ++frame)
    {
        renderer->DrawFrame();
        EXPECT_EQ(context->received, descriptors.GetGlobalUniformSet());
        auto& uniform = std::get<hv::UniformBuffer>(descriptors.globalSet.bindings.at(0).uniform);
        hv::Buffer& buffer = uniform.buffers.at(renderer->GetImageIndex());
        EXPECT_FALSE(buffer.IsPendingCopy()) << "the frame command buffer took the copy";
        std::vector<uint8_t> bytes = ReadBuffer(buffer, sizeof(glm::mat4));
        glm::mat4 onDevice;
        std::memcpy(&onDevice, bytes.data(), sizeof(onDevice));
        EXPECT_EQ(onDevice[3][0], float(frame));
    }
}

// A context whose recording fails: the renderer must leave its frame
// synchronisation usable, so that the next frames run without a hang or a
// validation complaint about a semaphore signalled twice.
class FailingContext : public ClearContext
{
  public:
    using ClearContext::ClearContext;
    // The flag is cleared before the throw, so one request fails one frame. The base class is not
    // reached then: records does not advance and no commands are recorded.
    std::vector<vk::SubmitInfo> Record() override
    {
        if (failNext)
        {
            failNext = false;
            throw std::runtime_error("recording failed");
        }
        return ClearContext::Record();
    }
    bool failNext = false;
};

TEST_F(RendererFrameTest, AFailedFrameLeavesTheNextFramesWorking)
{
    auto* context = renderer->AddRenderingContext(new FailingContext(renderer.get()));
    renderer->DrawFrame();
    context->failNext = true;
    EXPECT_THROW(renderer->DrawFrame(), std::runtime_error);
    // Four frames go through both frame slots, including the one whose recording failed. With one
    // good frame before, the last is record 5 and its shade is 50.
    for (int frame = 0; frame < 4; ++frame)
        renderer->DrawFrame();
    EXPECT_EQ(context->ReadShade(), context->expectedShade);
}

// Each destructor logs its id after releasing its framebuffers through the device, so the renderer
// must delete the contexts before the device. The ids are read once reset has returned.
TEST_F(RendererFrameTest, ContextsAreDeletedInListOrderWhileTheDeviceLives)
{
    std::vector<int> destroyed;
    for (int id = 1; id <= 3; ++id)
    {
        ClearContext* context = AddContext();
        context->id = id;
        context->destroyed = &destroyed;
    }
    renderer->DrawFrame();
    renderer.reset();
    EXPECT_THAT(destroyed, testing::ElementsAre(1, 2, 3));
}

TEST_F(RendererFrameTest, MovedWrappersReleaseTheirHandleExactlyOnce)
{
    // A double destroy or a leaked handle would be reported by the layer.
    hv::Semaphore first;
    // Two semaphores are made for three wrappers: the first handle passes from first to second to
    // third, and the assignment releases the one third had. At the end only third has something to
    // release.
    first.Create(GetDevice());
    hv::Semaphore second(std::move(first));
    EXPECT_FALSE(first.IsValid());
    EXPECT_FALSE(first.Get());
    hv::Semaphore third;
    third.Create(GetDevice());
    third = std::move(second); // releases third's own semaphore first
    EXPECT_TRUE(third.IsValid());
    EXPECT_FALSE(second.Get());
}

} // namespace
