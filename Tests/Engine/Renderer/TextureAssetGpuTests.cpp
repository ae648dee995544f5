// Texture and font assets through the asset registry, on a real driver, in an
// asset tree of their own: a copy of the missing texture and the monospace
// font in a temporary folder that is the working directory (the asset root is
// fixed for the process at its first use).
#include "Engine/Renderer/TexturedPassFixture.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/FontTextureAsset.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/Core/CAnimation.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace
{
using namespace ResourceTest;

// Builds the asset tree once, before the first test, and removes it after the last. The tests
// share it, so they must not change the files in it.
class AssetTreeEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        m_root = std::make_unique<TestSupport::TempDir>("korvane-texture-assets");
        m_userData = std::make_unique<TestSupport::TempDir>("korvane-texture-userdata");
        m_xdg = std::make_unique<TestSupport::ScopedEnv>("XDG_DATA_HOME", m_userData->Path().c_str());
        const std::filesystem::path assets = m_root->Path() / "Assets";
        std::filesystem::create_directories(assets / "Textures");
        std::filesystem::create_directories(assets / "Fonts");
        std::filesystem::copy_file(TestSupport::SourceDir() / "Assets/Debug/Textures/Missing.png",
                                   assets / "Textures/Missing.png");
        std::filesystem::copy_file(TestSupport::SourceDir() / "Assets/Fonts/Vector/SourceCodePro.ttf",
                                   assets / "Fonts/Mono.ttf");
        // The file exists but cannot be decoded, which tests the decoding failure and not a
        // missing file. The temporary stream closes at the end of the statement, so the contents
        // are complete on disk.
        std::ofstream(assets / "Textures/Broken.png") << "not an image";
        // The sub-package line makes the section DebugTextures reachable as Debug:Textures, hence
        // names such as Debug:Textures:Missing in the tests. Absent is registered although no such
        // file is created, for the test of a missing font file.
        std::ofstream(assets / "AssetRegistry.ini") << "[Debug]\n"
                                                       "SubPackage:Textures = DebugTextures\n"
                                                       "\n"
                                                       "[DebugTextures]\n"
                                                       "Asset:Missing = Assets/Textures/Missing.png\n"
                                                       "Asset:Broken = Assets/Textures/Broken.png\n"
                                                       "\n"
                                                       "[Fonts]\n"
                                                       "Asset:Mono = Assets/Fonts/Mono.ttf\n"
                                                       "Asset:Absent = Assets/Fonts/Absent.ttf\n";
        // The paths in the registry file are relative, so they resolve only while this folder is
        // the working directory.
        std::filesystem::current_path(m_root->Path());
    }

    void TearDown() override
    {
        // Leaves the folder before it is deleted, so the process does not stay in a directory that
        // no longer exists. The members then go in the reverse of the order in which they were
        // made.
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        m_xdg.reset();
        m_userData.reset();
        m_root.reset();
    }

  private:
    std::unique_ptr<TestSupport::TempDir> m_root;
    std::unique_ptr<TestSupport::TempDir> m_userData;
    std::unique_ptr<TestSupport::ScopedEnv> m_xdg;
};

// Initialising this variable registers the environment before main runs. GoogleTest owns the
// object and deletes it, so it must not be deleted here.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new AssetTreeEnvironment);

class TextureAssetGpuTests : public TexturedPassTest
{
  protected:
    // Loads the missing texture before the test asks for any other, so that it gets slot 0, which
    // the tests use as their reference picture. The registry hands out weak pointers, and the lock
    // gives the fixture a share of its own. A failed ASSERT leaves this function only, not the
    // test that called it.
    void TakeMissingTexture() override
    {
        missing = AssetRegistry::GetAsset<TextureAsset>(TextureAsset::kMissingTextureName).lock();
        ASSERT_TRUE(missing);
        ASSERT_EQ(missing->GetSlot(), 0);
    }

    void TearDown() override
    {
        // Every asset that holds GPU objects goes before the renderer does.
        missing.reset();
        // The fixture's own share is dropped first, as it would otherwise keep the texture alive
        // past the shutdown. The fixed slot numbers in the tests rely on no asset being carried
        // over from the test before.
        AssetRegistry::Shutdown();
        TexturedPassTest::TearDown();
    }

    std::shared_ptr<TextureAsset> missing;
};

TEST_F(TextureAssetGpuTests, TheMissingTextureAssetTakesSlotZeroAndIsDrawn)
{
    EXPECT_NE(missing->GetFlags() & AssetRegistry::AssetFlagGpuResource, 0u);
    EXPECT_EQ(missing->GetWidth(), 64);
    EXPECT_EQ(missing->GetHeight(), 64);
    EXPECT_EQ(AssetRegistry::GetAsset<TextureAsset>("Debug:Textures:Missing").lock(), missing)
        << "a second request shares the asset";
    // The expected pixels are decoded directly from the file as four channels, so the comparison
    // covers the whole way through loading, upload and drawing.
    const Image expected = Image::Load(MissingTexturePath(), 4);
    EXPECT_TRUE(SameImage(Draw(0), ImagePixels(expected)));
}

TEST_F(TextureAssetGpuTests, AnUndecodableTextureShowsTheMissingTextureInASlotOfItsOwn)
{
    // The fixture already holds slot 0, so the next texture gets slot 1 even though its file
    // cannot be decoded.
    auto broken = AssetRegistry::GetAsset<TextureAsset>("Debug:Textures:Broken").lock();
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->GetSlot(), 1);
    EXPECT_TRUE(SameImage(Draw(1), Draw(0)));
}

TEST_F(TextureAssetGpuTests, SpriteSheetsTakeTheTexturesSlotAndCellAspect)
{
    CAnimation clip;
    clip.SetSpriteSheetByName("Debug:Textures:Missing", 4, 2);
    EXPECT_EQ(clip.textureIndex, 0);
    EXPECT_EQ(clip.columns, 4);
    EXPECT_EQ(clip.rows, 2);
    // A sheet of 64 by 64 pixels in 4 columns and 2 rows has cells of 16 by 32, so the aspect is
    // 0.5.
    EXPECT_FLOAT_EQ(clip.frameAspect, (64.0f / 4) / (64.0f / 2));
    EXPECT_FLOAT_EQ(clip.spriteScale.x, clip.frameAspect);

    auto broken = AssetRegistry::GetAsset<TextureAsset>("Debug:Textures:Broken").lock();
    std::shared_ptr<AssetRegistry::Package> textures = *AssetRegistry::GetPackage("Debug:Textures");
    clip.SetSpriteSheetFromPackage(*textures, "Broken", 1, 8);
    EXPECT_EQ(clip.textureIndex, broken->GetSlot());
    // One column and 8 rows give cells of 64 by 8, an aspect of 8. The broken texture thus counts
    // with the size of the picture shown in its place.
    EXPECT_FLOAT_EQ(clip.frameAspect, 64.0f / (64.0f / 8));

    // Two ways to be refused: a name the registry does not know, and a sheet with zero columns.
    // The second passes the texture of slot 0 while the clip is on slot 1, so a sheet applied
    // before the check would show in the last expectation.
    EXPECT_THROW(clip.SetSpriteSheetByName("Debug:Textures:Nowhere", 1, 1), std::runtime_error);
    EXPECT_THROW(clip.SetSpriteSheet(missing->GetTexture(), 0, 1), std::invalid_argument);
    EXPECT_EQ(clip.textureIndex, broken->GetSlot()) << "a refused sheet changes nothing";
}

TEST_F(TextureAssetGpuTests, AFontAssetBuildsItsAtlasIntoASlotAndReturnsItWhenItGoes)
{
    auto font = AssetRegistry::GetAsset<FontTextureAsset>("Fonts:Mono").lock();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetSlot(), 1);
    EXPECT_NE(font->GetFlags() & AssetRegistry::AssetFlagGpuResource, 0u);
    // The flag is already clear when the asset is handed out, before anything has been drawn with
    // it.
    EXPECT_FALSE(font->GetFontTexture().dirty);

    // The atlas in its slot: somewhere in it there is ink.
    const Pixels atlas = Draw(font->GetSlot());
    // Steps over whole pixels of 4 bytes and counts those whose first channel is not zero. The
    // exact glyph shapes are left unchecked.
    size_t inked = 0;
    for (size_t i = 0; i < atlas.size(); i += 4)
        inked += atlas[i] != 0;
    EXPECT_GT(inked, 0u);

    // A font asset made outside the registry takes the next slot and gives it back.
    {
        // Slots 0 and 1 are held by the missing texture and the registry's font, so this one gets
        // 2. The inner scope destroys it before slot 2 is drawn below.
        FontTextureAsset direct(AssetRegistry::Asset("Assets/Fonts/Mono.ttf"));
        EXPECT_EQ(direct.GetSlot(), 2);
    }
    EXPECT_TRUE(SameImage(Draw(2), Draw(0))) << "a font's slot shows the missing texture once the font is gone";
}

TEST_F(TextureAssetGpuTests, AMissingFontFileIsAClearError)
{
    // The exception is caught by hand because its text matters too: it has to name the file that
    // could not be found. FAIL covers the case where nothing is thrown.
    try
    {
        AssetRegistry::GetAsset<FontTextureAsset>("Fonts:Absent");
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("Absent.ttf"), std::string::npos) << error.what();
    }
}
} // namespace

namespace
{
// A preset is found by its name together with the sheet it was added for. Run is stored for slot 1
// with 3 frames, so a clip given the broken texture finds it and takes over both the slot and the
// frame count.
TEST_F(TextureAssetGpuTests, PresetsAreLookedUpForTheSheetOfAGivenTextureAsset)
{
    AnimationLibrary::Create();
    auto broken = AssetRegistry::GetAsset<TextureAsset>("Debug:Textures:Broken").lock();
    CAnimation run;
    run.textureIndex = broken->GetSlot();
    run.frameCount = 3;
    AnimationLibrary::Add("Run", run);

    CAnimation clip; // on no sheet of its own
    clip.LoadPreset("Run", broken);
    EXPECT_EQ(clip.frameCount, 3);
    EXPECT_EQ(clip.textureIndex, broken->GetSlot());

    // An empty pointer leaves the lookup to the clip's own sheet. It has none, so the preset of
    // slot 1 does not match and the frame count stays at its default of 1.
    CAnimation other;
    other.LoadPreset("Run", std::weak_ptr<TextureAsset>()); // no texture: the clip's own sheet (none) decides
    EXPECT_EQ(other.frameCount, 1);
    // The library is shared by the whole process, so it is taken down here to keep the preset out
    // of later tests.
    AnimationLibrary::Destroy();
}
} // namespace
