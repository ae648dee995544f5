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
    if (indexed.GetWidth() != coloured.GetWidth() || indexed.GetHeight() != coloured.GetHeight())
        throw std::runtime_error("Recoloured texture: \"" + std::string(indexedAsset) + "\" is " +
                                 std::to_string(indexed.GetWidth()) + " x " + std::to_string(indexed.GetHeight()) +
                                 " but \"" + std::string(colouredAsset) + "\" is " +
                                 std::to_string(coloured.GetWidth()) + " x " + std::to_string(coloured.GetHeight()));

    auto image = std::make_shared<Image>(Image::CreateBlank(indexed.GetWidth(), indexed.GetHeight(), 4));
    indexed.ApplyPlayerPalette(coloured, *image, palette);
    std::shared_ptr<TextureWrapper> texture(new TextureWrapper(*image),
                                            [image](TextureWrapper* wrapper) { delete wrapper; });
    return RecolouredTexture{std::move(image), std::move(texture)};
}
