/*
 * Texture scripts in a temporary Art folder are listed by Content::FindTextureSources, rendered to
 * the PNG paths under Assets, and laid out by Content::BuildContactSheet, which works from those
 * PNGs. The tests do not fix the layout: Find looks up a known colour on the finished sheet, and
 * the checks are made relative to where it was found. That works because background, tile, label
 * and picture colours all differ within a test. The PNGs must exist before the sheet is built, and
 * the last test covers what happens when one does not.
 */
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
    // The loops run on the caller's x and y, so returning from inside leaves them at the match.
    // After a failed search they lie past the edge, so callers must assert the result before using
    // them.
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
    // An entry carries both its source and the PNG path expected for it, so writing to
    // entry.generated puts the file where the sheet will look.
    for (const Content::SheetEntry& entry : entries)
        Content::WriteFileAtomically(entry.generated, Content::EncodePng(script.Run(entry.source).canvas));

    const Content::Font font(TestSupport::SourceDir() / "Assets/Fonts/Vector/SourceCodePro.ttf");
    // Near-black values that differ by one step are enough, since Find and the checks compare
    // colours exactly.
    const Rgba background{1, 1, 1, 255}, tile{2, 2, 2, 255}, label{3, 3, 3, 255};
    const Content::Canvas sheet = Content::BuildContactSheet(entries, font, background, tile, label);

    int x = 0, y = 0;
    ASSERT_TRUE(Find(sheet, Rgba{255, 225, 140, 255}, x, y)) << "the plain picture's pixel";
    EXPECT_EQ(sheet.Get(x + 1, y + 1), (Rgba{255, 225, 140, 255})) << "drawn 2 x 2";
    // The picture is 2 x 1 with only its left pixel painted. At twice the size that pixel takes
    // columns x and x + 1, so x + 2 is the first column of the clear one.
    EXPECT_EQ(sheet.Get(x + 2, y), tile) << "its clear pixel shows the tile";
    // One column to the left is already background, so the tile starts exactly at the picture's
    // edge.
    EXPECT_EQ(sheet.Get(x - 1, y), background);

    // Slot 0 of the first player's palette (table 1, row 0).
    ASSERT_TRUE(Find(sheet, Rgba{0xCE, 0x20, 0x38, 255}, x, y)) << "the indexed pixel, recoloured";
    EXPECT_EQ(sheet.Get(x + 1, y + 1), (Rgba{0xCE, 0x20, 0x38, 255}));
    // Only an exact match counts, so a letter pixel blended with what lies behind it would not
    // satisfy this.
    ASSERT_TRUE(Find(sheet, label, x, y)) << "the names are written";
}

// "<name>Indexed" and "<name>Colored" show as one entry: the index picture
// recoloured over its companion in each of the four slots' default palettes.
TEST(ContactSheetTest, AnIndexedPictureAndItsColoursShowAsOnePairInTheFourSlotsPalettes)
{
    TestSupport::TempDir dir("korvane-contact-sheet");
    Content::Palette palette;
    palette.Add("gold", Rgba{255, 225, 140, 255});
    TestSupport::WriteText(dir / "Art/Robot/SheetIndexed.tex", "size 2 1\nindexed\nrect 0 0 2 1 i0\n");
    TestSupport::WriteText(dir / "Art/Robot/SheetColored.tex", "size 2 1\nrect 1 0 1 1 gold\n");
    TestSupport::WriteText(dir / "Art/Robot/LoneColored.tex", "size 1 1\nrect 0 0 1 1 gold\n");

    const auto entries = Content::FindTextureSources(dir / "Art", dir / "Assets");
    // Three scripts give two entries, because SheetColored is folded into SheetIndexed.
    // LoneColored has no Indexed partner and stays.
    ASSERT_EQ(entries.size(), 2u) << "the companion is not an entry of its own; an unpaired Colored one is";
    EXPECT_EQ(entries[0].assetName, "Robot:LoneColored");
    EXPECT_EQ(entries[1].assetName, "Robot:SheetIndexed + Colored");
    EXPECT_EQ(entries[1].companion, dir / "Assets/Robot/SheetColored.png");

    Content::TextureScript script(palette, {});
    for (const char* name : {"SheetIndexed", "SheetColored", "LoneColored"})
        Content::WriteFileAtomically(dir / "Assets/Robot" / (std::string(name) + ".png"),
                                     Content::EncodePng(script.Run(dir / "Art/Robot" / (std::string(name) + ".tex")).canvas));
    const Content::Font font(TestSupport::SourceDir() / "Assets/Fonts/Vector/SourceCodePro.ttf");
    const Rgba background{1, 1, 1, 255}, tile{2, 2, 2, 255}, label{3, 3, 3, 255};
    // Just the pair is passed on, so any gold on the sheet comes from the companion and not from
    // LoneColored.
    const Content::Canvas sheet = Content::BuildContactSheet({entries[1]}, font, background, tile, label);

    // Slot 0 of the four default choices: the first colour of table 1's rows 0, 7, 4 and 2.
    const Rgba slotZero[] = {{206, 32, 56, 255}, {46, 109, 201, 255}, {75, 146, 49, 255}, {229, 218, 64, 255}};
    // Starts above the sheet, so that a first match in row 0 would also count as lower.
    int previousY = -1;
    for (const Rgba& colour : slotZero)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(Find(sheet, colour, x, y)) << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
        EXPECT_GT(y, previousY) << "the four recolourings stand one under another";
        previousY = y;
        // Both index pixels use slot 0 and the companion paints the right one gold. At twice the
        // size the right one begins at x + 2, where the slot colour would show if the companion
        // lay underneath.
        EXPECT_EQ(sheet.Get(x + 2, y), (Rgba{255, 225, 140, 255})) << "the companion's colour lies over the index";
    }
}

TEST(ContactSheetTest, AMissingGeneratedFileIsNamedWithItsAsset)
{
    TestSupport::TempDir dir("korvane-contact-sheet");
    // The source is written but not rendered, so the entry is found while its PNG does not exist.
    TestSupport::WriteText(dir / "Art/UI/Never.tex", "size 1 1\n");
    const auto entries = Content::FindTextureSources(dir / "Art", dir / "Assets");
    const Content::Font font(TestSupport::SourceDir() / "Assets/Fonts/Vector/SourceCodePro.ttf");
    try
    {
        Content::BuildContactSheet(entries, font, {}, {}, {});
        // FAIL returns from the test and does not throw, so the handler below deals only with
        // errors from building the sheet.
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("(UI:Never) is missing"), std::string::npos) << error.what();
    }
}
} // namespace
