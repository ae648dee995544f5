#include "Engine/Renderer/Support/RendererTest.h"
#include "Engine/Source/Renderer/CommandPool.h"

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
