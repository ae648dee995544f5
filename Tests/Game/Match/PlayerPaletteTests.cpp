// The player select's colour table and variant names, and the recolouring a
// panel's four choices drive, on a 2 x 2 fixture worked out by hand.

#include "Engine/Source/Assets/Image.h"
#include "Game/Match/PlayerPalette.h"
#include "Game/UI/UIPlayerPortrait.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
TEST(PlayerPaletteTest, SixteenColoursAndThreeVariants)
{
    const std::array<PlayerColours::Rgb, 16> expected = {{{206, 32, 56},
                                                          {234, 109, 0},
                                                          {255, 221, 47},
                                                          {118, 226, 29},
                                                          {70, 147, 51},
                                                          {0, 214, 174},
                                                          {102, 209, 255},
                                                          {30, 108, 204},
                                                          {146, 48, 165},
                                                          {185, 121, 196},
                                                          {255, 131, 148},
                                                          {232, 64, 190},
                                                          {228, 228, 228},
                                                          {119, 119, 119},
                                                          {44, 44, 61},
                                                          {112, 37, 32}}};
    EXPECT_EQ(PlayerPalette, expected);
    EXPECT_EQ(PlayerVariantNames[0], "Ronin");
    EXPECT_EQ(PlayerVariantNames[1], "Shinobi");
    EXPECT_EQ(PlayerVariantNames[2], "Oni");
}

void Put(Image& image, int pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const uint8_t bytes[4] = {r, g, b, a};
    std::memcpy(image.GetPixels() + pixel * 4, bytes, 4);
}

TEST(PlayerPaletteTest, EachSlotsDefaultsRecolourAFixtureAsWorkedByHand)
{
    // Pixel 0 is palette colour 0 (table 1), pixel 1 colour 3 (table 2),
    // pixel 2 colour 9 (table 4), all at full coverage under a clear colour
    // image; pixel 3 has no coverage and shows the colour image as it is.
    Image indexed = Image::CreateBlank(2, 2, 4);
    Image coloured = Image::CreateBlank(2, 2, 4);
    Put(indexed, 0, 0, 0, 0, 255);
    Put(indexed, 1, 3, 0, 0, 255);
    Put(indexed, 2, 9, 0, 0, 255);
    Put(coloured, 3, 10, 20, 30, 40);

    using Rgb = std::array<int, 3>;
    struct Expected
    {
        Rgb first, table2, table4;
    };
    // Rows of the four tables each slot's defaults pick (0, 11, 2, 5 and so on).
    const std::array<Expected, 4> slots = {{
        {{206, 32, 56}, {119, 34, 119}, {0, 255, 150}},
        {{46, 109, 201}, {113, 102, 135}, {255, 136, 50}},
        {{75, 146, 49}, {33, 165, 128}, {255, 89, 138}},
        {{229, 218, 64}, {96, 79, 84}, {252, 119, 255}},
    }};
    for (size_t slot = 0; slot < 4; ++slot)
    {
        SCOPED_TRACE(slot);
        Image output = Image::CreateBlank(2, 2, 4);
        ASSERT_EQ(indexed.ApplyPlayerPalette(coloured, output, GetDefaultPaletteChoices()[slot]), 4);
        const uint8_t* p = output.GetPixels();
        const Rgb* rows[3] = {&slots[slot].first, &slots[slot].table2, &slots[slot].table4};
        for (int pixel = 0; pixel < 3; ++pixel)
        {
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(p[pixel * 4 + channel], (*rows[pixel])[channel], 1) << "pixel " << pixel;
            EXPECT_EQ(p[pixel * 4 + 3], 255) << "pixel " << pixel;
        }
        EXPECT_EQ(p[12], 10);
        EXPECT_EQ(p[13], 20);
        EXPECT_EQ(p[14], 30);
        EXPECT_EQ(p[15], 40);
    }
}
} // namespace
