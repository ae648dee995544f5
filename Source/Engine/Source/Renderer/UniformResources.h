#pragma once
// The resources behind descriptor bindings: a uniform buffer with one element
// per descriptor-set index, a sampler, or an array of image descriptors.
//
// Each resource carries the bits that say which descriptors must be written:
// a uniform buffer one pending bit per element and swapchain image (its
// descriptors are written once; later value changes go through its mapped
// staging memory and the frame's copy, never through a descriptor), a sampler
// or image array one dirty bit per swapchain image (any change of an image
// array marks every image dirty, and each image's descriptor set is rewritten
// when that image is next drawn).
//
// The global texture array is the image array of set 0, binding 2. Slot 0
// holds the missing texture, and every element nobody holds shows slot 0, so
// that a shader indexing a released or unused slot reads a valid image.

#include "Engine/Source/Renderer/Buffer.h"
#include "Engine/Source/Renderer/DeviceHandle.h"
#include "Engine/Source/Renderer/Owned.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <variant>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace hv
{
class Device;

class IUniformStructure
{
  public:
    virtual ~IUniformStructure() = default;
    // Records per-frame work of the resource for an image; nothing by default.
    virtual void Update(vk::CommandBuffer commandBuffer, uint32_t imageIndex)
    {
        (void)commandBuffer;
        (void)imageIndex;
    }
};

// A resource with one element per descriptor-set index.
class IIndexedUniformStructure : public IUniformStructure, public IOwned<Device>
{
  public:
    virtual void WriteDescriptor(vk::WriteDescriptorSet& write, uint32_t imageIndex, uint32_t setIndex) = 0;
};

// A resource shared by every descriptor-set index of its set.
class IGlobalUniformStructure : public IUniformStructure, public IOwned<Device>
{
  public:
    virtual void WriteDescriptor(vk::WriteDescriptorSet& write) = 0;

    void MarkAllDirty() { dirty.assign(dirty.size(), true); }
    bool IsDirty(uint32_t imageIndex) const { return dirty[imageIndex]; }
    void ClearDirty(uint32_t imageIndex) { dirty[imageIndex] = false; }

    std::vector<bool> dirty; // one bit per swapchain image
};

class UniformBuffer : public IIndexedUniformStructure
{
  public:
    UniformBuffer() = default;
    UniformBuffer(UniformBuffer&&) noexcept = default;
    UniformBuffer& operator=(UniformBuffer&&) noexcept = default;

    // count elements of blockSize bytes rounded up to the device's uniform
    // offset alignment, per swapchain image; every pending bit set.
    void Create(uint32_t blockSize, int32_t count, Device& device);
    // The element layout without GPU memory: pending bits, stride and the
    // descriptor lists. Create is this plus one buffer per image.
    void Layout(uint32_t blockSize, int32_t count, size_t imageCount, vk::DeviceSize alignment);

    void Update(vk::CommandBuffer commandBuffer, uint32_t imageIndex) override;
    void WriteDescriptor(vk::WriteDescriptorSet& write, uint32_t imageIndex, uint32_t setIndex) override;

    bool IsPending(uint32_t imageIndex, uint32_t element) const { return pending[imageIndex][element]; }
    void ClearPending(uint32_t imageIndex, uint32_t element) { pending[imageIndex][element] = false; }
    void SetPending(uint32_t imageIndex, uint32_t element) { pending[imageIndex][element] = true; }

    // Copies size bytes to element `index` of the image's staging memory and
    // flags the image's buffer for the frame's copy.
    void Write(uint32_t imageIndex, uint32_t index, const void* data, size_t size);
    // The bytes of the image's staging memory written since its last copy,
    // from the lowest written element to the end of the highest; empty
    // (size 0) when nothing was written.
    vk::BufferCopy WrittenRange(uint32_t imageIndex) const;

    // size rounded up to a multiple of alignment (an alignment of 0 or 1 leaves it).
    static vk::DeviceSize AlignedStride(vk::DeviceSize size, vk::DeviceSize alignment);

    std::vector<std::vector<bool>> pending; // [image][element]
    // Per image, the written elements [first, end) awaiting the copy: a set of
    // 8192 elements is a few hundred kilobytes, of which a frame writes a few.
    std::vector<std::pair<uint32_t, uint32_t>> written;
    vk::DeviceSize stride = 0;
    std::vector<Buffer> buffers;                                     // one per swapchain image
    std::vector<std::vector<vk::DescriptorBufferInfo>> elementInfos; // [image][element]
    bool perElement = false;
};

class UniformSampler : public IGlobalUniformStructure
{
  public:
    UniformSampler() = default;
    UniformSampler(UniformSampler&&) noexcept = default;
    UniformSampler& operator=(UniformSampler&&) noexcept = default;

    // Nearest filtering, clamped to the edge; dirty bits clear.
    void Create(Device& device);
    void WriteDescriptor(vk::WriteDescriptorSet& write) override;

    Sampler sampler;
    vk::DescriptorImageInfo imageInfo;
};

class UniformImage : public IGlobalUniformStructure
{
  public:
    UniformImage() = default;
    UniformImage(UniformImage&&) noexcept = default;
    UniformImage& operator=(UniformImage&&) noexcept = default;

    // count zeroed elements, all free; dirty bits clear.
    void Create(uint32_t count, size_t imageCount, Device& device);
    // Elements nobody holds are overwritten by element 0, then the write
    // covers the whole array.
    void WriteDescriptor(vk::WriteDescriptorSet& write) override;

    // Hands out the free slot at the front, stores the image there and marks
    // every image dirty. Throws std::runtime_error when every slot is taken.
    uint32_t TakeSlot(const vk::DescriptorImageInfo& info);
    // The slot shows slot 0 again and goes to the front of the free slots.
    void ReturnSlot(uint32_t slot);
    // Points a held slot at another image (a rebuilt texture).
    void SetSlot(uint32_t slot, const vk::DescriptorImageInfo& info);

    std::vector<vk::DescriptorImageInfo> imageInfos;
    std::deque<uint32_t> freeSlots;
    int32_t highestSlot = 0;
};

// Alternative 0, 1 or 2 by descriptor type: uniform buffer, sampler, images.
using Uniform = std::variant<UniformBuffer, UniformSampler, UniformImage>;
} // namespace hv
