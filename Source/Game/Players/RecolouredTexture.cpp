/*
 * Loads image pairs through the asset registry and recolours them into a record holding an image
 * and its texture. MakeRecolouredTexture passes an empty record to Recolour, which builds the
 * image and wrapper on that first call. Later calls keep both objects and only change their
 * contents, in place when the size is unchanged and through a fresh buffer otherwise.
 */
#include "Game/Players/RecolouredTexture.h"

#include "Engine/Source/Assets/Asset.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"

#include <stdexcept>
#include <string>

namespace
{
Image LoadAssetImage(std::string_view name)
{
    const std::shared_ptr<AssetRegistry::Asset> asset = AssetRegistry::GetAsset<AssetRegistry::Asset>(name).lock();
    if (!asset)
        throw std::runtime_error("Recoloured texture: the asset \"" + std::string(name) + "\" is missing");
    Image image = Image::Load(asset->GetOSPath(), 4);
    // An image without width or height is how a failed decode shows here.
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
        throw std::runtime_error("Recoloured texture: the image of \"" + std::string(name) + "\" (" +
                                 asset->GetOSPath().string() + ") could not be decoded");
    return image;
}
} // namespace

RecolouredTexture MakeRecolouredTexture(std::string_view indexedAsset, std::string_view colouredAsset,
                                        const std::array<int32_t, 4>& palette)
{
    const Image indexed = LoadAssetImage(indexedAsset);
    const Image coloured = LoadAssetImage(colouredAsset);
    // Compared here, while the asset names are still known; Recolour sees only the images.
    if (indexed.GetWidth() != coloured.GetWidth() || indexed.GetHeight() != coloured.GetHeight())
        throw std::runtime_error("Recoloured texture: \"" + std::string(indexedAsset) + "\" is " +
                                 std::to_string(indexed.GetWidth()) + " x " + std::to_string(indexed.GetHeight()) +
                                 " but \"" + std::string(colouredAsset) + "\" is " +
                                 std::to_string(coloured.GetWidth()) + " x " + std::to_string(coloured.GetHeight()));

    RecolouredTexture recoloured;
    Recolour(recoloured, indexed, coloured, palette);
    return recoloured;
}

void Recolour(RecolouredTexture& target, const Image& indexed, const Image& coloured,
              const std::array<int32_t, 4>& palette)
{
    if (target.texture && target.image->GetWidth() == indexed.GetWidth() &&
        target.image->GetHeight() == indexed.GetHeight())
    {
        // Checked before a pixel is written, so a mismatched pair leaves it.
        indexed.ApplyPlayerPalette(coloured, *target.image, palette);
        target.texture->Rebuild();
        return;
    }
    // Built apart from the record, so an exception from the palette step leaves the target
    // untouched.
    Image output = Image::CreateBlank(indexed.GetWidth(), indexed.GetHeight(), 4);
    indexed.ApplyPlayerPalette(coloured, output, palette);
    if (!target.texture)
    {
        auto image = std::make_shared<Image>(std::move(output));
        // The deleter's copy of the pointer releases the pixels only after the wrapper has been
        // deleted, even if the record is gone by then.
        target.texture = std::shared_ptr<TextureWrapper>(new TextureWrapper(*image),
                                                         [image](TextureWrapper* wrapper) { delete wrapper; });
        target.image = std::move(image);
        return;
    }
    // The wrapper's deleter keeps this same image alive, so it is refilled in
    // place rather than replaced.
    *target.image = std::move(output);
    // The refilled image has another size and buffer, so the wrapper must be given it again before
    // it rebuilds.
    target.texture->SetImage(*target.image);
    target.texture->Rebuild();
}
