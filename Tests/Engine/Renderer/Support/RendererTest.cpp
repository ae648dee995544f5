/*
 * Brings up a window and a renderer for each test and copies GPU memory back to the CPU for
 * comparison. SetUp goes through StartRenderer, and the two read functions then work on the device
 * of that renderer, so they need it initialised. Buffers are read by mapping their own memory,
 * while images are first copied into a mapped staging buffer on the GPU.
 */
#include "Engine/Renderer/Support/RendererTest.h"

#include "Engine/Source/Renderer/CommandPool.h"

#include <cstring>

namespace GpuTest
{
// The struct exists for this destructor alone: as a member it shuts SDL down even when SetUp
// throws halfway.
RendererTest::SdlSession::~SdlSession()
{
    SDL_Quit();
}

void RendererTest::SetUp()
{
    StartRenderer();
}

std::shared_ptr<hv::Window> OpenTestWindow(hv::WindowSize size)
{
    return std::make_shared<hv::Window>(size, "Korvane GPU test", 0, 1, 0, 0,
                                        hv::WindowPosition{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED});
}

void RendererTest::StartRenderer(hv::WindowSize size)
{
    window = OpenTestWindow(size);
    renderer = std::make_unique<hv::Renderer>();
    renderer->Initialise(window);
}

std::vector<uint8_t> RendererTest::ReadBuffer(hv::Buffer& buffer, vk::DeviceSize size)
{
    // Device buffers carry no transfer-source usage, so they are read through
    // their memory; the CPU driver the tests run on has only host-visible memory.
    const hv::AllocationInfo& info = buffer.GetAllocationInfo();
    const vk::PhysicalDeviceMemoryProperties memory = renderer->GetPhysicalDevice().getMemoryProperties();
    // Memory that is not host-visible cannot be mapped, so the test is failed here and gets an
    // empty vector.
    if (!(memory.memoryTypes[info.memoryType].propertyFlags & vk::MemoryPropertyFlagBits::eHostVisible))
    {
        ADD_FAILURE() << "ReadBuffer needs host-visible device memory";
        return {};
    }
    // Work already submitted may still be writing to the buffer, so the device has to finish
    // before the bytes are read.
    GetDevice().waitIdle();
    hv::MemoryAllocator& allocator = GetDevice().GetAllocator();
    const auto* bytes = static_cast<const uint8_t*>(allocator.MapMemory(buffer.GetAllocation()));
    // The bytes are copied out while the mapping is still valid; size must not exceed the buffer.
    std::vector<uint8_t> result(bytes, bytes + size);
    allocator.UnmapMemory(buffer.GetAllocation());
    return result;
}

std::vector<uint8_t> RendererTest::ReadImage(vk::Image image, vk::Extent2D extent, vk::ImageLayout layout)
{
    // Widened before multiplying, so the product is 64-bit: 640 by 360 gives 921600 bytes.
    const vk::DeviceSize size = vk::DeviceSize(extent.width) * extent.height * 4;
    hv::Buffer readback;
    readback.Create(vk::BufferCreateInfo({}, size, vk::BufferUsageFlagBits::eTransferDst),
                    hv::AllocationCreateInfo{hv::AllocationCreateMapped, hv::MemoryUsage::GpuToCpu}, GetDevice());
    const vk::ImageSubresourceRange level0(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);
    hv::RunSingleTimeCommands(
        GetDevice().GetCommandPool(),
        [&](vk::CommandBuffer cmd)
        {
            // Waits for all earlier commands and makes their writes visible to the copy. The
            // layout passed in must be the one the image is really in; an undefined layout would
            // let the driver discard the pixels, and could not be restored below.
            vk::ImageMemoryBarrier toSource(vk::AccessFlagBits::eMemoryWrite, vk::AccessFlagBits::eTransferRead, layout,
                                            vk::ImageLayout::eTransferSrcOptimal, VK_QUEUE_FAMILY_IGNORED,
                                            VK_QUEUE_FAMILY_IGNORED, image, level0);
            cmd.pipelineBarrier(vk::PipelineStageFlagBits::eAllCommands, vk::PipelineStageFlagBits::eTransfer, {}, {},
                                {}, toSource);
            // The zero row length and image height mean that rows follow each other without
            // padding, which is what the size above assumes.
            cmd.copyImageToBuffer(
                image, vk::ImageLayout::eTransferSrcOptimal, readback.Get(),
                vk::BufferImageCopy(0, 0, 0, vk::ImageSubresourceLayers(vk::ImageAspectFlagBits::eColor, 0, 0, 1), {},
                                    vk::Extent3D(extent.width, extent.height, 1)));
            vk::ImageMemoryBarrier back(vk::AccessFlagBits::eTransferRead, vk::AccessFlagBits::eMemoryRead,
                                        vk::ImageLayout::eTransferSrcOptimal, layout, VK_QUEUE_FAMILY_IGNORED,
                                        VK_QUEUE_FAMILY_IGNORED, image, level0);
            cmd.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eAllCommands, {}, {},
                                {}, back);
        });
    const auto* bytes = static_cast<const uint8_t*>(readback.GetAllocationInfo().pMappedData);
    return std::vector<uint8_t>(bytes, bytes + size);
}
} // namespace GpuTest
