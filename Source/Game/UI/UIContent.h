#pragma once
// The textures and sounds the user interface asks for, by the names the
// asset registry and the "Main" sound bank know them by. Widgets take their
// names from here, and the content manifest test walks the same tables, so a
// name the code asks for cannot go missing from the registry or the bank
// unnoticed. The pictures themselves are drawn from sources under Art/UI.

#include <array>
#include <cstdint>
#include <string_view>

namespace UIContent
{
// A texture reached as a package's asset ("UI:Textures:UIModal" + "Modal").
struct PackageTexture
{
    std::string_view package;
    std::string_view texture;
};

inline constexpr std::string_view kTexturesPackage = "UI:Textures";
inline constexpr std::string_view kVirtualCursorPackage = "UI:Textures:VirtualCursor";
inline constexpr std::string_view kModalPackage = "UI:Textures:UIModal";
inline constexpr std::string_view kPromptPackage = "UI:Textures:Prompt";
inline constexpr std::string_view kPlayerPortraitPackage = "UI:Textures:PlayerPortrait";
inline constexpr std::string_view kRoninPackage = "UI:Textures:Ronin";
inline constexpr std::string_view kSliderPackage = "UI:Textures:Slider";
inline constexpr std::string_view kHexHoverPackage = "UI:Textures:HexHover";
inline constexpr std::string_view kCreditsPackage = "UI:Textures:Credits";

inline constexpr std::array kTextures = {
    PackageTexture{kTexturesPackage, "BlackBackground"},
    PackageTexture{kVirtualCursorPackage, "Cursor"},
    PackageTexture{kModalPackage, "Modal"},
    PackageTexture{kModalPackage, "Button"},
    PackageTexture{kPromptPackage, "Buttons"},
    PackageTexture{kPlayerPortraitPackage, "Frame"},
    PackageTexture{kPlayerPortraitPackage, "FrameBackground"},
    PackageTexture{kPlayerPortraitPackage, "FlairLeft"},
    PackageTexture{kPlayerPortraitPackage, "FlairRight"},
    PackageTexture{kRoninPackage, "Ronin"},
    PackageTexture{kSliderPackage, "Bar"},
    PackageTexture{kSliderPackage, "Slider"},
    PackageTexture{kSliderPackage, "LeftArrow"},
    PackageTexture{kSliderPackage, "RightArrow"},
    PackageTexture{kHexHoverPackage, "HexHover"},
    PackageTexture{kHexHoverPackage, "Hex"},
    PackageTexture{kCreditsPackage, "Credits"},
};

// The ronin sheet's layout: the player cards loop frames 29 to 33.
inline constexpr int kRoninSheetColumns = 20;
inline constexpr int kRoninSheetRows = 4;

// The two menu sounds (`UI::PlaySound` kinds 0 and 1), events of the "Main" bank.
inline constexpr std::string_view kSoundBank = "DebugAudio:Banks:Main";
inline constexpr uint32_t kFocusMovedEvent = 2502251926u;
inline constexpr uint32_t kAcceptedEvent = 1615720664u;
inline constexpr std::array kSoundEvents = {kFocusMovedEvent, kAcceptedEvent};
} // namespace UIContent
