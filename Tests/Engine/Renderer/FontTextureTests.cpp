// Shaping and atlas packing of hv::FontTexture on the CPU, over the game's
// monospace font; nothing here touches a GPU.
#include "Engine/Source/Renderer/FontTexture.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include "Support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Builds a new FreeType library and a freshly loaded font for each test, since gtest makes a new
// fixture object every time. A test may therefore clear the dirty flag or fill the atlas without
// affecting the others.
class FontTextureTests : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp before the face is loaded; gtest then skips the test
        // body but still runs TearDown.
        ASSERT_EQ(FT_Init_FreeType(&m_library), 0);
        m_font.LoadFace(FontPath(), m_library);
    }
    void TearDown() override
    {
        // The face must go before the library, because FT_Done_FreeType destroys the faces that
        // belong to it and a later release would touch freed memory. The m_font member outlives
        // TearDown, so its destructor would come too late for this.
        m_font.Release();
        FT_Done_FreeType(m_library);
    }

    static std::string FontPath()
    {
        return (TestSupport::SourceDir() / "Assets/Fonts/Vector/SourceCodePro.ttf").string();
    }

    // Starts from an empty list, so index 0 is the first line of the text. Tests about appending
    // or reusing lines call the font directly instead.
    std::vector<ShapedLine> Shape(std::string_view text)
    {
        std::vector<ShapedLine> lines;
        m_font.ShapeText(text, lines);
        return lines;
    }

    // Collects the clusters in glyph order. They are byte offsets into the whole text, not into
    // the line, so they show which characters a line took and in which direction they run.
    static std::vector<uint32_t> Clusters(const ShapedLine& line)
    {
        std::vector<uint32_t> clusters;
        for (const ShapedGlyph& glyph : line.glyphs)
            clusters.push_back(glyph.cluster);
        return clusters;
    }

    FT_Library m_library = nullptr;
    hv::FontTexture m_font;
};

TEST_F(FontTextureTests, LoadingPutsThePrintableAsciiGlyphsIntoTheAtlas)
{
    EXPECT_TRUE(m_font.dirty);
    // Letters and digits keep their own glyphs; runs of symbols such as "<=>" may
    // come out as the font's contextual forms instead.
    for (char c = 0x20; c <= 0x7E; ++c)
    {
        // The cast matters: std::isalnum is undefined for a negative char value other than EOF.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            continue;
        EXPECT_TRUE(m_font.glyphs.contains(FT_Get_Char_Index(m_font.face, static_cast<FT_ULong>(c)))) << c;
    }
    // The range 0x20 to 0x7E holds 95 characters. The bound is a little lower because the map is
    // keyed by glyph index, and contextual forms may replace some of the symbols' own glyphs.
    EXPECT_GE(m_font.glyphs.size(), 90u);
    EXPECT_EQ(m_font.width, 1024);
    EXPECT_EQ(m_font.height, 512);
    EXPECT_EQ(m_font.channels, 1);
    // Counts texels that are not zero. The rectangles alone would not show that bitmaps were
    // really copied into the atlas.
    size_t inked = 0;
    for (size_t i = 0; i < hv::GlyphAtlas::ByteSize(); ++i)
        inked += m_font.atlas.Pixels()[i] != 0;
    EXPECT_GT(inked, 1000u);
    // Spacing keeps the top-left texel clear, so a zero rectangle samples nothing.
    EXPECT_EQ(m_font.atlas.Pixels()[0], 0);
}

TEST_F(FontTextureTests, LineFeedsSplitLinesAndYieldNoGlyph)
{
    const std::vector<ShapedLine> lines = Shape("A\nB");
    // A fatal check, because the lines below index both entries.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Clusters(lines[0]), (std::vector<uint32_t>{0}));
    // The line feed occupies byte 1 and gets no glyph, yet it still counts in the offsets, so B is
    // cluster 2.
    EXPECT_EQ(Clusters(lines[1]), (std::vector<uint32_t>{2}));
    for (const ShapedLine& line : lines)
    {
        EXPECT_GT(line.width, 0.0f);
        EXPECT_GT(line.height, 0.0f);
        EXPECT_GT(line.halfLineHeight, 0.0f);
        // With a single glyph on the line, the width is exactly that glyph's advance.
        EXPECT_EQ(line.width, line.glyphs[0].advance.x);
    }
}

// ShapeText leaves existing entries alone, even empty ones, and adds its own behind them. Clusters
// restart at 0 for each text whatever the list held before: X and Y land at list positions 2 and 3
// but have clusters 0 and 2.
TEST_F(FontTextureTests, NewLinesAreAppendedAfterTheListsLines)
{
    std::vector<ShapedLine> lines(2);
    lines[0].width = 7.0f;
    m_font.ShapeText("X\nY", lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].width, 7.0f);
    EXPECT_TRUE(lines[1].glyphs.empty());
    EXPECT_EQ(Clusters(lines[2]), (std::vector<uint32_t>{0}));
    EXPECT_EQ(Clusters(lines[3]), (std::vector<uint32_t>{2}));
}

// ShapeTextInPlace overwrites lines that are already there and returns how many the new text used.
// The list does not shrink, so a caller must go by the returned count and not by the list's size.
TEST_F(FontTextureTests, ShapingInPlaceRefillsTheKeptLinesLikeAFreshShaping)
{
    std::vector<ShapedLine> kept;
    ASSERT_EQ(m_font.ShapeTextInPlace("Longer first\nsecond line\nthird", kept, 0), 3u);
    // Taken before the second shaping. "Ab" needs less room than the twelve characters of the
    // first line, so an unchanged pointer and capacity mean that nothing was reallocated.
    const ShapedGlyph* storage = kept[0].glyphs.data();
    const size_t capacity = kept[0].glyphs.capacity();

    EXPECT_EQ(m_font.ShapeTextInPlace("Ab", kept, 0), 1u);
    ASSERT_EQ(kept.size(), 3u) << "the lines past the text's stay";
    EXPECT_EQ(kept[0].glyphs.data(), storage) << "the glyph storage is kept";
    EXPECT_EQ(kept[0].glyphs.capacity(), capacity);
    // The third line still holds "third" from the earlier text: "Longer first" and its line feed
    // take 13 bytes, "second line" and its line feed take 12, so its clusters start at 25.
    EXPECT_EQ(Clusters(kept[2]), (std::vector<uint32_t>{25, 26, 27, 28, 29}));

    const std::vector<ShapedLine> fresh = Shape("Ab");
    EXPECT_EQ(Clusters(kept[0]), Clusters(fresh[0]));
    EXPECT_EQ(kept[0].width, fresh[0].width);
    EXPECT_EQ(kept[0].height, fresh[0].height);
    EXPECT_EQ(kept[0].halfLineHeight, fresh[0].halfLineHeight);
    for (size_t i = 0; i < fresh[0].glyphs.size(); ++i)
    {
        EXPECT_EQ(kept[0].glyphs[i].advance, fresh[0].glyphs[i].advance);
        EXPECT_EQ(kept[0].glyphs[i].offset, fresh[0].glyphs[i].offset);
        EXPECT_EQ(kept[0].glyphs[i].uv, fresh[0].glyphs[i].uv);
    }

    // A line left empty by the new text is reset, not left with the old glyphs.
    EXPECT_EQ(m_font.ShapeTextInPlace("\nx", kept, 0), 2u);
    EXPECT_TRUE(kept[0].glyphs.empty());
    EXPECT_EQ(kept[0].width, 0.0f);
    EXPECT_EQ(kept[0].halfLineHeight, 0.0f);
    // The line feed is byte 0, so x is cluster 1 on the second line.
    EXPECT_EQ(Clusters(kept[1]), (std::vector<uint32_t>{1}));
}

// Even a text without characters yields a line, so reading the first entry after shaping is valid.
// All its metrics are zero, as no glyph contributes any.
TEST_F(FontTextureTests, AnEmptyTextIsOneEmptyLine)
{
    const std::vector<ShapedLine> lines = Shape("");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].glyphs.empty());
    EXPECT_EQ(lines[0].width, 0.0f);
    EXPECT_EQ(lines[0].height, 0.0f);
    EXPECT_EQ(lines[0].halfLineHeight, 0.0f);
}

TEST_F(FontTextureTests, ASpaceIsInvisibleButItsAdvanceCounts)
{
    const std::vector<ShapedLine> lines = Shape("A B");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].glyphs.size(), 3u);
    const ShapedGlyph& space = lines[0].glyphs[1];
    EXPECT_FALSE(space.visible);
    EXPECT_TRUE(lines[0].glyphs[0].visible);
    EXPECT_GT(space.advance.x, 0.0f);
    // Exact comparison works because advances are whole pixels, and sums of small whole numbers
    // have no rounding error in a float.
    EXPECT_EQ(lines[0].width, lines[0].glyphs[0].advance.x + space.advance.x + lines[0].glyphs[2].advance.x);
}

// The uv vector holds x, y, width and height as fractions of the atlas, so multiplying z by 1024
// and w by 512 gives texels again. A bitmap 10 texels wide has z = 10 / 1024.
TEST_F(FontTextureTests, MetricsAreWholePixelsAndUvsComeFromTheAtlas)
{
    const std::vector<ShapedLine> lines = Shape("gW");
    ASSERT_EQ(lines[0].glyphs.size(), 2u);
    for (const ShapedGlyph& glyph : lines[0].glyphs)
    {
        // A value equal to its own rounding has no fractional part. The offset is included because
        // it positions the quad as much as the advance does.
        for (float value :
             {glyph.advance.x, glyph.advance.y, glyph.size.x, glyph.size.y, glyph.offset.x, glyph.offset.y})
            EXPECT_EQ(value, std::round(value));
        EXPECT_GT(glyph.size.y, 0.0f) << "ink height is positive";
        EXPECT_GT(glyph.uv.z, 0.0f);
        // The atlas rectangle is the rendered bitmap, which may exceed the ink box by its anti-aliased edge.
        EXPECT_NEAR(glyph.uv.z * 1024.0f, glyph.size.x, 2.0f);
        EXPECT_NEAR(glyph.uv.w * 512.0f, glyph.size.y, 2.0f);
    }
    // A descender reaches below the baseline: its top bearing is smaller than its height.
    EXPECT_LT(lines[0].glyphs[0].offset.y, lines[0].glyphs[0].size.y);
}

// Reads the direction from the glyph order: glyphs are stored from left to right, so in
// right-to-left text the first glyph has the highest cluster. Two Arabic letters of two bytes each
// come out as clusters 2 and 0.
TEST_F(FontTextureTests, DirectionFollowsTheFirstStrongCharacter)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool rightToLeft;
    };
    // The accented case splits its literal because a hex escape takes every hex digit that
    // follows; joined together, A and B would become part of the escape. Digits and spaces are not
    // strong, so the letter after them decides.
    const Case cases[] = {
        {"Latin", "AB", false},
        {"a line feed first", "\nAB", false},
        {"an accented Latin letter first",
         "\xC3\xA9"
         "AB",
         false},
        {"digits and spaces before Latin", "1 AB", false},
        {"Arabic", "\xD8\xA7\xD8\xA8", true},
        {"Hebrew after a digit", "1\xD7\x90\xD7\x91", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<ShapedLine> lines = Shape(c.text);
        // The case that begins with a line feed has an empty first line, so the letters are on the
        // last one.
        const ShapedLine& line = lines.back();
        // Direction can only be read from two or more glyphs; with one, front and back are the
        // same.
        ASSERT_GE(line.glyphs.size(), 2u);
        const bool descending = line.glyphs.front().cluster > line.glyphs.back().cluster;
        EXPECT_EQ(descending, c.rightToLeft);
    }
}

// RenderGlyph must succeed for a glyph it already holds without taking atlas space or setting the
// dirty flag again. Otherwise repeated text would use up the atlas and cause needless uploads.
TEST_F(FontTextureTests, RenderingAGlyphTwiceChangesNothing)
{
    const uint32_t glyph = FT_Get_Char_Index(m_font.face, 0x00E9); // not among the printable ASCII glyphs
    ASSERT_NE(glyph, 0u);
    ASSERT_FALSE(m_font.glyphs.contains(glyph));
    // Loading has left the flag set, so it is cleared to show that this call sets it.
    m_font.dirty = false;
    ASSERT_TRUE(m_font.RenderGlyph(glyph));
    EXPECT_TRUE(m_font.dirty);
    const uint32_t x = m_font.atlas.CursorX(), y = m_font.atlas.CursorY();
    const glm::vec4 rect = m_font.glyphs.at(glyph);
    m_font.dirty = false;
    EXPECT_TRUE(m_font.RenderGlyph(glyph));
    EXPECT_FALSE(m_font.dirty);
    EXPECT_EQ(m_font.atlas.CursorX(), x);
    EXPECT_EQ(m_font.atlas.CursorY(), y);
    EXPECT_EQ(m_font.glyphs.at(glyph), rect);
}

TEST_F(FontTextureTests, AFullAtlasRefusesGlyphsAndKeepsTheOnesItHas)
{
    const size_t before = m_font.glyphs.size();
    uint32_t refused = 0;
    // Starts at 1 because 0 stands for "nothing refused yet", and stops at the first refusal.
    for (uint32_t glyph = 1; glyph < static_cast<uint32_t>(m_font.face->num_glyphs) && refused == 0; ++glyph)
        if (!m_font.RenderGlyph(glyph))
            refused = glyph;
    ASSERT_NE(refused, 0u) << "the font should hold more glyphs than fit the atlas";
    EXPECT_GT(m_font.glyphs.size(), before);
    EXPECT_FALSE(m_font.glyphs.contains(refused));
    // A refusal leaves no entry behind, so asking again must fail again and not pass for a glyph
    // already rendered.
    EXPECT_FALSE(m_font.RenderGlyph(refused));
    for (const auto& [index, rect] : m_font.glyphs)
    {
        EXPECT_LE(rect.x + rect.z, 1.0f);
        EXPECT_LE(rect.y + rect.w, 1.0f);
    }
    // Shaping text whose glyphs no longer fit still gives every glyph a record.
    const std::vector<ShapedLine> lines = Shape("\xE2\x82\xAC\xE2\x84\xA2");
    EXPECT_EQ(lines[0].glyphs.size(), 2u);
}

// Uses try and catch because the message must name the path that failed, not just have the right
// type. The face stays null after the failure.
TEST(FontTextureLoadTests, AMissingFontFileIsAClearError)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    hv::FontTexture font;
    TestSupport::TempDir dir;
    const std::string path = (dir / "Missing.ttf").string();
    try
    {
        font.LoadFace(path, library);
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    EXPECT_EQ(font.face, nullptr);
    FT_Done_FreeType(library);
}
} // namespace

namespace
{
// Every glyph rectangle lies inside the atlas, apart from every other one by
// the spacing, and every inked texel lies in one of them.
void ExpectGlyphsApartAndAllInkInside(const hv::FontTexture& font)
{
    // Counts for each texel how many glyph rectangles claim it.
    std::vector<uint8_t> owner(hv::GlyphAtlas::ByteSize(), 0);
    size_t clashes = 0;
    for (const auto& [index, rect] : font.glyphs)
    {
        // Rounding undoes the small error of turning texels into fractions and back; plain
        // truncation could land one texel too low.
        const auto x = static_cast<uint32_t>(std::lround(rect.x * 1024.0f));
        const auto y = static_cast<uint32_t>(std::lround(rect.y * 512.0f));
        const auto w = static_cast<uint32_t>(std::lround(rect.z * 1024.0f));
        const auto h = static_cast<uint32_t>(std::lround(rect.w * 512.0f));
        // Glyphs without ink, such as a space, cover no texels and cannot clash.
        if (w == 0 || h == 0)
            continue;
        // A fatal check protects the indexing below. The spacing column must also fit on the
        // right, whereas at the bottom the loop clips the spacing row to the atlas height.
        ASSERT_LE(x + w + 1, 1024u) << index;
        ASSERT_LE(y + h, 512u) << index;
        // With one texel of spacing to the right and below, no two may meet.
        for (uint32_t row = y; row < std::min(y + h + 1, 512u); ++row)
            for (uint32_t column = x; column < x + w + 1; ++column)
                clashes += owner[size_t{row} * 1024 + column]++ != 0;
    }
    EXPECT_EQ(clashes, 0u);
    size_t stray = 0;
    for (size_t i = 0; i < hv::GlyphAtlas::ByteSize(); ++i)
        stray += font.atlas.Pixels()[i] != 0 && owner[i] == 0;
    EXPECT_EQ(stray, 0u);
}

// Runs its tests once per font file, the parameter being the file name.
class GameFontTest : public testing::TestWithParam<const char*>
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(FT_Init_FreeType(&m_library), 0);
        // Capture begins before loading so that loading's messages are included. Each test must
        // fetch the output, because gtest allows only one stderr capture at a time and the next
        // SetUp starts another.
        testing::internal::CaptureStderr();
        m_font.LoadFace((TestSupport::SourceDir() / "Assets/Fonts/Vector" / GetParam()).string(), m_library);
    }
    void TearDown() override
    {
        m_font.Release();
        FT_Done_FreeType(m_library);
    }
    FT_Library m_library = nullptr;
    hv::FontTexture m_font;
};

TEST_P(GameFontTest, EveryGlyphAMenuShowsFitsTheAtlas)
{
    // A title, a modal, its buttons, a slider, a portrait and the version line.
    const std::vector<std::string> menu = {"KORVANE 4100 ASCENT",
                                           "SAVE LEVEL?",
                                           "Unsaved changes will be lost.",
                                           "SAVE",
                                           "DISCARD",
                                           "CANCEL",
                                           "Volume: 70%",
                                           "P1 WINNER x3",
                                           "build 0123abcd (develop)*",
                                           "[A] Accept  {B} Back  |Start|",
                                           "Press any button!",
                                           "Settings & Controls",
                                           "#1 <best> ~ \"quoted\" 'single' `tick` @ ^ $ = + - _ / ;"};
    std::vector<ShapedLine> lines;
    for (const std::string& text : menu)
        m_font.ShapeText(text, lines);
    const std::string messages = testing::internal::GetCapturedStderr();
    // Relies on the wording of the font's log message; if that text changes, this search must
    // change with it.
    EXPECT_EQ(messages.find("left out"), std::string::npos) << messages;
    for (char c = 0x21; c <= 0x7E; ++c)
        EXPECT_TRUE(m_font.glyphs.contains(FT_Get_Char_Index(m_font.face, static_cast<FT_ULong>(c)))) << c;
    // An invisible glyph may have an empty rectangle, but a visible one needs a width in the atlas
    // to be drawn.
    for (const ShapedLine& line : lines)
        for (const ShapedGlyph& glyph : line.glyphs)
            EXPECT_TRUE(!glyph.visible || glyph.uv.z > 0.0f) << "cluster " << glyph.cluster;
    ExpectGlyphsApartAndAllInkInside(m_font);
}

TEST_P(GameFontTest, EveryGlyphOfTheFontIsMoreThanFitsAndTheRestAreRefused)
{
    // Also ends the capture begun in SetUp, without which the next one could not start.
    testing::internal::GetCapturedStderr(); // loading's messages, looked at above
    testing::internal::CaptureStderr();
    size_t refused = 0;
    // Goes on after a refusal, since a smaller glyph may still find room.
    for (uint32_t glyph = 0; glyph < static_cast<uint32_t>(m_font.face->num_glyphs); ++glyph)
        refused += m_font.RenderGlyph(glyph) ? 0 : 1;
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_GT(refused, 0u);
    EXPECT_NE(messages.find("the atlas is full"), std::string::npos);
    // Every index is either stored or refused, so the two counts add up to the whole font.
    EXPECT_EQ(m_font.glyphs.size() + refused, static_cast<size_t>(m_font.face->num_glyphs));
    ExpectGlyphsApartAndAllInkInside(m_font);
}

INSTANTIATE_TEST_SUITE_P(BothFonts, GameFontTest, testing::Values("SourceCodePro.ttf", "OperationalAmplifier.otf"));

TEST(FontTextureLoadTests, BothGameFontsLoadWithTheirLettersAndDigits)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const char* name : {"SourceCodePro.ttf", "OperationalAmplifier.otf"})
    {
        SCOPED_TRACE(name);
        // Declared inside the loop, so each font starts empty and is destroyed before the library
        // closes.
        hv::FontTexture font;
        font.LoadFace((TestSupport::SourceDir() / "Assets/Fonts/Vector" / name).string(), library);
        for (const char c : std::string("AZaz09"))
        {
            const uint32_t glyph = FT_Get_Char_Index(font.face, static_cast<FT_ULong>(c));
            // FreeType returns 0 for a character the font lacks. Glyph 0 could itself be in the
            // map, so the lookup below would not reveal that.
            EXPECT_NE(glyph, 0u) << c;
            EXPECT_TRUE(font.glyphs.contains(glyph)) << c;
        }
        std::vector<ShapedLine> lines;
        font.ShapeText("Ready", lines);
        EXPECT_GT(lines[0].width, 0.0f);
        EXPECT_TRUE(std::filesystem::exists(TestSupport::SourceDir() / "Assets/Fonts/Vector" /
                                            std::filesystem::path(name).replace_extension(".LICENSE")))
            << "the licence lies beside the font";
    }
    FT_Done_FreeType(library);
}
} // namespace
