// Proves the GPU test chain end to end without any engine code: an SDL window
// with a Vulkan surface, a swapchain on the CPU driver, one image cleared,
// read back and presented, under the validation layer. If this fails, every
// renderer test after it would fail for reasons that are not the renderer's.

#include "Engine/Renderer/Support/GpuTest.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>
#include <vulkan/vulkan.h>

namespace
{
// ASSERT_EQ returns from the enclosing function, so this works only in a function returning void,
// and a failed call ends the test there. It demands exactly VK_SUCCESS: positive codes such as
// VK_INCOMPLETE or VK_SUBOPTIMAL_KHR fail as well.
#define VK_CHECK(call) ASSERT_EQ((call), VK_SUCCESS) << #call

// Owns the handles both tests create. They are members rather than locals so that a test which
// stops halfway through an assertion still has them released by the destructor.
class GpuSmokeTest : public GpuTest::Test
{
  protected:
    // Releases in reverse order of dependency: device children, device, surface, instance, window.
    // Each handle is tested first, because a test may have stopped before creating it or may not
    // use it.
    ~GpuSmokeTest() override
    {
        if (device)
        {
            // An assertion that fails between the submit and the fence wait leaves work pending,
            // and Vulkan forbids destroying objects the GPU is still using.
            vkDeviceWaitIdle(device);
            if (readback)
                vkDestroyBuffer(device, readback, nullptr);
            if (readbackMemory)
                vkFreeMemory(device, readbackMemory, nullptr);
            for (VkSemaphore s : {acquired, rendered})
                if (s)
                    vkDestroySemaphore(device, s, nullptr);
            if (fence)
                vkDestroyFence(device, fence, nullptr);
            // Destroying the pool also frees the command buffer allocated from it, which is why
            // that one has no member here.
            if (pool)
                vkDestroyCommandPool(device, pool, nullptr);
            // The swapchain goes before both its device and the surface it presents to.
            if (swapchain)
                vkDestroySwapchainKHR(device, swapchain, nullptr);
            vkDestroyDevice(device, nullptr);
        }
        // The surface belongs to the instance, so it must go first; the window it was made from is
        // destroyed later still.
        if (surface)
            vkDestroySurfaceKHR(instance, surface, nullptr);
        if (instance)
            vkDestroyInstance(instance, nullptr);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }

    SDL_Window* window = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkSemaphore acquired = VK_NULL_HANDLE;
    VkSemaphore rendered = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    VkBuffer readback = VK_NULL_HANDLE;
    VkDeviceMemory readbackMemory = VK_NULL_HANDLE;
};

TEST_F(GpuSmokeTest, ClearsAndPresentsOneSwapchainImage)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("smoke", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 240,
                              SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();

    // The usual two-step query: a null array yields the count, then a second call fills a vector
    // of that size. The device, format and image queries below work the same way.
    unsigned extensionCount = 0;
    ASSERT_TRUE(SDL_Vulkan_GetInstanceExtensions(window, &extensionCount, nullptr));
    std::vector<const char*> extensions(extensionCount);
    ASSERT_TRUE(SDL_Vulkan_GetInstanceExtensions(window, &extensionCount, extensions.data()));

    // SDL reports the extensions its surface needs for this window, so the window has to exist
    // before the instance, and the instance before the surface.
    VK_CHECK(GpuTest::CreatePlainInstance(extensions, &instance));
    ASSERT_TRUE(SDL_Vulkan_CreateSurface(window, instance, &surface)) << SDL_GetError();

    uint32_t gpuCount = 0;
    VK_CHECK(vkEnumeratePhysicalDevices(instance, &gpuCount, nullptr));
    std::vector<VkPhysicalDevice> gpus(gpuCount);
    VK_CHECK(vkEnumeratePhysicalDevices(instance, &gpuCount, gpus.data()));
    VkPhysicalDevice gpu = VK_NULL_HANDLE;
    // Stays empty until a family qualifies. Both loops look at it, so the first match ends the
    // search.
    std::optional<uint32_t> family;
    for (VkPhysicalDevice candidate : gpus)
    {
        uint32_t familyCount = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(candidate, &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        vkGetPhysicalDeviceQueueFamilyProperties(candidate, &familyCount, families.data());
        // One family must both draw and present. That lets a single queue do everything below and
        // lets the swapchain images stay exclusive to it, with no ownership transfer.
        for (uint32_t i = 0; i < familyCount && !family; ++i)
        {
            VkBool32 present = VK_FALSE;
            VK_CHECK(vkGetPhysicalDeviceSurfaceSupportKHR(candidate, i, surface, &present));
            if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && present)
                family = i;
        }
        if (family)
        {
            gpu = candidate;
            break;
        }
    }
    ASSERT_TRUE(gpu != VK_NULL_HANDLE) << "no device can draw and present to the Xvfb window";

    // The create records hold pointers to this value and to each other, so they must stay alive
    // until vkCreateDevice returns.
    float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = *family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    const char* swapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.enabledExtensionCount = 1;
    deviceInfo.ppEnabledExtensionNames = &swapchainExtension;
    VK_CHECK(vkCreateDevice(gpu, &deviceInfo, nullptr, &device));
    VkQueue queue;
    vkGetDeviceQueue(device, *family, 0, &queue);

    VkSurfaceCapabilitiesKHR caps;
    VK_CHECK(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(gpu, surface, &caps));
    // The clear writes to the image as a transfer destination and the readback copies from it as a
    // source. A surface need not support these usages, so they are checked before the swapchain
    // asks for them.
    const VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    ASSERT_EQ(caps.supportedUsageFlags & usage, usage);
    uint32_t formatCount = 0;
    VK_CHECK(vkGetPhysicalDeviceSurfaceFormatsKHR(gpu, surface, &formatCount, nullptr));
    std::vector<VkSurfaceFormatKHR> formats(formatCount);
    VK_CHECK(vkGetPhysicalDeviceSurfaceFormatsKHR(gpu, surface, &formatCount, formats.data()));
    ASSERT_FALSE(formats.empty());
    // Both accepted formats take 4 bytes per pixel and are UNORM, so 1.0 is stored as 255 and 0.0
    // as 0, which the pixel check relies on. Without BGRA the first reported format is used, and
    // the assertion then requires it to be RGBA.
    auto chosen = std::find_if(formats.begin(), formats.end(),
                               [](const VkSurfaceFormatKHR& f) { return f.format == VK_FORMAT_B8G8R8A8_UNORM; });
    VkSurfaceFormatKHR format = chosen != formats.end() ? *chosen : formats[0];
    ASSERT_TRUE(format.format == VK_FORMAT_B8G8R8A8_UNORM || format.format == VK_FORMAT_R8G8B8A8_UNORM);

    VkSwapchainCreateInfoKHR swapchainInfo{};
    swapchainInfo.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    swapchainInfo.surface = surface;
    // One image above the minimum, capped by the maximum, where 0 means no limit. A minimum of 2
    // gives 3 with a maximum of 0, but 2 with a maximum of 2.
    swapchainInfo.minImageCount = caps.minImageCount + 1;
    if (caps.maxImageCount != 0)
        swapchainInfo.minImageCount = std::min(swapchainInfo.minImageCount, caps.maxImageCount);
    swapchainInfo.imageFormat = format.format;
    swapchainInfo.imageColorSpace = format.colorSpace;
    // A current width of UINT32_MAX means the surface takes its size from the swapchain; the size
    // requested for the window is used then.
    swapchainInfo.imageExtent = caps.currentExtent.width != UINT32_MAX ? caps.currentExtent : VkExtent2D{320, 240};
    swapchainInfo.imageArrayLayers = 1;
    swapchainInfo.imageUsage = usage;
    swapchainInfo.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    swapchainInfo.preTransform = caps.currentTransform;
    swapchainInfo.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    // FIFO is the one present mode that every Vulkan surface has to support, so no query is
    // needed.
    swapchainInfo.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    swapchainInfo.clipped = VK_TRUE;
    VK_CHECK(vkCreateSwapchainKHR(device, &swapchainInfo, nullptr, &swapchain));
    // The buffer size, the copy region and the pixel loop all use this extent, so they must keep
    // agreeing on it.
    const VkExtent2D extent = swapchainInfo.imageExtent;

    // The driver may create more images than the minimum asked for, so the real count is queried.
    uint32_t imageCount = 0;
    VK_CHECK(vkGetSwapchainImagesKHR(device, swapchain, &imageCount, nullptr));
    std::vector<VkImage> images(imageCount);
    VK_CHECK(vkGetSwapchainImagesKHR(device, swapchain, &imageCount, images.data()));

    VkSemaphoreCreateInfo semaphoreInfo{};
    semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    // The acquire signals the first semaphore and the submit waits for it; the submit signals the
    // second and the present waits for that. The fence tells the CPU when the submitted commands
    // are done.
    VK_CHECK(vkCreateSemaphore(device, &semaphoreInfo, nullptr, &acquired));
    VK_CHECK(vkCreateSemaphore(device, &semaphoreInfo, nullptr, &rendered));
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VK_CHECK(vkCreateFence(device, &fenceInfo, nullptr, &fence));

    // Host-visible buffer that receives the cleared image, to prove the clear ran.
    VkBufferCreateInfo bufferInfo{};
    bufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    // Four bytes per pixel, so 320 x 240 needs 307200 bytes. Widening the first factor makes the
    // whole product 64-bit.
    bufferInfo.size = VkDeviceSize(extent.width) * extent.height * 4;
    bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    VK_CHECK(vkCreateBuffer(device, &bufferInfo, nullptr, &readback));
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(device, readback, &requirements);
    VkPhysicalDeviceMemoryProperties memory;
    vkGetPhysicalDeviceMemoryProperties(gpu, &memory);
    // Host-visible memory can be mapped, and coherent memory needs no explicit invalidate before
    // the CPU reads it.
    const VkMemoryPropertyFlags hostFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    std::optional<uint32_t> memoryType;
    // Bit i of memoryTypeBits says whether the buffer may live in type i: a mask of 0x5 admits
    // types 0 and 2. Comparing with hostFlags demands both properties, where a plain non-zero test
    // would accept either one.
    for (uint32_t i = 0; i < memory.memoryTypeCount && !memoryType; ++i)
        if ((requirements.memoryTypeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & hostFlags) == hostFlags)
            memoryType = i;
    ASSERT_TRUE(memoryType);
    VkMemoryAllocateInfo allocateInfo{};
    allocateInfo.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    // The required size can exceed the buffer's own size because of alignment, so it is the one to
    // allocate.
    allocateInfo.allocationSize = requirements.size;
    allocateInfo.memoryTypeIndex = *memoryType;
    VK_CHECK(vkAllocateMemory(device, &allocateInfo, nullptr, &readbackMemory));
    VK_CHECK(vkBindBufferMemory(device, readback, readbackMemory, 0));

    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Command buffers from this pool may be submitted only to queues of this family, the one the
    // queue came from.
    poolInfo.queueFamilyIndex = *family;
    VK_CHECK(vkCreateCommandPool(device, &poolInfo, nullptr, &pool));
    VkCommandBufferAllocateInfo commandInfo{};
    commandInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    commandInfo.commandPool = pool;
    commandInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    commandInfo.commandBufferCount = 1;
    VkCommandBuffer cmd;
    VK_CHECK(vkAllocateCommandBuffers(device, &commandInfo, &cmd));

    uint32_t index = 0;
    // Waits without a timeout. The returned index can be any image of the swapchain, so everything
    // below addresses images[index].
    VkResult acquire = vkAcquireNextImageKHR(device, swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &index);
    ASSERT_EQ(acquire, VK_SUCCESS);

    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VK_CHECK(vkBeginCommandBuffer(cmd, &begin));
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    // Ignored on both sides means that no queue family ownership changes hands.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = images[index];
    // Colour aspect, one mip level from 0 and one layer from 0: the whole image. The clear reuses
    // this range.
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // An undefined old layout lets the driver discard the previous contents, which costs nothing
    // here because the clear overwrites every pixel.
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    // The source stage matches the stage at which the submit waits for the acquire semaphore. This
    // chains the layout change behind the acquire; with an earlier source stage it could run
    // before the image is available.
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr,
                         1, &barrier);
    VkClearColorValue colour{};
    colour.float32[0] = 1.0f; // red, whatever the channel order of the format
    colour.float32[3] = 1.0f;
    vkCmdClearColorImage(cmd, images[index], VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &colour, 1,
                         &barrier.subresourceRange);
    // The same barrier record is reused with new layouts and masks. This one makes the clear's
    // writes visible to the copy, which could otherwise read old data.
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr,
                         1, &barrier);
    // Row length and image height stay 0, which means tightly packed rows, so pixel p starts at
    // byte p * 4 of the buffer.
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {extent.width, extent.height, 1};
    vkCmdCopyImageToBuffer(cmd, images[index], VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback, 1, &copy);
    // An image must be in the present layout when it is handed over. No destination access is
    // named, because the semaphore orders the present after this work.
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.dstAccessMask = 0;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
    VK_CHECK(vkEndCommandBuffer(cmd));

    VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &acquired;
    submit.pWaitDstStageMask = &waitStage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cmd;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &rendered;
    VK_CHECK(vkQueueSubmit(queue, 1, &submit, fence));
    // Blocks until the clear and the copy have finished, so the buffer is not read too early.
    VK_CHECK(vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX));

    VkPresentInfoKHR present{};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &rendered;
    present.swapchainCount = 1;
    present.pSwapchains = &swapchain;
    present.pImageIndices = &index;
    VK_CHECK(vkQueuePresentKHR(queue, &present));
    // The fence does not cover the present, which still uses the second semaphore; idling the
    // queue lets that finish too.
    VK_CHECK(vkQueueWaitIdle(queue));

    void* mapped = nullptr;
    VK_CHECK(vkMapMemory(device, readbackMemory, 0, VK_WHOLE_SIZE, 0, &mapped));
    const auto* pixels = static_cast<const uint8_t*>(mapped);
    // Byte offset of red within a pixel: 2 for BGRA, 0 for RGBA. Blue is then at 2 - red, while
    // green is 1 and alpha 3 in both. A correct BGRA pixel reads 0, 0, 255, 255.
    const int red = format.format == VK_FORMAT_B8G8R8A8_UNORM ? 2 : 0;
    // Counting gives one failure with a total instead of up to one per pixel.
    size_t wrong = 0;
    for (size_t p = 0; p < size_t(extent.width) * extent.height; ++p)
    {
        const uint8_t* px = pixels + p * 4;
        if (px[red] != 255 || px[1] != 0 || px[2 - red] != 0 || px[3] != 255)
            ++wrong;
    }
    vkUnmapMemory(device, readbackMemory);
    EXPECT_EQ(wrong, 0u) << "pixels that are not the clear colour";
}

// The capture must see what the layer reports, or every "zero messages"
// verdict of the GPU tests would be worthless.
TEST_F(GpuSmokeTest, ValidationCaptureSeesADeliberateError)
{
    if (!GpuTest::ValidationRequired())
        GTEST_SKIP() << "validation layer not requested";
    // No window or surface is involved, so no extensions are requested.
    VK_CHECK(GpuTest::CreatePlainInstance({}, &instance));
    // Asks for at most one device. With several present the call returns VK_INCOMPLETE, which is
    // positive and passes the check below, while errors are negative. The count then tells whether
    // a device was written at all.
    uint32_t count = 1;
    VkPhysicalDevice gpu;
    ASSERT_GE(vkEnumeratePhysicalDevices(instance, &count, &gpu), VK_SUCCESS);
    ASSERT_EQ(count, 1u);
    float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    // The family index stays 0. The test never fetches a queue, so what the family can do does not
    // matter.
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    VK_CHECK(vkCreateDevice(gpu, &deviceInfo, nullptr, &device));

    VkBufferCreateInfo bad{};
    bad.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    bad.size = 16;
    bad.usage = 0; // invalid: a buffer needs at least one usage
    VkBuffer buffer = VK_NULL_HANDLE;
    // The result is deliberately not checked: the message matters, not whether the driver still
    // creates the buffer. If it does, the buffer is destroyed at once, before the fixture destroys
    // the device.
    vkCreateBuffer(device, &bad, nullptr, &buffer);
    if (buffer)
        vkDestroyBuffer(device, buffer, nullptr);

    std::string messages = GpuTest::TakeValidationMessages();
    // Matches the rule's identifier rather than the message wording, and prints whatever was
    // captured if it is missing.
    EXPECT_NE(messages.find("VUID-VkBufferCreateInfo-usage-requiredbitmask"), std::string::npos) << messages;
}
} // namespace
