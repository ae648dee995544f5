/*
 * Uploads pixels to a GPU texture and keeps its entry in the global texture array in step.
 * Construction fills the texture first and takes the slot afterwards, because the slot is given
 * the descriptor of the finished image. Rebuild uploads again and rewrites the same slot, so an
 * index already handed out stays valid.
 */
#include "Engine/Source/Assets/TextureWrapper.h"

#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/Device.h"

#include <stdexcept>

namespace
{
// Not owned: whoever sets the device must keep it alive while textures use it.
hv::Device* g_defaultDevice = nullptr;

constexpr vk::ImageLayout kSampledLayout = vk::ImageLayout::eShaderReadOnlyOptimal;
} // namespace

hv::Device& TextureWrapper::DefaultDevice()
{
    if (!g_defaultDevice)
        throw std::runtime_error("Textures need the renderer's device, and none is set yet "
                                 "(TextureWrapper::SetDefaultDevice after the renderer is initialised)");
    return *g_defaultDevice;
}

bool TextureWrapper::HasDefaultDevice()
{
    return g_defaultDevice != nullptr;
}

void TextureWrapper::SetDefaultDevice(hv::Device* device)
{
    g_defaultDevice = device;
}

hv::UniformImage& TextureWrapper::GlobalTextureArray(hv::Device& device)
{
    return device.GetDescriptors().GetGlobalTextureArray();
}

TextureWrapper::TextureWrapper(Image& image, hv::Device& device)
{
    // The owner comes first because TakeSlot and the destructor reach the texture array through
    // it.
    texture.SetOwner(&device);
    texture.SetValid(false); // the image keeps its pixels
    SetImage(image);
    // Casting the width first makes the whole product 64-bit; 4096 by 4096 pixels at 4 bytes each
    // give 67108864 bytes.
    texture.CreateFromPixels(static_cast<vk::DeviceSize>(texture.width) * texture.height * 4, 1,
                             vk::Format::eR8G8B8A8Unorm);
    TakeSlot();
}

TextureWrapper::TextureWrapper(const std::string& path, hv::Device& device)
{
    texture.LoadFromFile(path, device);
    TakeSlot();
}

TextureWrapper::~TextureWrapper()
{
    // A slot of -1 means none is held, so there is nothing to give back.
    if (slot >= 0)
        GlobalTextureArray(*texture.GetOwner()).ReturnSlot(static_cast<uint32_t>(slot));
    slot = -1;
}

void TextureWrapper::TakeSlot()
{
    slot = static_cast<int32_t>(
        GlobalTextureArray(*texture.GetOwner()).TakeSlot(texture.GetDescriptorImageInfo(kSampledLayout)));
}

void TextureWrapper::SetImage(Image& image)
{
    // The texture is uploaded as R8G8B8A8, four bytes a pixel.
    if (image.GetChannels() != 4 || !image.GetPixels())
        throw std::invalid_argument("TextureWrapper: an image of 4 channels with pixels is needed, got " +
                                    std::to_string(image.GetChannels()) + " channels");
    // Just the pointer and the size change here. Until Rebuild runs, the GPU still holds the
    // earlier pixels although GetWidth and GetHeight already report the new image.
    texture.pixels = image.GetPixels();
    texture.width = image.GetWidth();
    texture.height = image.GetHeight();
    texture.channels = image.GetChannels();
}

void TextureWrapper::Rebuild()
{
    texture.Upload(static_cast<vk::DeviceSize>(texture.width) * texture.height * 4, 1);
    if (slot >= 0)
        GlobalTextureArray(*texture.GetOwner())
            .SetSlot(static_cast<uint32_t>(slot), texture.GetDescriptorImageInfo(kSampledLayout));
}
