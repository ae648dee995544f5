#include "Game/Players/CPlayer.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureWrapper.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace
{
constexpr std::string_view kPlayerPackage = "ClassicMode:Player:White";
constexpr std::string_view kHeldSwordOverlay = "Textures:Weapons:HeldSwordOverlay";
} // namespace

CPlayer::CPlayer(int32_t playerId, const Palette& palette, X::Space& space, X::Entity entity)
    : playerId(playerId), palette(palette), self{&space, entity}
{
    std::shared_ptr<AssetRegistry::Package>* package = AssetRegistry::GetPackage(kPlayerPackage);
    if (package == nullptr || !*package)
        throw std::runtime_error("CPlayer: the asset package \"" + std::string(kPlayerPackage) +
                                 "\" is missing");
    assetPackage = *package;

    std::shared_ptr<AssetRegistry::Asset>* overlay = assetPackage->FindAsset(kHeldSwordOverlay);
    if (overlay == nullptr || !*overlay)
        throw std::runtime_error("CPlayer: the asset \"" + std::string(kPlayerPackage) + ":" +
                                 std::string(kHeldSwordOverlay) + "\" is missing");
    textures[std::string(kHeldSwordOverlay)] =
        std::make_shared<TextureWrapper>((*overlay)->GetOSPath().string());
}
