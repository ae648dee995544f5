/*
 * Small scripts are run through Content::TextureScript and checked pixel by pixel, one drawing
 * operation or rule per test, with pictures small enough to trace by hand. The fixture writes the
 * script into a temporary folder, where included parts are also found, and gives it a palette
 * whose colours are repeated as constants below for comparison. Error tests use ErrorOf, which
 * turns the exception into text, and compare its start, so file and line are checked together with
 * the wording. The last test runs no script and checks how sources are found and named.
 */
#include "ContactSheet.h"
#include "Support/TestSupport.h"
#include "TextureScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{
using Content::Rgba;

class TextureScriptTest : public testing::Test
{
  protected:
    // These values must stay equal to kVoid, kCyan and kWhite, which the tests expect on the
    // canvas.
    TextureScriptTest()
    {
        palette.Add("void", Rgba{7, 6, 13, 255});
        palette.Add("cyan", Rgba{34, 180, 230, 255});
        palette.Add("white", Rgba{255, 255, 255, 255});
    }

    Content::TextureResult Run(const std::string& text, const std::string& file = "Picture.tex")
    {
        TestSupport::WriteText(dir / file, text);
        // A new script object for each run means nothing carries over from an earlier text, apart
        // from files in the folder.
        Content::TextureScript script(palette, {});
        return script.Run(dir / file);
    }

    // The message of the error running `text` throws.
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

    TestSupport::TempDir dir{"korvane-texture-script"};
    Content::Palette palette;
};

constexpr Rgba kClear{};
constexpr Rgba kVoid{7, 6, 13, 255};
constexpr Rgba kCyan{34, 180, 230, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

TEST_F(TextureScriptTest, AMapPaintsEachCharacterInItsKeysColourAndSpacesLeaveThePixel)
{
    const auto result = Run("size 4 3\n"
                            "fill cyan\n"
                            "key o void\n"
                            "key w white@128\n"
                            "map 1 0\n"
                            "ow\n"
                            " o\n"
                            "end\n");
    const Content::Canvas& c = result.canvas;
    EXPECT_EQ(c.Get(0, 0), kCyan);
    EXPECT_EQ(c.Get(1, 0), kVoid);
    // The half-clear white replaces the cyan below it, alpha included. The map does not blend.
    EXPECT_EQ(c.Get(2, 0), (Rgba{255, 255, 255, 128}));
    EXPECT_EQ(c.Get(1, 1), kCyan) << "a space leaves the pixel as it was";
    EXPECT_EQ(c.Get(2, 1), kVoid);
    EXPECT_EQ(c.Get(1, 2), kCyan) << "rows below the map are untouched";
    EXPECT_FALSE(result.indexed);
}

TEST_F(TextureScriptTest, AnIndexedPictureStoresSlotsInRedWithCoverageInAlpha)
{
    const auto result = Run("size 3 1\nindexed\nrect 0 0 1 1 i3\nrect 1 0 1 1 i11@128\n");
    EXPECT_TRUE(result.indexed);
    EXPECT_EQ(result.canvas.Get(0, 0), (Rgba{3, 0, 0, 255}));
    EXPECT_EQ(result.canvas.Get(1, 0), (Rgba{11, 0, 0, 128}));
    EXPECT_EQ(result.canvas.Get(2, 0), kClear);
}

TEST_F(TextureScriptTest, AnIncludedPartDrawsAtTheIncludersOriginAndFlipMirrors)
{
    TestSupport::WriteText(dir / "Dot.part", "rect 0 0 1 1 white\n");
    const auto result = Run("size 5 2\norigin 1 1\ninclude Dot.part\nflipx\n");
    // In a picture 5 wide, mirroring takes column 1 to 4 - 1 = 3 and leaves the row alone.
    EXPECT_EQ(result.canvas.Get(3, 1), kWhite) << "drawn at (1, 1), then mirrored";
    EXPECT_EQ(result.canvas.Get(1, 1), kClear);
    // The script itself comes first, then the part it includes.
    EXPECT_THAT(result.inputs, testing::ElementsAre(dir / "Picture.tex", dir / "Dot.part"));
}

TEST_F(TextureScriptTest, StrokeOutlinesWhatIsDrawnWithOrWithoutDiagonals)
{
    // Without "diagonal" the outline takes the four side neighbours of the centre pixel; with it
    // the corners are filled too.
    for (const bool diagonal : {false, true})
    {
        const auto result =
            Run(std::string("size 3 3\nrect 1 1 1 1 white\nstroke void") + (diagonal ? " diagonal\n" : "\n"));
        const Content::Canvas& c = result.canvas;
        EXPECT_EQ(c.Get(1, 1), kWhite);
        EXPECT_EQ(c.Get(1, 0), kVoid);
        EXPECT_EQ(c.Get(0, 1), kVoid);
        EXPECT_EQ(c.Get(2, 1), kVoid);
        EXPECT_EQ(c.Get(1, 2), kVoid);
        EXPECT_EQ(c.Get(0, 0), diagonal ? kVoid : kClear);
        EXPECT_EQ(c.Get(2, 2), diagonal ? kVoid : kClear);
    }
}

TEST_F(TextureScriptTest, APanelCutsItsCornersAndRimsItsEdge)
{
    // The arguments after the size are the cut, the fill and the rim. With a cut of 2, pixels at
    // the top left with x + y below 2 are clear, and those where it is exactly 2 carry the rim.
    const Content::Canvas c = Run("size 6 6\npanel 0 0 6 6 2 white cyan\n").canvas;
    EXPECT_EQ(c.Get(0, 0), kClear);
    EXPECT_EQ(c.Get(1, 0), kClear);
    EXPECT_EQ(c.Get(0, 1), kClear);
    EXPECT_EQ(c.Get(2, 0), kCyan) << "the top edge after the cut";
    EXPECT_EQ(c.Get(1, 1), kCyan) << "the diagonal of the cut";
    EXPECT_EQ(c.Get(0, 2), kCyan);
    EXPECT_EQ(c.Get(2, 2), kWhite);
    EXPECT_EQ(c.Get(5, 5), kClear);
    EXPECT_EQ(c.Get(3, 5), kCyan);
}

TEST_F(TextureScriptTest, BandsStepTheAlphaOfOneColourInEvenBands)
{
    const Content::Canvas c = Run("size 1 6\nbands 0 0 1 6 white@0 white@200 3\n").canvas;
    const std::vector<int> alphas = {c.Get(0, 0).a, c.Get(0, 1).a, c.Get(0, 2).a,
                                     c.Get(0, 3).a, c.Get(0, 4).a, c.Get(0, 5).a};
    // Three bands over six rows are two rows each. The first and last band have the given alphas,
    // so the step is (200 - 0) / (3 - 1) = 100.
    EXPECT_EQ(alphas, (std::vector<int>{0, 0, 100, 100, 200, 200}));
    EXPECT_EQ(c.Get(0, 3).r, 255);
}

TEST_F(TextureScriptTest, ErrorsNameTheFileAndLine)
{
    struct Case
    {
        std::string source;
        std::string expected;
    };
    const std::string file = (dir / "Picture.tex").string();
    const std::vector<Case> cases = {
        {"rect 0 0 1 1 white\n", file + ":1: \"size\" must come before"},
        {"size 2 2\n\nrect 0 0 1 1 magenta\n", file + ":3: \"magenta\" is not a palette colour"},
        {"size 2 2\nindexed\nrect 0 0 1 1 white\n", file + ":3: an indexed picture takes only"},
        {"size 2 2\nkey o void\nmap 0 0\no\nox\nend\n", file + ":5: character 'x' has no key"},
        {"size 2 2\nmap 0 0\n", file + ":2: \"map\" without \"end\""},
        {"size 2 2\nkey o void\norigin 1 0\nmap 0 0\no\noo\nend\n",
         file + ":6: the map runs outside the picture at (2, 1)"},
        {"size 2 2\nrect 0 0 1\n", file + ":2: expected \"rect <x>"},
        {"size 2 2\nspray 1 1\n", file + ":2: unknown operation \"spray\""},
        {"size 2 2\nbands 0 0 2 2 white void 2\n", file + ":2: bands step the alpha of one colour"},
        {"size 2 2\ninclude Missing.part\n", file + ":2: " + (dir / "Missing.part").string() + ": cannot be read"},
        {"", file + ": no \"size\" line"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ErrorOf(c.source), testing::StartsWith(c.expected)) << c.source;
}

TEST_F(TextureScriptTest, AnErrorInAnIncludedFileNamesThatFile)
{
    TestSupport::WriteText(dir / "Broken.part", "rect 0 0 1 1 nocolour\n");
    EXPECT_THAT(ErrorOf("size 2 2\ninclude Broken.part\n"),
                testing::StartsWith((dir / "Broken.part").string() + ":1: \"nocolour\""));
}

TEST_F(TextureScriptTest, SourcesAreNamedAndPlacedByTheirPathBelowTheArtFolder)
{
    TestSupport::WriteText(dir / "Art/UI/Textures/UIModal/Modal.tex", "size 1 1\n");
    TestSupport::WriteText(dir / "Art/UI/Textures/Ronin/Body.part", "rect 0 0 1 1 i0\n");
    const auto entries = Content::FindTextureSources(dir / "Art", dir / "Assets");
    ASSERT_EQ(entries.size(), 1u) << "parts are not textures";
    // Folders below Art become words joined by colons and the extension is dropped. The same
    // relative path below Assets, ending in .png, is where the picture belongs, and it is worked
    // out without the Assets folder existing.
    EXPECT_EQ(entries[0].assetName, "UI:Textures:UIModal:Modal");
    EXPECT_EQ(entries[0].generated, dir / "Assets/UI/Textures/UIModal/Modal.png");
}
} // namespace
