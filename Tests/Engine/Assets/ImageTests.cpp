/*
 * Checks how palette indices and a colour image combine into final pixels, and how images are
 * created and loaded. The palette tests build on one another: the first pins the twelve colours
 * chosen by a selection, the second pins the blending with a made-up palette, and the third runs
 * both through ApplyPlayerPalette. SetPixel and Pixel are the write and read side of these tests
 * and assume four bytes per pixel. The remaining tests cover refused inputs, the empty image that
 * a failed load returns, and the decoding of a real PNG.
 */
#include "Engine/Source/Assets/Image.h"
#include "Support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
// Packs red into the highest byte, so {0xCE, 0x20, 0x38} compares as 0xCE2038. Components must lie
// in 0 to 255, or their bits would run into the neighbouring channel.
uint32_t Rgb(const Image::Colour& c)
{
    return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}

// The index counts pixels in row order, not bytes, and is not checked against the image size.
void SetPixel(Image& image, int i, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* p = image.GetPixels() + i * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

std::array<int, 4> Pixel(const Image& image, int i)
{
    const uint8_t* p = image.GetPixels() + i * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Entries 0-2 come from the first table, 3-6 from the second, 7-8 from the third and 9-11 from the
// fourth. The third case uses four different rows, so a selection entry applied to the wrong table
// would show.
TEST(ImageTests, PlayerPaletteTakesThreeFourTwoThreeColoursFromTheSelectedRows)
{
    struct Case
    {
        Image::PaletteSelection selection;
        std::array<uint32_t, 12> expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0},
         {0xCE2038, 0x8A0B41, 0x45064B, 0x8D1523, 0x381C1B, 0x1E0908, 0x0A0303, 0xEF0000, 0xA5002C, 0xFF3848, 0x9E001A,
          0xE0183D}},
        {{15, 15, 15, 15},
         {0xA0382E, 0x702520, 0x3F1212, 0x604F54, 0x3D2B30, 0x1C1417, 0x0F0407, 0x997151, 0x7A4C32, 0xD39B70, 0x995F4A,
          0xB56F58}},
        // Each table is indexed by its own selection entry.
        {{6, 2, 9, 13},
         {0x72D1FF, 0x3294D4, 0x1759A0, 0x87806A, 0x2C2817, 0x1B1712, 0x0F0D0B, 0xB272EA, 0x724BB7, 0xB59494, 0x826565,
          0x967878}},
    };
    for (const Case& c : cases)
    {
        const Image::Palette palette = Image::BuildPlayerPalette(c.selection);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(Rgb(palette[i]), c.expected[i]) << "entry " << i;
    }
}

TEST(ImageTests, RecolouringCompositesTheColourImageOverThePalette)
{
    // Each entry differs from the others in every channel, so a wrong index cannot pass: entry 5
    // is {50, 25, 195} and entry 11 is {110, 31, 189}.
    Image::Palette palette{};
    for (int i = 0; i < 12; ++i)
        palette[i] = {10 * i, 20 + i, 200 - i};

    struct Case
    {
        const char* what;
        std::array<uint8_t, 4> index;  // r, g, b = palette index; a = coverage
        std::array<uint8_t, 4> colour; // r, g, b, a
        std::array<int, 4> expected;
    };
    // Results are cut off, not rounded: in the half coverage case green comes to 74.7 and is
    // stored as 74, and alpha 0.75196 * 255 = 191.75 is stored as 191.
    const Case cases[] = {
        {"zero coverage copies the colour exactly", {3, 0, 0, 0}, {12, 34, 56, 78}, {12, 34, 56, 78}},
        {"full coverage under a clear colour is the palette colour", {5, 0, 0, 255}, {9, 9, 9, 0}, {50, 25, 195, 255}},
        {"full coverage under an opaque colour is the colour", {5, 0, 0, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}},
        // fa = ba = 128/255: alpha 0.75196; red = (40/255 * fa * (1 - ba) + 200/255 * ba) / alpha * 255 = 146.8.
        {"half coverage under a half colour", {4, 0, 0, 128}, {200, 100, 0, 128}, {146, 74, 65, 191}},
        {"index 12 and above takes the last colour", {12, 0, 0, 255}, {0, 0, 0, 0}, {110, 31, 189, 255}},
        {"an index in the green byte is far outside", {0, 1, 0, 255}, {0, 0, 0, 0}, {110, 31, 189, 255}},
    };
    Image index = Image::CreateBlank(std::size(cases), 1, 4);
    Image colour = Image::CreateBlank(std::size(cases), 1, 4);
    Image output = Image::CreateBlank(std::size(cases), 1, 4);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SetPixel(index, i, c.index[0], c.index[1], c.index[2], c.index[3]);
        SetPixel(colour, i, c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
    }
    // The returned count includes the pixel with zero coverage.
    EXPECT_EQ(index.ApplyPaletteWithAlpha(colour, output, palette), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Pixel(output, i), cases[i].expected) << cases[i].what;
}

TEST(ImageTests, ApplyPlayerPaletteUsesTheSelectedPalette)
{
    Image index = Image::CreateBlank(2, 1, 4);
    Image colour = Image::CreateBlank(2, 1, 4);
    Image output = Image::CreateBlank(2, 1, 4);
    // The colour image stays zeroed, so its alpha of 0 lets the palette colour through unchanged
    // at full coverage.
    SetPixel(index, 0, 0, 0, 0, 255);  // entry 0: table 1
    SetPixel(index, 1, 11, 0, 0, 255); // entry 11: table 4
    EXPECT_EQ(index.ApplyPlayerPalette(colour, output, {0, 0, 0, 0}), 2);
    EXPECT_EQ(Pixel(output, 0), (std::array<int, 4>{0xCE, 0x20, 0x38, 255}));
    EXPECT_EQ(Pixel(output, 1), (std::array<int, 4>{0xE0, 0x18, 0x3D, 255}));
}

TEST(ImageTests, MismatchedImagesAreRefused)
{
    Image index = Image::CreateBlank(2, 2, 4);
    Image colour = Image::CreateBlank(2, 1, 4);
    Image threeChannels = Image::CreateBlank(2, 2, 3);
    Image output = Image::CreateBlank(2, 2, 4);
    // Here the sizes differ, 2x2 against 2x1. The next call passes images of equal size, so only
    // the three-channel source can cause its exception.
    EXPECT_THROW(index.ApplyPaletteWithAlpha(colour, output, {}), std::invalid_argument);
    EXPECT_THROW(threeChannels.ApplyPaletteWithAlpha(index, output, {}), std::invalid_argument);
}

TEST(ImageTests, BlankImagesAreZeroedAndUndecodableFilesAreEmpty)
{
    Image blank = Image::CreateBlank(3, 2, 4);
    EXPECT_EQ(blank.GetPixelCount(), 6);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(blank.GetPixels()[i], 0);

    TestSupport::TempDir dir;
    // A failed load does not throw. Callers recognise it by the null pixel pointer and zero size.
    Image missing = Image::Load(dir / "none.png", 4);
    EXPECT_EQ(missing.GetWidth(), 0);
    EXPECT_EQ(missing.GetHeight(), 0);
    EXPECT_EQ(missing.GetPixels(), nullptr);

    for (const TestSupport::NotAFile& entry : TestSupport::MakeNotAFiles(dir.Path()))
        EXPECT_EQ(Image::Load(entry.path, 4).GetPixels(), nullptr) << entry.kind;
}

TEST(ImageTests, LoadDecodesTheMissingTextureAsAMagentaBlackChecker)
{
    Image image = Image::Load(TestSupport::SourceDir() / "Assets/Debug/Textures/Missing.png", 4);
    // The size is asserted first because Pixel reads without a bounds check. Index 64 * 8 + 8 is
    // column 8 of row 8, one step diagonally from the first square.
    ASSERT_EQ(image.GetWidth(), 64);
    ASSERT_EQ(image.GetHeight(), 64);
    EXPECT_EQ(image.GetChannels(), 4);
    EXPECT_EQ(Pixel(image, 0), (std::array<int, 4>{255, 0, 255, 255}));
    EXPECT_EQ(Pixel(image, 8), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(image, 64 * 8 + 8), (std::array<int, 4>{255, 0, 255, 255}));
}
} // namespace
