#pragma once
// An image file or a pixel array uploaded for sampling.
//
// Here "valid" means the texture owns its CPU pixel copy (LoadFromFile); a
// texture that only points at pixels owned elsewhere keeps it clear and frees
// nothing of them. The image gets a full mip chain's worth of levels, but only
// level 0 holds data and is sampled: the view has one level and the sampler's
// LOD range is 0.

#include "Engine/Source/Renderer/DeviceHandle.h"
#include "Engine/Source/Renderer/Image.h"
#include "Engine/Source/Renderer/Owned.h"

#include <cstdint>
#include <string>
#include <vulkan/vulkan.hpp>

namespace hv
{
class Texture : public IOwned<Device>
{
  public:
    Texture() = default;
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    ~Texture() override;

    // Decodes the file to RGBA8 and uploads it. Throws std::runtime_error
    // naming the file when it cannot be opened or decoded.
    void LoadFromFile(const std::string& path, Device& device);
    // Image, upload, view and sampler from width, height and pixels, which the
    // caller has set along with the owner link.
    void CreateFromPixels(vk::DeviceSize size, uint32_t mipLevels, vk::Format format);
    void Upload(vk::DeviceSize size, uint32_t mipLevels);
    // Frees the CPU pixels when the texture owns them.
    virtual void Release();

    vk::DescriptorImageInfo GetDescriptorImageInfo(vk::ImageLayout layout) const;

    // ⌊log2(max(width, height))⌋ + 1
    static uint32_t MipLevelsFor(int32_t width, int32_t height) noexcept;

    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    Image image;
    ImageView view;
    Sampler sampler;
    uint8_t* pixels = nullptr;

  private:
    void UploadPixels(vk::DeviceSize size, uint32_t mipLevels);
    // Keeps the view's transparent interior (TransparentInterior.h) in step with the uploaded pixels.
    void RecordInterior(vk::DeviceSize size);

    vk::Format m_format = vk::Format::eUndefined;
};
} // namespace hv
