/*
 * Decodes an image file or takes pixels set by the caller, copies them through a staging buffer
 * into a sampled image, and creates the view and sampler to read it. LoadFromFile ends in
 * CreateFromPixels, which uploads before the view exists; Upload later refreshes the same image.
 * Both finish by recording the largest transparent rectangle under the view's handle, so that
 * record has to be dropped whenever the view is replaced or destroyed.
 */
#include "Engine/Source/Renderer/Texture.h"

#include "Engine/Source/Renderer/Buffer.h"
#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Device.h"
#include "Engine/Source/Renderer/TransparentInterior.h"
#include "Engine/Source/Serialization/FileIO.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <stb_image.h>
#include <stdexcept>

namespace hv
{
// std::move(other) hands only the base part to IOwned, so the members read afterwards are still
// intact. The plain values are exchanged to leave the source with no size and no pixel pointer.
Texture::Texture(Texture&& other) noexcept
    : IOwned(std::move(other)), width(std::exchange(other.width, 0)), height(std::exchange(other.height, 0)),
      channels(std::exchange(other.channels, 0)), image(std::move(other.image)), view(std::move(other.view)),
      sampler(std::move(other.sampler)), pixels(std::exchange(other.pixels, nullptr)),
      m_format(std::exchange(other.m_format, vk::Format::eUndefined))
{
}

Texture& Texture::operator=(Texture&& other) noexcept
{
    if (this != &other)
    {
        // Must run before the base assignment: Release consults the inherited m_valid to decide
        // whether the old pixels are this texture's to free.
        Release();
        // The record is keyed by the old view handle, which is lost once view is assigned below.
        ForgetTransparentInterior(view.Get());
        IOwned::operator=(std::move(other));
        width = std::exchange(other.width, 0);
        height = std::exchange(other.height, 0);
        channels = std::exchange(other.channels, 0);
        image = std::move(other.image);
        view = std::move(other.view);
        sampler = std::move(other.sampler);
        pixels = std::exchange(other.pixels, nullptr);
        m_format = std::exchange(other.m_format, vk::Format::eUndefined);
    }
    return *this;
}

Texture::~Texture()
{
    // Not virtual dispatch here: a derived texture has released its own part already.
    Texture::Release();
    // Needs the handle, so it comes before view.Destroy. The view then goes before the image it
    // refers to.
    ForgetTransparentInterior(view.Get());
    sampler.Destroy();
    view.Destroy();
    image.Destroy();
}

void Texture::Release()
{
    // With m_valid clear the pixels belong to someone else: they are not freed and the pointer
    // stays usable for another upload.
    if (m_valid && pixels)
        stbi_image_free(pixels);
    if (m_valid)
        pixels = nullptr;
    m_valid = false;
}

uint32_t Texture::MipLevelsFor(int32_t width, int32_t height) noexcept
{
    const uint32_t largest = static_cast<uint32_t>(std::max({width, height, 1}));
    // bit_width gives floor(log2) + 1: for 300 x 200 the largest side is 300, which needs 9 bits,
    // so 9 levels. The 1 in the maximum keeps zero or negative sizes at one level.
    return static_cast<uint32_t>(std::bit_width(largest));
}

void Texture::LoadFromFile(const std::string& path, Device& device)
{
    // The old pixels have to go before stb_image's result overwrites the pointer.
    Release();
    Link(&device);
    std::string why;
    FILE* file = Serialization::OpenRegularFileStream(path, why);
    if (!file)
        throw std::runtime_error("Failed to load texture \"" + path + "\": can't fopen: " + why);
    // STBI_rgb_alpha forces four bytes per pixel, while channels receives the file's own count. An
    // RGB file therefore reports 3 channels but still uploads width * height * 4 bytes.
    pixels = stbi_load_from_file(file, &width, &height, &channels, STBI_rgb_alpha);
    std::fclose(file);
    if (!pixels)
    {
        const char* reason = stbi_failure_reason();
        // Clears the sizes so that a failed load does not keep dimensions without pixels.
        width = height = channels = 0;
        throw std::runtime_error("Failed to load texture \"" + path + "\": " + (reason ? reason : "cannot decode"));
    }
    CreateFromPixels(vk::DeviceSize(width) * vk::DeviceSize(height) * 4, MipLevelsFor(width, height),
                     vk::Format::eR8G8B8A8Unorm);
}

void Texture::CreateFromPixels(vk::DeviceSize size, uint32_t mipLevels, vk::Format format)
{
    if (!m_owner)
        throw std::logic_error("hv::Texture::CreateFromPixels: the texture is not linked to a device");
    if (!pixels || width <= 0 || height <= 0)
        throw std::invalid_argument("hv::Texture::CreateFromPixels: no pixels to upload");
    Device& device = *m_owner;
    const vk::ImageUsageFlags usage =
        vk::ImageUsageFlagBits::eTransferSrc | vk::ImageUsageFlagBits::eTransferDst | vk::ImageUsageFlagBits::eSampled;
    image.Create2D(vk::Extent2D(uint32_t(width), uint32_t(height)), format, mipLevels, vk::ImageTiling::eOptimal, usage,
                   vk::ImageLayout::eTransferDstOptimal, vk::ImageAspectFlagBits::eColor, device);
    // The view is about to be recreated, so the record under its present handle is dropped while
    // that handle can still be read.
    ForgetTransparentInterior(view.Get());
    m_format = format;
    // Calls UploadPixels rather than Upload because the interior can only be recorded under the
    // new view, which is created next.
    UploadPixels(size, mipLevels);

    view.Create(device,
                vk::ImageViewCreateInfo({}, image.Get(), vk::ImageViewType::e2D, format, {},
                                        vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1)));
    sampler.Create(device, vk::SamplerCreateInfo({}, vk::Filter::eLinear, vk::Filter::eLinear,
                                                 vk::SamplerMipmapMode::eLinear, vk::SamplerAddressMode::eRepeat,
                                                 vk::SamplerAddressMode::eRepeat, vk::SamplerAddressMode::eRepeat, 0.0f,
                                                 VK_FALSE, 0.0f, VK_FALSE, vk::CompareOp::eNever, 0.0f, 0.0f,
                                                 vk::BorderColor::eIntOpaqueBlack, VK_FALSE));
    RecordInterior(size);
}

void Texture::RecordInterior(vk::DeviceSize size)
{
    if (!view.Get())
        return; // recorded once the view exists
    // Small textures are left out: a hole in a small sprite saves next to nothing.
    constexpr int64_t kSmallest = 128 * 128;
    // The rectangle starts out empty and is passed on even when no search runs. The search needs
    // tightly packed RGBA8 pixels, hence the format and size tests. The area decides, not the
    // sides: 64 x 256 reaches 16384 pixels and is searched, 100 x 100 is not.
    TransparentInterior interior{{}, width, height};
    if (m_format == vk::Format::eR8G8B8A8Unorm && pixels && int64_t(width) * height >= kSmallest &&
        size == vk::DeviceSize(width) * vk::DeviceSize(height) * 4)
        interior.rect = LargestTransparentRect(pixels, width, height);
    RecordTransparentInterior(view.Get(), interior);
}

// Reuses the existing image and view, so width, height and mipLevels must still match those the
// image was created with.
void Texture::Upload(vk::DeviceSize size, uint32_t mipLevels)
{
    UploadPixels(size, mipLevels);
    // Pixels uploaded again (a recolour, say) may have another interior.
    RecordInterior(size);
}

void Texture::UploadPixels(vk::DeviceSize size, uint32_t mipLevels)
{
    Device& device = *m_owner;
    // Starting from eUndefined is valid whatever layout the image is in, and lets the old contents
    // be discarded. That suits a copy that rewrites all of level 0.
    image.TransitionLayout(vk::ImageLayout::eUndefined, vk::ImageLayout::eTransferDstOptimal,
                           vk::ImageAspectFlagBits::eColor, mipLevels);

    Buffer staging;
    staging.Create(vk::BufferCreateInfo({}, size, vk::BufferUsageFlagBits::eTransferSrc, vk::SharingMode::eExclusive),
                   AllocationCreateInfo{0, MemoryUsage::CpuOnly}, device);
    MemoryAllocator& allocator = device.GetAllocator();
    void* mapped = allocator.MapMemory(staging.GetAllocation());
    // Reads size bytes from pixels, so the caller's array must hold at least that many, and size
    // must cover width * height pixels in the image's format.
    std::memcpy(mapped, pixels, size);
    allocator.UnmapMemory(staging.GetAllocation());

    // The staging buffer is destroyed when this function returns, so the copy must have completed
    // on the GPU before then.
    RunSingleTimeCommands(
        device.GetCommandPool(),
        [&](vk::CommandBuffer cmd)
        {
            // Row length and image height of 0 mean the rows are tightly packed.
            vk::BufferImageCopy region(0, 0, 0, vk::ImageSubresourceLayers(vk::ImageAspectFlagBits::eColor, 0, 0, 1),
                                       vk::Offset3D(0, 0, 0), vk::Extent3D(uint32_t(width), uint32_t(height), 1));
            cmd.copyBufferToImage(staging.Get(), image.Get(), vk::ImageLayout::eTransferDstOptimal, region);
        });

    // All levels change layout, though only level 0 received data.
    image.TransitionLayout(vk::ImageLayout::eTransferDstOptimal, vk::ImageLayout::eShaderReadOnlyOptimal,
                           vk::ImageAspectFlagBits::eColor, mipLevels);
}

vk::DescriptorImageInfo Texture::GetDescriptorImageInfo(vk::ImageLayout layout) const
{
    // The result holds bare handles, valid only until the texture is recreated or destroyed. The
    // layout passed in should be the one the image has when sampled, eShaderReadOnlyOptimal after
    // an upload.
    return vk::DescriptorImageInfo(sampler.Get(), view.Get(), layout);
}
} // namespace hv
