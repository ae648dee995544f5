/*
 * Builds a fighter's record and loads the held-sword overlay, going from package to asset to file
 * path. A failed lookup throws out of the constructor, so no half-built record remains.
 */
#include "Game/Players/CPlayer.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Game/Players/PlayerContent.h"

#include <stdexcept>
#include <string>

CPlayer::CPlayer(int32_t playerId, const Palette& palette, X::Space& space, X::Entity entity)
    : playerId(playerId), palette(palette), self{&space, entity}
{
    std::shared_ptr<AssetRegistry::Package>* package = AssetRegistry::GetPackage(PlayerContent::kPlayerPackage);
    if (package == nullptr || !*package)
        throw std::runtime_error("CPlayer: the asset package \"" + std::string(PlayerContent::kPlayerPackage) +
                                 "\" is missing");
    // Sharing ownership keeps the package alive as long as this record or a copy holds it.
    assetPackage = *package;

    std::shared_ptr<AssetRegistry::Asset>* overlay = assetPackage->FindAsset(PlayerContent::kHeldSwordOverlayKey);
    if (overlay == nullptr || !*overlay)
        throw std::runtime_error("CPlayer: the asset \"" + std::string(PlayerContent::kHeldSwordOverlay) +
                                 "\" is missing");
    // Stored under the same key that found the asset.
    textures[std::string(PlayerContent::kHeldSwordOverlayKey)] =
        std::make_shared<TextureWrapper>((*overlay)->GetOSPath().string());
}
