#include "Engine/Renderer/Support/RendererTest.h"
#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/UniformResources.h"

#include <array>
#include <cstring>
#include <numeric>

namespace
{
using GpuTest::RendererTest;

std::vector<uint8_t> Bytes(size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

class BufferTest : public RendererTest
{
  protected:
    // A dynamic buffer: GPU-only, persistently mapped staging, no copy at creation.
    void MakeDynamic(hv::Buffer& buffer, const std::vector<uint8_t>& data)
    {
        buffer.CreateWithStaging(data.data(), data.size(), vk::BufferUsageFlagBits::eUniformBuffer,
                                 hv::MemoryUsage::GpuOnly, false, true, GetDevice());
    }
};

TEST_F(BufferTest, StaticDataIsCopiedAtCreation)
{
    const std::vector<uint8_t> data = Bytes(100, 3);
    hv::Buffer buffer;
    buffer.CreateWithStaging(data.data(), data.size(), vk::BufferUsageFlagBits::eVertexBuffer, hv::MemoryUsage::GpuOnly,
                             true, false, GetDevice());
    EXPECT_EQ(buffer.GetSize(), 100u);
    EXPECT_FALSE(buffer.IsMapped());
    EXPECT_EQ(buffer.GetStagingBuffer()->GetAllocationInfo().pMappedData, nullptr) << "unmapped again after the fill";
    EXPECT_EQ(ReadBuffer(buffer, 100), data);
}

TEST_F(BufferTest, NullDataFillsWithZeros)
{
    hv::Buffer buffer;
    buffer.CreateWithStaging(nullptr, 64, vk::BufferUsageFlagBits::eUniformBuffer, hv::MemoryUsage::GpuOnly, true, true,
                             GetDevice());
    EXPECT_EQ(ReadBuffer(buffer, 64), std::vector<uint8_t>(64, 0));
    ASSERT_NE(buffer.GetMappedData(), nullptr);
}

TEST_F(BufferTest, UpdateGrowsButNeverShrinks)
{
    hv::Buffer buffer;
    MakeDynamic(buffer, Bytes(64, 0));
    void* firstStaging = buffer.GetMappedData();
    ASSERT_NE(firstStaging, nullptr);

    // Same size: in place, same staging memory.
    buffer.Update(Bytes(64, 100).data(), 64, true);
    EXPECT_EQ(buffer.GetSize(), 64u);
    EXPECT_EQ(buffer.GetMappedData(), firstStaging);
    EXPECT_EQ(ReadBuffer(buffer, 64), Bytes(64, 100));

    // Larger: rebuilt at exactly the new size, with a new staging buffer.
    buffer.Update(Bytes(160, 1).data(), 160, true);
    EXPECT_EQ(buffer.GetSize(), 160u);
    EXPECT_EQ(buffer.GetDescriptorInfo().range, 160u);
    EXPECT_EQ(buffer.GetDescriptorInfo().buffer, buffer.Get());
    EXPECT_EQ(buffer.GetStagingBuffer()->GetSize(), 160u);
    EXPECT_TRUE(buffer.IsMapped()) << "the staging twin stays persistently mapped";
    EXPECT_NE(buffer.GetMappedData(), nullptr);
    EXPECT_EQ(ReadBuffer(buffer, 160), Bytes(160, 1));

    // Smaller: the buffer keeps its size and range; only the front changes.
    buffer.Update(Bytes(16, 200).data(), 16, true);
    EXPECT_EQ(buffer.GetSize(), 160u);
    EXPECT_EQ(buffer.GetDescriptorInfo().range, 160u);
    std::vector<uint8_t> expected = Bytes(160, 1);
    std::copy_n(Bytes(16, 200).begin(), 16, expected.begin());
    EXPECT_EQ(ReadBuffer(buffer, 160), expected);
}

TEST_F(BufferTest, RecordedCopiesClearThePendingFlagOfTheReceiver)
{
    hv::Buffer buffer;
    MakeDynamic(buffer, Bytes(32, 0));
    const std::vector<uint8_t> values = Bytes(32, 50);
    std::memcpy(buffer.GetMappedData(), values.data(), values.size());
    buffer.SetPendingCopy(true);
    hv::RunSingleTimeCommands(GetDevice().GetCommandPool(), [&](vk::CommandBuffer cmd) { buffer.RecordCopy(cmd); });
    EXPECT_FALSE(buffer.IsPendingCopy());
    EXPECT_EQ(ReadBuffer(buffer, 32), values);

    // RecordCopyTo and CopyTo clear the target's flag, whether or not it was set.
    hv::Buffer target;
    MakeDynamic(target, Bytes(32, 0));
    target.SetPendingCopy(true);
    hv::Buffer& staging = *buffer.GetStagingBuffer();
    staging.CopyTo(target, 32, GetDevice());
    EXPECT_FALSE(target.IsPendingCopy());
    EXPECT_EQ(ReadBuffer(target, 32), values);
    staging.CopyTo(target, 32, GetDevice());
    EXPECT_FALSE(target.IsPendingCopy());
}

// A frame copies only the elements of a uniform buffer written since that
// image's last copy; every element on the device must still hold its latest
// value, whatever order the writes came in and whichever image copied.
class UniformBufferCopyTest : public BufferTest
{
  protected:
    static constexpr uint32_t kElements = 32;

    void SetUp() override
    {
        BufferTest::SetUp();
        uniforms.Create(16, kElements, GetDevice());
    }
    void Write(uint32_t image, uint32_t element, float value)
    {
        const std::array<float, 4> block{value, value, value, value};
        uniforms.Write(image, element, block.data(), sizeof(block));
    }
    void Copy(uint32_t image)
    {
        hv::RunSingleTimeCommands(GetDevice().GetCommandPool(),
                                  [&](vk::CommandBuffer cmd) { uniforms.Update(cmd, image); });
    }
    // The first float of every element as the device holds it.
    std::vector<float> OnDevice(uint32_t image)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(uniforms.buffers.at(image), uniforms.stride * kElements);
        std::vector<float> values(kElements);
        for (uint32_t e = 0; e < kElements; ++e)
            std::memcpy(&values[e], bytes.data() + e * uniforms.stride, sizeof(float));
        return values;
    }

    hv::UniformBuffer uniforms;
};

TEST_F(UniformBufferCopyTest, EveryElementWrittenSinceTheLastCopyReachesTheDevice)
{
    std::vector<float> expected(kElements, 0.0f);
    // Each step's writes (element, value) come before one copy of image 0.
    const std::vector<std::vector<std::pair<uint32_t, float>>> steps = {
        {{3, 1.0f}},                       // the first copy, when the whole buffer goes
        {{20, 2.0f}, {5, 3.0f}},           // the later element first
        {{31, 4.0f}, {0, 5.0f}, {3, 6.0f}}, // both ends, and an element written before
        {{12, 7.0f}},
        {},                                 // nothing written: nothing changes
    };
    for (size_t step = 0; step < steps.size(); ++step)
    {
        for (const auto& [element, value] : steps[step])
        {
            Write(0, element, value);
            expected[element] = value;
        }
        Copy(0);
        EXPECT_FALSE(uniforms.buffers[0].IsPendingCopy());
        EXPECT_EQ(OnDevice(0), expected) << "after step " << step;
    }
}

TEST_F(UniformBufferCopyTest, EachImageCopiesWhatWasWrittenForIt)
{
    if (uniforms.buffers.size() < 2)
        GTEST_SKIP() << "the swapchain has one image";
    Write(0, 4, 1.0f);
    Write(1, 9, 2.0f);
    Copy(0);
    Copy(1);
    Write(0, 7, 3.0f);
    Copy(1); // image 1 had nothing new; image 0's write waits for its own copy
    EXPECT_EQ(OnDevice(1)[7], 0.0f);
    EXPECT_EQ(OnDevice(1)[9], 2.0f);
    EXPECT_TRUE(uniforms.buffers[0].IsPendingCopy());
    Copy(0);
    EXPECT_EQ(OnDevice(0)[4], 1.0f);
    EXPECT_EQ(OnDevice(0)[7], 3.0f);
}

TEST_F(UniformBufferCopyTest, AHandFlaggedBufferIsCopiedWhole)
{
    Write(0, 0, 1.0f);
    Copy(0);
    // Staging memory changed by hand and flagged, then one element written.
    const float value = 8.0f;
    std::memcpy(static_cast<uint8_t*>(uniforms.buffers[0].GetMappedData()) + 30 * uniforms.stride, &value,
                sizeof(value));
    uniforms.buffers[0].SetPendingCopy(true);
    Write(0, 2, 9.0f);
    Copy(0);
    EXPECT_EQ(OnDevice(0)[30], 8.0f);
    EXPECT_EQ(OnDevice(0)[2], 9.0f);
}

TEST_F(BufferTest, MovedBuffersReleaseTheirMemoryOnce)
{
    hv::MemoryAllocator& allocator = GetDevice().GetAllocator();
    const size_t before = allocator.GetAllocationCount();
    {
        hv::Buffer a;
        a.CreateWithStaging(Bytes(8, 9).data(), 8, vk::BufferUsageFlagBits::eVertexBuffer, hv::MemoryUsage::GpuOnly,
                            true, false, GetDevice());
        EXPECT_EQ(allocator.GetAllocationCount(), before + 2) << "the buffer and its staging twin";
        hv::Buffer b(std::move(a));
        EXPECT_FALSE(a.Get());
        EXPECT_EQ(a.GetStagingBuffer(), nullptr);
        hv::Buffer c;
        MakeDynamic(c, Bytes(8, 0));
        c = std::move(b);
        EXPECT_EQ(allocator.GetAllocationCount(), before + 2) << "moving into c released what c held";
        EXPECT_EQ(ReadBuffer(c, 8), Bytes(8, 9));
    }
    EXPECT_EQ(allocator.GetAllocationCount(), before);
}

TEST_F(BufferTest, AZeroSizedBufferHoldsNothing)
{
    hv::MemoryAllocator& allocator = GetDevice().GetAllocator();
    const size_t before = allocator.GetAllocationCount();
    hv::Buffer buffer;
    buffer.Create(vk::BufferCreateInfo({}, 0, vk::BufferUsageFlagBits::eVertexBuffer),
                  hv::AllocationCreateInfo{0, hv::MemoryUsage::GpuOnly}, GetDevice());
    EXPECT_FALSE(buffer.Get());
    EXPECT_EQ(allocator.GetAllocationCount(), before);
}
} // namespace
