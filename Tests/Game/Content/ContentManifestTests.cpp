// The content manifest: every texture and sound the code names resolves
// through the asset registry of the source tree and decodes, every texture
// the registry lists decodes, and every picture drawn from Art/ is registered
// under the name its place gives it. Runs on the files the build generated.

#include "ContentManifestFixture.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/KSoundBank.h"
#include "Game/Levels/LevelContent.h"
#include "Game/UI/UIContent.h"
#include "Support/TestSupport.h"

#include <SDL.h>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

TEST_F(ContentManifestTest, EveryTextureTheCodeNamesResolvesAndDecodes)
{
    std::vector<std::pair<std::string, std::shared_ptr<AssetRegistry::Asset>>> named;
    for (const UIContent::PackageTexture& texture : UIContent::kTextures)
        named.emplace_back(std::string(texture.package) + ":" + std::string(texture.texture),
                           Resolve(texture.package, texture.texture));
    named.emplace_back(std::string(LevelContent::kPlatformCapsTexture), Resolve(LevelContent::kPlatformCapsTexture));

    for (const auto& [name, asset] : named)
    {
        ASSERT_NE(asset, nullptr) << name << " is not in the registry";
        const Image image = Image::Load(asset->GetOSPath(), 4);
        EXPECT_GT(image.GetPixelCount(), 0) << name << ": " << asset->GetOSPath() << " does not decode";
    }
}

TEST_F(ContentManifestTest, EveryRegisteredTextureDecodes)
{
    AssetRegistry::GetPackage("UI"); // loads the registry
    int textures = 0;
    for (const auto& [packageName, package] : AssetRegistry::GetRegistryMap())
    {
        for (const auto& [assetName, asset] : package->GetAssets())
        {
            if (asset->GetPath().extension() != ".png")
                continue;
            ++textures;
            const fs::path file = asset->GetOSPath();
            if (asset->IsOptional() && !fs::exists(file))
                continue;
            const Image image = Image::Load(file, 4);
            EXPECT_GT(image.GetPixelCount(), 0)
                << packageName << " " << assetName << ": " << file << " does not decode";
        }
    }
    EXPECT_GT(textures, 0) << "the registry lists no textures at all";
}

TEST_F(ContentManifestTest, EveryArtSourceIsRegisteredUnderTheNameItsPlaceGives)
{
    const fs::path art = TestSupport::SourceDir() / "Art";
    int sources = 0;
    for (const auto& entry : fs::recursive_directory_iterator(art))
    {
        if (entry.path().extension() != ".tex")
            continue;
        ++sources;
        fs::path stem = entry.path().lexically_relative(art);
        stem.replace_extension();
        std::string name;
        for (const auto& part : stem)
            name += (name.empty() ? "" : ":") + part.string();
        const fs::path relative = fs::path(stem).concat(".png");

        const auto asset = Resolve(name);
        ASSERT_NE(asset, nullptr) << entry.path() << " is drawn, but \"" << name << "\" is not in the registry";
        EXPECT_EQ(fs::weakly_canonical(asset->GetOSPath()),
                  fs::weakly_canonical(TestSupport::SourceDir() / "Assets" / relative))
            << name << " is registered with another file than the one its source makes";
    }
    EXPECT_GT(sources, 0);
}

// Sprite sheets are cut by their users into cells by fractions of the
// texture, so their pixel sizes are part of the contract.
TEST_F(ContentManifestTest, SheetsHaveTheCellLayoutTheirUsersCut)
{
    struct Sheet
    {
        std::string name;
        int columns, rows, cellWidth, cellHeight;
    };
    const std::vector<Sheet> sheets = {
        {std::string(LevelContent::kPlatformCapsTexture), LevelContent::kPlatformCapsColumns,
         LevelContent::kPlatformCapsRows, 16, 16},
        {"UI:Textures:Ronin:Ronin", UIContent::kRoninSheetColumns, UIContent::kRoninSheetRows, 105, 65},
        {"UI:Textures:Prompt:Buttons", 4, 2, 15, 15},
        {"UI:Textures:UIModal:Button", 1, 2, 110, 30},
    };
    for (const Sheet& sheet : sheets)
    {
        const auto asset = Resolve(sheet.name);
        ASSERT_NE(asset, nullptr) << sheet.name;
        const Image image = Image::Load(asset->GetOSPath(), 4);
        EXPECT_EQ(image.GetWidth(), sheet.columns * sheet.cellWidth) << sheet.name;
        EXPECT_EQ(image.GetHeight(), sheet.rows * sheet.cellHeight) << sheet.name;
    }
}

// The player cards recolour the ronin: every covered pixel must name a slot
// of the 12-colour player palette, and the loop's frames must show a figure.
TEST_F(ContentManifestTest, TheRoninSheetIsPaletteIndexedWithItsLoopDrawn)
{
    const auto asset = Resolve(UIContent::kRoninPackage, "Ronin");
    ASSERT_NE(asset, nullptr);
    const Image index = Image::Load(asset->GetOSPath(), 4);
    ASSERT_GT(index.GetPixelCount(), 0);
    const int cellWidth = index.GetWidth() / UIContent::kRoninSheetColumns;
    const int cellHeight = index.GetHeight() / UIContent::kRoninSheetRows;

    std::vector<int> coveredPerFrame(UIContent::kRoninSheetColumns * UIContent::kRoninSheetRows, 0);
    for (int y = 0; y < index.GetHeight(); ++y)
        for (int x = 0; x < index.GetWidth(); ++x)
        {
            const uint8_t* p = index.GetPixels() + (static_cast<size_t>(y) * index.GetWidth() + x) * 4;
            if (p[3] == 0)
                continue;
            ASSERT_TRUE(p[0] < Image::kPaletteSize && p[1] == 0 && p[2] == 0)
                << "pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                << "), not a player palette index";
            ++coveredPerFrame[(y / cellHeight) * UIContent::kRoninSheetColumns + x / cellWidth];
        }
    for (int frame = 29; frame <= 33; ++frame)
        EXPECT_GT(coveredPerFrame[frame], cellWidth * cellHeight / 20) << "frame " << frame << " is (nearly) empty";

    // Recoloured, a covered pixel takes exactly its palette colour.
    const Image overlay = Image::CreateBlank(index.GetWidth(), index.GetHeight(), 4);
    Image output = Image::CreateBlank(index.GetWidth(), index.GetHeight(), 4);
    const Image::PaletteSelection selection = {4, 5, 6, 10};
    index.ApplyPlayerPalette(overlay, output, selection);
    const Image::Palette palette = Image::BuildPlayerPalette(selection);
    for (int i = 0; i < index.GetPixelCount(); ++i)
    {
        const uint8_t* in = index.GetPixels() + static_cast<size_t>(i) * 4;
        const uint8_t* out = output.GetPixels() + static_cast<size_t>(i) * 4;
        if (in[3] != 255)
            continue;
        const Image::Colour& colour = palette[in[0]];
        ASSERT_EQ(std::vector<int>({out[0], out[1], out[2], out[3]}),
                  std::vector<int>({colour[0], colour[1], colour[2], 255}))
            << "pixel " << i;
    }
}

TEST_F(ContentManifestTest, EveryClipOfEveryRegisteredBankExistsAndDecodes)
{
    std::shared_ptr<AssetRegistry::Package>* banks = AssetRegistry::GetPackage(Audio::kBankPackage);
    ASSERT_TRUE(banks != nullptr && *banks) << Audio::kBankPackage;
    int clips = 0;
    for (const auto& [name, asset] : (*banks)->GetAssets())
    {
        const KSound::BankReadResult read = KSound::ReadBankFile(asset->GetOSPath());
        ASSERT_EQ(read.result, KSound::Result::Success) << name << ": " << read.error;
        for (const KSound::BankEvent& event : read.bank.events)
        {
            if (event.clip.empty())
                continue;
            ++clips;
            SDL_AudioSpec spec{};
            Uint8* samples = nullptr;
            Uint32 length = 0;
            ASSERT_NE(SDL_LoadWAV(event.clip.string().c_str(), &spec, &samples, &length), nullptr)
                << event.name << ": " << event.clip << ": " << SDL_GetError();
            SDL_FreeWAV(samples);
            EXPECT_GT(length, 0u) << event.name;
        }
    }
    EXPECT_GT(clips, 0);
}

TEST_F(ContentManifestTest, TheMainBankGivesBothMenuSoundsAClip)
{
    ExpectEveryEventHasAClip(UIContent::kSoundBank, UIContent::kSoundEvents);
}

// Posted as the menus post them, both sounds reach the mixer with their clip
// (a voice on a mixer channel, not a silent one) and are recorded.
TEST_F(ContentManifestTest, BothMenuSoundsPlayThroughTheSoundKit)
{
    ExpectEveryEventPlaysThroughTheKit(UIContent::kSoundEvents);
}
} // namespace
