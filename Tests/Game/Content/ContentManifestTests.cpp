// The content manifest: every texture and sound the code names resolves
// through the asset registry of the source tree and decodes, every texture
// the registry lists decodes, and every picture drawn from Art/ is registered
// under the name its place gives it. Runs on the files the build generated.

#include "ContentManifestFixture.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/KSoundBank.h"
#include "Game/ExtraGames/ExtraGamesContent.h"
#include "Game/LevelEditor/LevelEditorContent.h"
#include "Game/Levels/LevelContent.h"
#include "Game/Levels/Preset.h"
#include "Game/Match/MatchScreensContent.h"
#include "Game/Scenes/ScenesContent.h"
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
    for (const std::string_view backdrop : LevelContent::kBackdropTextures)
        named.emplace_back(std::string(backdrop), Resolve(backdrop));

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

// The screens' tables give each picture's cell size and cell count: a source
// drawn at another size, or a sheet that does not divide into its cells,
// would be stretched or cut wrongly on screen.
TEST_F(ContentManifestTest, EveryScreenPictureHasTheSizeItsTableGives)
{
    std::vector<ContentTexture> textures;
    textures.insert(textures.end(), ScenesContent::kTextures.begin(), ScenesContent::kTextures.end());
    textures.insert(textures.end(), LevelEditorContent::kTextures.begin(), LevelEditorContent::kTextures.end());
    textures.insert(textures.end(), ExtraGamesContent::kTextures.begin(), ExtraGamesContent::kTextures.end());
    textures.insert(textures.end(), MatchScreensContent::kTextures.begin(), MatchScreensContent::kTextures.end());
    for (const std::string_view backdrop : LevelContent::kBackdropTextures)
    {
        const size_t split = backdrop.rfind(':');
        textures.push_back({backdrop.substr(0, split), backdrop.substr(split + 1), LevelContent::kBackdropWidth,
                            LevelContent::kBackdropHeight});
    }
    for (const ContentTexture& texture : textures)
    {
        const std::string name = std::string(texture.package) + ":" + std::string(texture.texture);
        const auto asset = Resolve(texture.package, texture.texture);
        ASSERT_NE(asset, nullptr) << name << " is not in the registry";
        const Image image = Image::Load(asset->GetOSPath(), 4);
        ASSERT_GT(image.GetPixelCount(), 0) << name << ": " << asset->GetOSPath() << " does not decode";
        EXPECT_EQ(image.GetWidth(), texture.cellWidth * texture.columns) << name;
        EXPECT_EQ(image.GetHeight(), texture.cellHeight * texture.rows) << name;
    }
}

// Every cell a how-to page plays shows something; the cells between pages
// stay clear, so a page that runs one cell too far shows a blank.
TEST_F(ContentManifestTest, TheHowToPagesCellsAreDrawnAndTheGapsBetweenThemClear)
{
    const auto asset = Resolve(ScenesContent::kHowToPlayPackage, "Animations");
    ASSERT_NE(asset, nullptr);
    const Image sheet = Image::Load(asset->GetOSPath(), 4);
    ASSERT_GT(sheet.GetPixelCount(), 0);
    const int cellWidth = sheet.GetWidth() / ScenesContent::kHowToAnimationColumns;
    const int cellHeight = sheet.GetHeight() / ScenesContent::kHowToAnimationRows;
    const int cells = ScenesContent::kHowToAnimationColumns * ScenesContent::kHowToAnimationRows;
    std::vector<int> covered(static_cast<size_t>(cells), 0);
    for (int y = 0; y < sheet.GetHeight(); ++y)
        for (int x = 0; x < sheet.GetWidth(); ++x)
            if (sheet.GetPixels()[(static_cast<size_t>(y) * sheet.GetWidth() + x) * 4 + 3] != 0)
                ++covered[static_cast<size_t>((y / cellHeight) * ScenesContent::kHowToAnimationColumns +
                                              x / cellWidth)];
    std::vector<bool> played(static_cast<size_t>(cells), false);
    for (const ScenesContent::CellRange& page : ScenesContent::kHowToPageCells)
        for (int cell = page.first; cell <= page.last; ++cell)
            played.at(static_cast<size_t>(cell)) = true;
    for (int cell = 0; cell < cells; ++cell)
    {
        if (played[static_cast<size_t>(cell)])
            EXPECT_GT(covered[static_cast<size_t>(cell)], 0) << "cell " << cell << " is played but empty";
        else
            EXPECT_EQ(covered[static_cast<size_t>(cell)], 0) << "cell " << cell << " is played by no page";
    }
}

// The level's solid tiles draw nothing: the border is the frame the players
// see. It must cover exactly the official levels' outer tiles (a column of 16
// each side; the floor's two rows and the ceiling's one, rows laid 360 / 23
// apart from -8), so that a robot standing on the floor stands on its drawn
// edge and the inside of the frame shows the backdrop.
TEST_F(ContentManifestTest, TheBorderLiesExactlyOnTheOfficialLevelsOuterTiles)
{
    const auto asset = Resolve(LevelContent::kBorderTexture);
    ASSERT_NE(asset, nullptr);
    const Image border = Image::Load(asset->GetOSPath(), 4);
    ASSERT_EQ(border.GetWidth(), LevelContent::kBackdropWidth);
    ASSERT_EQ(border.GetHeight(), LevelContent::kBackdropHeight);
    const float wallInside = Tiles::kTileSize.x;
    const float floorTop = 1.0f * Tiles::kRowPitch + Tiles::kGridOrigin.y + Tiles::kTileSize.y;
    const float ceilingUnderside = 22.0f * Tiles::kRowPitch + Tiles::kGridOrigin.y;
    const auto alphaAt = [&](int x, int y)
    { return border.GetPixels()[(static_cast<size_t>(y) * border.GetWidth() + x) * 4 + 3]; };
    int wrongInside = 0;
    for (int y = 0; y < border.GetHeight(); ++y)
    {
        const float worldY = static_cast<float>(border.GetHeight() - y) - 0.5f; // the view's y points up
        for (int x = 0; x < border.GetWidth(); ++x)
        {
            const float worldX = static_cast<float>(x) + 0.5f;
            const bool wall = worldX < wallInside || worldX > LevelContent::kBackdropWidth - wallInside;
            const bool floor = worldY < floorTop;
            const bool underside = worldY > ceilingUnderside && worldY < ceilingUnderside + 4.0f;
            if (wall || floor || underside)
                EXPECT_EQ(alphaAt(x, y), 255) << "the frame is open at (" << x << ", " << y << ")";
            else if (worldY < ceilingUnderside && alphaAt(x, y) != 0)
                ++wrongInside;
        }
    }
    EXPECT_EQ(wrongInside, 0) << "pixels drawn inside the frame, over the arena";
}

// The dialog spaces its buttons a width over the number of buttons plus one
// apart (100 for three in its 400 window) and draws each 110 wide: the
// picture's outer columns must stay clear in both states or neighbours cover
// each other's ends.
TEST_F(ContentManifestTest, TheDialogButtonsLeaveTheirNeighboursRoom)
{
    const auto asset = Resolve(UIContent::kModalPackage, "Button");
    ASSERT_NE(asset, nullptr);
    const Image button = Image::Load(asset->GetOSPath(), 4);
    ASSERT_EQ(button.GetWidth(), 110);
    const int overlap = (110 - 400 / 4 + 1) / 2;
    for (int y = 0; y < button.GetHeight(); ++y)
        for (int k = 0; k < overlap; ++k)
            for (const int x : {k, button.GetWidth() - 1 - k})
                EXPECT_EQ(button.GetPixels()[(static_cast<size_t>(y) * button.GetWidth() + x) * 4 + 3], 0)
                    << "column " << x << ", row " << y;
}
} // namespace
