/*
 * Keeps per-image uniform elements in staging memory with a record of what still has to reach the
 * GPU, and fills descriptor writes for buffers, samplers and the texture array. Buffer values pass
 * through Write, which copies them into mapped memory and widens the image's written range, then
 * through Update, which records one copy and empties that range. Descriptor writes only receive
 * pointers into these objects, so the lists behind them must stay in place until the write has
 * been submitted.
 */
#include "Engine/Source/Renderer/UniformResources.h"

#include "Engine/Source/Renderer/Device.h"
#include "Engine/Source/Renderer/PhysicalDevice.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace hv
{
// Integer division rounds up to the next multiple, for alignments that are not powers of two as
// well: 70 bytes at alignment 64 give 133 / 64 = 2, so 128.
vk::DeviceSize UniformBuffer::AlignedStride(vk::DeviceSize size, vk::DeviceSize alignment)
{
    if (alignment <= 1)
        return size;
    return (size + alignment - 1) / alignment * alignment;
}

void UniformBuffer::Layout(uint32_t blockSize, int32_t count, size_t imageCount, vk::DeviceSize alignment)
{
    // A negative count becomes zero elements; cast directly to size_t it would ask for a huge
    // list.
    const size_t elements = count > 0 ? static_cast<size_t>(count) : 0;
    pending.assign(imageCount, std::vector<bool>(elements, true));
    stride = AlignedStride(blockSize, alignment);
    elementInfos.assign(imageCount, std::vector<vk::DescriptorBufferInfo>(elements));
    // The first copy of each image takes every element, so that elements no
    // one wrote read the staging memory's zeros, as they always did.
    written.assign(imageCount, {0, static_cast<uint32_t>(elements)});
    // With a single element the descriptor covers the whole buffer and the set index plays no
    // part.
    perElement = count > 1;
}

void UniformBuffer::Create(uint32_t blockSize, int32_t count, Device& device)
{
    Link(&device);
    const size_t imageCount = device.GetSwapchainImageCount();
    // Layout comes first because the buffer sizes below depend on the stride it computes.
    Layout(blockSize, count, imageCount, device.GetPhysicalDevice().GetMinUniformBufferOffsetAlignment());
    buffers.clear();
    buffers.resize(imageCount);
    for (Buffer& buffer : buffers)
        buffer.CreateWithStaging(nullptr, stride * static_cast<vk::DeviceSize>(std::max(count, 0)),
                                 vk::BufferUsageFlagBits::eUniformBuffer, MemoryUsage::GpuOnly, false, true, device);
}

void UniformBuffer::Update(vk::CommandBuffer commandBuffer, uint32_t imageIndex)
{
    Buffer& buffer = buffers.at(imageIndex);
    if (!buffer.IsPendingCopy())
        return;
    const vk::BufferCopy range = WrittenRange(imageIndex);
    // Flagged without a Write (by hand): the whole buffer, as before.
    if (range.size == 0)
        buffer.RecordCopy(commandBuffer);
    else
        buffer.RecordCopy(commandBuffer, range.srcOffset, range.size);
    // Emptied so that the next Write starts a new range instead of widening one already recorded.
    written.at(imageIndex) = {0, 0};
}

vk::BufferCopy UniformBuffer::WrittenRange(uint32_t imageIndex) const
{
    const auto [first, end] = written.at(imageIndex);
    if (first >= end)
        return vk::BufferCopy(0, 0, 0);
    // Source and destination offsets agree because both buffers share one layout. With a stride of
    // 256, elements [2, 5) give offset 512 and size 768.
    return vk::BufferCopy(first * stride, first * stride, (end - first) * stride);
}

void UniformBuffer::WriteDescriptor(vk::WriteDescriptorSet& write, uint32_t imageIndex, uint32_t setIndex)
{
    const vk::DescriptorBufferInfo& whole = buffers.at(imageIndex).GetDescriptorInfo();
    if (perElement)
    {
        // The info lives in a member because the write keeps only its address. Set index 3 with a
        // stride of 256 describes bytes 768 to 1023.
        vk::DescriptorBufferInfo& element = elementInfos.at(imageIndex).at(setIndex);
        element = vk::DescriptorBufferInfo(whole.buffer, setIndex * stride, stride);
        write.pBufferInfo = &element;
    }
    else
    {
        write.pBufferInfo = &whole;
    }
}

void UniformBuffer::Write(uint32_t imageIndex, uint32_t index, const void* data, size_t size)
{
    // A larger block would spill into the next element.
    if (size > stride)
        throw std::out_of_range("UniformBuffer::Write: " + std::to_string(size) + " bytes do not fit an element of " +
                                std::to_string(stride) + " bytes");
    if (index >= elementInfos.at(imageIndex).size())
        throw std::out_of_range("UniformBuffer::Write: element " + std::to_string(index) + " of " +
                                std::to_string(elementInfos[imageIndex].size()));
    Buffer& buffer = buffers.at(imageIndex);
    std::memcpy(static_cast<uint8_t*>(buffer.GetMappedData()) + index * stride, data, size);
    auto& [first, end] = written.at(imageIndex);
    if (first >= end)
    {
        // Flagged by hand before: that copy was of the whole buffer.
        if (buffer.IsPendingCopy())
            end = static_cast<uint32_t>(elementInfos[imageIndex].size());
        else
            first = end = index;
    }
    buffer.SetPendingCopy(true);
    // One range covers everything written, gaps included: [4, 5) followed by a write to element 9
    // becomes [4, 10).
    first = std::min(first, index);
    end = std::max(end, index + 1);
}

void UniformSampler::Create(Device& device)
{
    Link(&device);
    dirty.assign(device.GetSwapchainImageCount(), false);
    vk::SamplerCreateInfo info;
    info.magFilter = vk::Filter::eNearest;
    info.minFilter = vk::Filter::eNearest;
    info.mipmapMode = vk::SamplerMipmapMode::eLinear;
    info.addressModeU = vk::SamplerAddressMode::eClampToEdge;
    info.addressModeV = vk::SamplerAddressMode::eClampToEdge;
    info.addressModeW = vk::SamplerAddressMode::eClampToEdge;
    info.mipLodBias = 0.0f;
    info.anisotropyEnable = VK_FALSE;
    info.maxAnisotropy = 0.0f;
    info.compareEnable = VK_FALSE;
    info.compareOp = vk::CompareOp::eNever;
    // Both LOD limits at zero pin sampling to the base level, so the linear mipmap mode blends
    // nothing.
    info.minLod = 0.0f;
    info.maxLod = 0.0f;
    info.borderColor = vk::BorderColor::eIntOpaqueBlack;
    info.unnormalizedCoordinates = VK_FALSE;
    sampler.Create(device, info);
    imageInfo = vk::DescriptorImageInfo(sampler.Get(), nullptr, vk::ImageLayout::eUndefined);
}

void UniformSampler::WriteDescriptor(vk::WriteDescriptorSet& write)
{
    write.pImageInfo = &imageInfo;
}

void UniformImage::Create(uint32_t count, size_t imageCount, Device& device)
{
    Link(&device);
    dirty.assign(imageCount, false);
    imageInfos.assign(count, vk::DescriptorImageInfo());
    freeSlots.clear();
    // Queued in ascending order, so the first TakeSlot after Create gets slot 0, the one that
    // fills the unused elements.
    for (uint32_t slot = 0; slot < count; ++slot)
        freeSlots.push_back(slot);
    highestSlot = 0;
}

void UniformImage::WriteDescriptor(vk::WriteDescriptorSet& write)
{
    // Slots above the highest one ever taken have had no image yet. Released slots below it were
    // already refilled by ReturnSlot, and slot 0 itself is never overwritten here.
    for (size_t i = static_cast<size_t>(highestSlot) + 1; i < imageInfos.size(); ++i)
        imageInfos[i] = imageInfos[0];
    write.pImageInfo = imageInfos.data();
    write.descriptorCount = static_cast<uint32_t>(imageInfos.size());
}

uint32_t UniformImage::TakeSlot(const vk::DescriptorImageInfo& info)
{
    if (freeSlots.empty())
        throw std::runtime_error("The texture array has no free slot left (all " + std::to_string(imageInfos.size()) +
                                 " slots hold a texture)");
    const uint32_t slot = freeSlots.front();
    freeSlots.pop_front();
    if (static_cast<int32_t>(slot) > highestSlot)
        highestSlot = static_cast<int32_t>(slot);
    imageInfos[slot] = info;
    MarkAllDirty();
    return slot;
}

// Hand back a held slot once; a second return would queue it twice and two later takers would
// share it. highestSlot is not lowered, so the slot has to be refilled here rather than in
// WriteDescriptor.
void UniformImage::ReturnSlot(uint32_t slot)
{
    imageInfos.at(slot) = imageInfos[0];
    freeSlots.push_front(slot);
    MarkAllDirty();
}

// Leaves the free list and highestSlot alone, so the slot must already have come from TakeSlot.
void UniformImage::SetSlot(uint32_t slot, const vk::DescriptorImageInfo& info)
{
    imageInfos.at(slot) = info;
    MarkAllDirty();
}
} // namespace hv
