#pragma once
// One GPU texture together with its slot of the global texture array, the
// index that sprite uniforms carry. The slot is taken when the wrapper is made
// and returned when it is destroyed: the returned slot shows slot 0 (the
// missing texture) again and is the next one handed out.
//
// A wrapper made from an Image points at that image's pixels without owning
// them, so the image must outlive the wrapper (Rebuild uploads them again,
// for instance after the image was recoloured in place).

#include "Engine/Source/Renderer/Texture.h"

#include <cstdint>
#include <string>

class Image;

namespace hv
{
class Device;
class UniformImage;
} // namespace hv

class TextureWrapper
{
  public:
    // Uploads the image's pixels (4 channels, std::invalid_argument otherwise)
    // and takes a slot.
    explicit TextureWrapper(Image& image, hv::Device& device = DefaultDevice());
    // Loads the file (std::runtime_error naming it when it cannot be decoded)
    // and takes a slot.
    explicit TextureWrapper(const std::string& path, hv::Device& device = DefaultDevice());
    TextureWrapper(const TextureWrapper&) = delete;
    TextureWrapper& operator=(const TextureWrapper&) = delete;
    ~TextureWrapper();

    // Points the texture at another image's pixels and size; Rebuild uploads them.
    void SetImage(Image& image);
    // Uploads the pixel memory again and points the slot at the texture's
    // current image.
    void Rebuild();

    int32_t GetSlot() const { return slot; }
    int32_t GetWidth() const { return texture.width; }
    int32_t GetHeight() const { return texture.height; }

    // The device textures and font atlases upload to when the caller names
    // none. Assets are made inside the registry from nothing but their path,
    // so they reach the renderer's device through this link, which start-up
    // sets once the renderer is initialised. Throws std::runtime_error while unset.
    static hv::Device& DefaultDevice();
    static void SetDefaultDevice(hv::Device* device);
    // Whether a renderer is up to draw with (the default device is set).
    static bool HasDefaultDevice();

    // The global texture array of the device's descriptors.
    static hv::UniformImage& GlobalTextureArray(hv::Device& device);

    hv::Texture texture;
    int32_t slot = -1;

  private:
    void TakeSlot();
};
