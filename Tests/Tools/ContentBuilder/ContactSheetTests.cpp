#include "ContactSheet.h"
#include "FileOutput.h"
#include "Support/TestSupport.h"
#include "TextureScript.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using Content::Rgba;

// Where on the sheet a picture's top-left pixel is drawn: the first pixel of
// `colour` in reading order.
bool Find(const Content::Canvas& sheet, Rgba colour, int& x, int& y)
{
    for (y = 0; y < sheet.Height(); ++y)
        for (x = 0; x < sheet.Width(); ++x)
            if (sheet.Get(x, y) == colour)
                return true;
    return false;
}

TEST(ContactSheetTest, PicturesAppearAtTwiceTheirSizeAndIndexedOnesRecoloured)
{
    TestSupport::TempDir dir("korvane-contact-sheet");
    Content::Palette palette;
    palette.Add("gold", Rgba{255, 225, 140, 255});
    TestSupport::WriteText(dir / "Art/UI/Plain.tex", "size 2 1\nrect 0 0 1 1 gold\n");
    TestSupport::WriteText(dir / "Art/UI/Indexed.tex", "size 1 1\nindexed\nrect 0 0 1 1 i0\n");

    const auto entries = Content::FindTextureSources(dir / "Art", dir / "Assets");
    ASSERT_EQ(entries.size(), 2u);
    Content::TextureScript script(palette, {});
    for (const Content::SheetEntry& entry : entries)
        Content::WriteFileAtomically(entry.generated, Content::EncodePng(script.Run(entry.source).canvas));

    const Content::Font font(TestSupport::SourceDir() / "Assets/Fonts/Vector/SourceCodePro.ttf");
    const Rgba background{1, 1, 1, 255}, tile{2, 2, 2, 255}, label{3, 3, 3, 255};
    const Content::Canvas sheet = Content::BuildContactSheet(entries, font, background, tile, label);

    int x = 0, y = 0;
    ASSERT_TRUE(Find(sheet, Rgba{255, 225, 140, 255}, x, y)) << "the plain picture's pixel";
    EXPECT_EQ(sheet.Get(x + 1, y + 1), (Rgba{255, 225, 140, 255})) << "drawn 2 x 2";
    EXPECT_EQ(sheet.Get(x + 2, y), tile) << "its clear pixel shows the tile";
    EXPECT_EQ(sheet.Get(x - 1, y), background);

    // Slot 0 of the first player's palette (table 1, row 0).
    ASSERT_TRUE(Find(sheet, Rgba{0xCE, 0x20, 0x38, 255}, x, y)) << "the indexed pixel, recoloured";
    EXPECT_EQ(sheet.Get(x + 1, y + 1), (Rgba{0xCE, 0x20, 0x38, 255}));
    ASSERT_TRUE(Find(sheet, label, x, y)) << "the names are written";
}

TEST(ContactSheetTest, AMissingGeneratedFileIsNamedWithItsAsset)
{
    TestSupport::TempDir dir("korvane-contact-sheet");
    TestSupport::WriteText(dir / "Art/UI/Never.tex", "size 1 1\n");
    const auto entries = Content::FindTextureSources(dir / "Art", dir / "Assets");
    const Content::Font font(TestSupport::SourceDir() / "Assets/Fonts/Vector/SourceCodePro.ttf");
    try
    {
        Content::BuildContactSheet(entries, font, {}, {}, {});
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("(UI:Never) is missing"), std::string::npos) << error.what();
    }
}
} // namespace
