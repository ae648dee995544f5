/*
 * Robot sheets are put together from part files, and these tests run that through
 * Content::TextureScript on small pictures whose pixels can be worked out by hand. RigTest covers
 * a single posed part: turning, mirroring and shapes that are refused. RigRenderingTest adds a
 * pose table with layered parts and asks for one rendering at a time. Scripts, tables and parts
 * share one temporary folder, where the names in a script are looked up, so a test can change a
 * case by overwriting a file before it calls Run or Render.
 */
#include "Support/TestSupport.h"
#include "TextureScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{
using Content::Rgba;

// What a pixel reads as when nothing was drawn on it, compared with Get.
constexpr Rgba kClear{};
constexpr Rgba kWhite{255, 255, 255, 255};
// A fully covered pixel of an indexed picture: the slot number in red, nothing in green and blue.
constexpr Rgba Index(uint8_t slot)
{
    return Rgba{slot, 0, 0, 255};
}

// GoogleTest builds a new fixture for each test, so files written by one test are gone in the
// next.
class RigTest : public testing::Test
{
  protected:
    RigTest() { palette.Add("white", kWhite); }

    Content::TextureResult Run(const std::string& text)
    {
        // Parts have to be written before this call, as the script reads them while it runs.
        TestSupport::WriteText(dir / "Sheet.tex", text);
        Content::TextureScript script(palette, {});
        return script.Run(dir / "Sheet.tex");
    }

    std::string ErrorOf(const std::string& text)
    {
        try
        {
            Run(text);
        }
        catch (const std::runtime_error& error)
        {
            return error.what();
        }
        return "(no error)";
    }

    // Every covered pixel of the picture, as "x,y" words, for comparing shapes.
    static std::string Covered(const Content::Canvas& c)
    {
        // Pixels are listed row by row from the top left, with a space after each word. Expected
        // strings must keep that order and the trailing space.
        std::string covered;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x)
                if (c.Get(x, y).a != 0)
                    covered += std::to_string(x) + "," + std::to_string(y) + " ";
        return covered;
    }

    TestSupport::TempDir dir{"korvane-rig"};
    Content::Palette palette;
};

// A bar two wide hanging four down from its origin: turned, its corners land
// exactly where the turn takes them; mirrored, it flips about its own origin.
TEST_F(RigTest, APoseTurnsAndMirrorsAPartAboutItsOrigin)
{
    TestSupport::WriteText(dir / "Bar.part", "rect 0 0 2 4 i1\n");
    struct Case
    {
        const char* pose;
        const char* covered;
    };
    const Case cases[] = {
        {"pose Bar.part 4 4 0", "4,4 5,4 4,5 5,5 4,6 5,6 4,7 5,7 "},
        // A quarter turn clockwise (y down): "down" becomes "left", "right" becomes "down".
        {"pose Bar.part 4 4 90", "0,4 1,4 2,4 3,4 0,5 1,5 2,5 3,5 "},
        {"pose Bar.part 4 4 0 mirror", "2,4 3,4 2,5 3,5 2,6 3,6 2,7 3,7 "},
        {"pose Bar.part 4 4 180", "2,0 3,0 2,1 3,1 2,2 3,2 2,3 3,3 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Covered(Run(std::string("size 8 8\nindexed\n") + c.pose + "\n").canvas), c.covered) << c.pose;
}

TEST_F(RigTest, APosedPixelMapKeepsEachPixelAtItsNearestTurnedPlace)
{
    TestSupport::WriteText(dir / "Arrow.part", "key a i2\nkey b i3\nmap 0 0\nab\nend\n");
    const auto result = Run("size 6 6\nindexed\npose Arrow.part 3 2 90\n");
    // Pixel (0, 0) of the part centres at (0.5, 0.5); turned a quarter it lands at (-0.5, 0.5).
    EXPECT_EQ(result.canvas.Get(2, 2), Index(2));
    // Its centre (1.5, 0.5) turns to (-0.5, 1.5). With the origin at (3, 2) that is (2.5, 3.5),
    // inside pixel (2, 3).
    EXPECT_EQ(result.canvas.Get(2, 3), Index(3)) << "the next pixel right of it is now below";
}

TEST_F(RigTest, ShapesThatCannotTurnAreRefusedInAPosedPart)
{
    TestSupport::WriteText(dir / "Bad.part", "panel 0 0 4 4 1 i1 i2\n");
    // The pose is at 0 degrees, so the refusal depends on the shape being posed, not on the angle.
    EXPECT_THAT(ErrorOf("size 8 8\nindexed\npose Bad.part 0 0 0\n"),
                testing::HasSubstr("\"panel\" cannot be drawn turned"));
}

// One table, several renderings: the index picture has only slots; the
// colours picture cuts each part's shape out of the colours behind it before
// laying its own; the damaged forms add the damage layers; the sword overlay
// draws the sword alone.
class RigRenderingTest : public RigTest
{
  protected:
    void SetUp() override
    {
        // Cells are 4 x 4, two to a row. A line holds a cell number and then parts with x, y and
        // degrees, drawn in order so that later ones lie in front. Cell 0 has Front one pixel to
        // the right of Back; cell 3 has Front alone.
        TestSupport::WriteText(dir / "Robot.poses", "cells 4 4 2\n"
                                                    "0 Back 0 0 0 | Front 1 0 0 | Sword 3 3 0\n"
                                                    "3 Front 0 0 0\n");
        TestSupport::WriteText(dir / "Back.part", "rect 0 0 2 2 i4\n");
        // A part's extra layers are separate files told apart by their suffix. Back has no damage
        // layers and Front has no plain colour layer, so the renderings also show that these may
        // be absent.
        TestSupport::WriteText(dir / "Back.colour.part", "rect 0 1 2 1 white\n");
        TestSupport::WriteText(dir / "Front.part", "rect 0 0 1 1 i1\n");
        TestSupport::WriteText(dir / "Front.damage.part", "rect 0 0 1 1 i6\n");
        TestSupport::WriteText(dir / "Front.damage-colour.part", "rect 0 0 1 1 white@100\n");
        TestSupport::WriteText(dir / "Sword.part", "rect 0 0 1 1 white\n");
    }
    // The indexed flag has to suit the rendering: slot layers need an indexed picture, while
    // layers in palette colours such as white need a plain one.
    Content::Canvas Render(const std::string& rendering, bool indexed)
    {
        return Run(std::string("size 8 8\n") + (indexed ? "indexed\n" : "") + "rig Robot.poses " + rendering + "\n")
            .canvas;
    }
};

TEST_F(RigRenderingTest, EachRenderingDrawsItsLayersInTheCellsOfTheTable)
{
    const Content::Canvas indexed = Render("indexed", true);
    EXPECT_EQ(indexed.Get(0, 0), Index(4));
    EXPECT_EQ(indexed.Get(1, 0), Index(1)) << "the front part covers the back";
    EXPECT_EQ(indexed.Get(0, 1), Index(4));
    EXPECT_EQ(indexed.Get(3, 3), kClear) << "the robot's renderings leave the sword out";
    EXPECT_EQ(indexed.Get(4, 4), Index(1)) << "cell 3 is column 1, row 1 of a 2-column sheet";

    const Content::Canvas colored = Render("colored", false);
    EXPECT_EQ(colored.Get(0, 1), kWhite);
    EXPECT_EQ(colored.Get(1, 1), kWhite);
    EXPECT_EQ(colored.Get(0, 0), kClear) << "no fixed colour there";

    const Content::Canvas damaged = Render("damaged-indexed", true);
    EXPECT_EQ(damaged.Get(1, 0), Index(6));
    EXPECT_EQ(damaged.Get(0, 0), Index(4));
    const Content::Canvas damagedColored = Render("damaged-colored", false);
    // The alpha of 100 arrives unchanged because no other colour lies at this pixel.
    EXPECT_EQ(damagedColored.Get(1, 0), (Rgba{255, 255, 255, 100}));

    const Content::Canvas sword = Render("sword", false);
    EXPECT_EQ(sword.Get(3, 3), kWhite);
    EXPECT_EQ(Covered(sword), "3,3 ") << "the sword alone";
}

TEST_F(RigRenderingTest, ALaterPartHidesTheColoursOfThePartsBehindIt)
{
    // Front is made two pixels high, so at x = 1 it now reaches (1, 1), where Back's colour layer
    // paints white. It brings no colour of its own, so the cut leaves the pixel clear.
    TestSupport::WriteText(dir / "Front.part", "rect 0 0 1 2 i1\n");
    const Content::Canvas colored = Render("colored", false);
    EXPECT_EQ(colored.Get(1, 1), kClear) << "the front part's shape is cut out of the back's colours";
    EXPECT_EQ(colored.Get(0, 1), kWhite);
}

TEST_F(RigRenderingTest, APartTurnedOutOfItsCellIsCutAtTheCellsEdge)
{
    // Back is two wide and starts at x = 3, so its second column would fall on x = 4, the first
    // column of cell 1.
    TestSupport::WriteText(dir / "Robot.poses", "cells 4 4 2\n0 Back 3 0 0\n");
    const Content::Canvas indexed = Render("indexed", true);
    EXPECT_EQ(indexed.Get(3, 0), Index(4));
    EXPECT_EQ(indexed.Get(4, 0), kClear) << "the neighbouring cell stays clear";
}

TEST_F(RigRenderingTest, TableErrorsNameTheTableAndLine)
{
    struct Case
    {
        const char* table;
        const char* expected;
    };
    const Case cases[] = {
        {"0 Back 0 0 0\n", "Robot.poses:1: \"cells\" must come before the first row"},
        {"cells 4 4 2\n0 Back 0 0\n", "Robot.poses:2: expected \"<part> <x> <y> <degrees> [mirror]\""},
        {"cells 4 4 2\n0 Back 0 0 0 flip\n", "Robot.poses:2: unexpected \"flip\""},
        {"cells 4 4 2\n1 Back 0 0 0\n1 Front 0 0 0\n", "Robot.poses:3: cell 1 has a row already"},
        {"cells 4 4 2\n4 Back 0 0 0\n", "cell 4 lies outside the picture"},
        {"cells 4 4 2\n0 Missing 0 0 0\n", "Missing.part"},
    };
    for (const Case& c : cases)
    {
        TestSupport::WriteText(dir / "Robot.poses", c.table);
        EXPECT_THAT(ErrorOf("size 8 8\nindexed\nrig Robot.poses indexed\n"), testing::HasSubstr(c.expected)) << c.table;
    }
    // The table left by the last case names a part that does not exist, yet the error is about the
    // rendering, so the rendering's name is checked before the parts are read.
    EXPECT_THAT(ErrorOf("size 8 8\nrig Robot.poses shaded\n"), testing::HasSubstr("\"shaded\" is not a rendering"));
}

TEST_F(RigRenderingTest, TheTableAndEveryPartAreInputsOfThePicture)
{
    const auto result = Run("size 8 8\nindexed\nrig Robot.poses damaged-indexed\n");
    std::vector<std::string> names;
    for (const auto& input : result.inputs)
        names.push_back(input.filename().string());
    // Only these names are required. Comparing bare file names keeps the temporary folder out of
    // the check.
    EXPECT_THAT(names, testing::IsSupersetOf({"Sheet.tex", "Robot.poses", "Back.part", "Front.part",
                                              "Front.damage.part"}));
}
} // namespace
