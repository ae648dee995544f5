// Where the text pass puts glyphs: alignment, stretching, rotation, colours
// per character, lines without a size and the scale of the text's parents.
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/TextLayout.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A glyph 8 by 10 with its top 10 above the pen and an advance of 10.
ShapedGlyph Glyph(uint32_t cluster, bool visible = true)
{
    ShapedGlyph glyph;
    glyph.cluster = cluster;
    glyph.visible = visible;
    glyph.advance = {10.0f, 0.0f};
    // An invisible glyph keeps its advance, so it still widens its line, but has no height to
    // scale by.
    glyph.size = visible ? glm::vec2(8.0f, 10.0f) : glm::vec2(0.0f);
    glyph.offset = visible ? glm::vec2(1.0f, 10.0f) : glm::vec2(0.0f);
    // The first two numbers are the origin in the atlas and the last two the size. All four are
    // exact in binary, so the tests can compare them with EXPECT_EQ.
    glyph.uv = {0.25f, 0.5f, 0.125f, 0.0625f};
    return glyph;
}

// Measures the line from its glyphs: the width is the sum of the advances and the height that of
// the tallest glyph. Two visible glyphs give 20 by 10, and no glyphs give 0 by 0 with no half line
// either.
ShapedLine Line(std::vector<ShapedGlyph> glyphs)
{
    ShapedLine line;
    line.glyphs = std::move(glyphs);
    for (const ShapedGlyph& glyph : line.glyphs)
    {
        line.width += glyph.advance.x;
        line.height = std::max(line.height, glyph.size.y);
    }
    // In unscaled units, like the glyph sizes: at k = 2 it becomes a step of 12.
    line.halfLineHeight = line.glyphs.empty() ? 0.0f : 6.0f;
    return line;
}

// A text box without a font: layout needs only its settings and colours.
CTextBox Box(const std::string& text, int alignment)
{
    return CTextBox("NoFontNeeded", text, alignment);
}

// The camera and the parent scale keep their defaults; tests that need others set them on the
// result.
TextPlacement At(glm::vec2 position, glm::vec2 scale, float rotation = 0.0f)
{
    TextPlacement placement;
    placement.worldPosition = position;
    placement.worldScale = scale;
    placement.worldRotation = rotation;
    // Not zero, so that the small depth added to a glyph shows up against it, as 0.5001 in the
    // alignment test.
    placement.layer = 0.5f;
    return placement;
}

// The translation column of the matrix. It is the middle of the quad, not a corner, which is why
// the expected values add half a glyph's width.
glm::vec2 Centre(const GlyphPushConstants& glyph)
{
    return {glyph.transform[3].x, glyph.transform[3].y};
}

// Alignment 0 starts the line at the box's left edge, 1 centres it on the entity and 2 starts it
// at the entity. The first glyph then lies its offset of 1 * 2 and half its width, 8 * 2 / 2,
// further right, which gives 60, 90 and 110.
TEST(TextLayoutTest, AlignmentPlacesTheLineAgainstTheEntity)
{
    struct Case
    {
        int alignment;
        float firstCentreX;
    };
    // fontSize 20 over a line 10 tall: k = 2, the line is 40 wide, the box 100.
    for (const Case& c :
         {Case{0, 100.0f - 50.0f + 2.0f + 8.0f}, Case{1, 100.0f - 20.0f + 2.0f + 8.0f}, Case{2, 100.0f + 2.0f + 8.0f}})
    {
        const CTextBox box = Box("ab", c.alignment);
        std::vector<GlyphPushConstants> glyphs;
        // The box is wider than tall, so the font size sets the scale and the box's width matters
        // just for where alignment 0 begins.
        LayoutText(box, {Line({Glyph(0), Glyph(1)})}, At({100.0f, 50.0f}, {100.0f, 10.0f}), 7, glyphs);
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_FLOAT_EQ(Centre(glyphs[0]).x, c.firstCentreX) << "alignment " << c.alignment;
        // One advance of 10 at k = 2.
        EXPECT_FLOAT_EQ(Centre(glyphs[1]).x - Centre(glyphs[0]).x, 20.0f);
        // A line of capitals is centred on the entity's y.
        EXPECT_FLOAT_EQ(Centre(glyphs[0]).y, 50.0f);
        // The glyph lies 0.0001 above the layer of its text.
        EXPECT_FLOAT_EQ(glyphs[0].transform[3].z, 0.5001f);
        EXPECT_FLOAT_EQ(glyphs[0].transform[0].x, 16.0f);
        EXPECT_FLOAT_EQ(glyphs[0].transform[1].y, 20.0f);
        EXPECT_EQ(glyphs[0].atlasIndex, 7);
        EXPECT_EQ(glyphs[0].atlasOrigin, glm::vec2(0.25f, 0.5f));
        EXPECT_EQ(glyphs[0].atlasSize, glm::vec2(0.125f, 0.0625f));
    }
}

// Here the font size plays no part: each line gets its own k from the box's width over its own
// advance, so the shorter line ends up with the larger glyphs.
TEST(TextLayoutTest, ABoxTallerThanWideStretchesEveryLineToItsWidth)
{
    const CTextBox box = Box("ab\nabcd", 0);
    std::vector<GlyphPushConstants> glyphs;
    // The clusters skip 2, the byte of the line break.
    LayoutText(box, {Line({Glyph(0), Glyph(1)}), Line({Glyph(3), Glyph(4), Glyph(5), Glyph(6)})},
               At({0.0f, 0.0f}, {100.0f, 200.0f}), 0, glyphs);
    ASSERT_EQ(glyphs.size(), 6u);
    // 20 units of advance stretched to 100 (k = 5), then 40 to 100 (k = 2.5).
    EXPECT_FLOAT_EQ(glyphs[0].transform[0].x, 40.0f);
    // One advance of 10 at k = 5.
    EXPECT_FLOAT_EQ(Centre(glyphs[1]).x - Centre(glyphs[0]).x, 50.0f);
    EXPECT_FLOAT_EQ(glyphs[2].transform[0].x, 20.0f);
    // From the first to the last glyph of the second line are three advances of 25.
    EXPECT_FLOAT_EQ(Centre(glyphs[5]).x - Centre(glyphs[2]).x, 75.0f);
    // Both lines start at the box's left edge.
    EXPECT_FLOAT_EQ(Centre(glyphs[0]).x - 20.0f - 5.0f, -50.0f);
    // Going back from the centre by half the width and the scaled offset gives the pen's start: 20
    // and 5 for the first line, 10 and 2.5 for this one.
    EXPECT_FLOAT_EQ(Centre(glyphs[2]).x - 10.0f - 2.5f, -50.0f);
}

TEST(TextLayoutTest, RotationTurnsEachGlyphAboutItsCentreAndKeepsTheBaseline)
{
    const CTextBox box = Box("ab", 2);
    std::vector<GlyphPushConstants> upright;
    std::vector<GlyphPushConstants> turned;
    // Both layouts share the same lines and differ just in rotation, so any difference between
    // their glyphs comes from it.
    const std::vector<ShapedLine> lines = {Line({Glyph(0), Glyph(1)})};
    LayoutText(box, lines, At({10.0f, 20.0f}, {100.0f, 10.0f}), 0, upright);
    LayoutText(box, lines, At({10.0f, 20.0f}, {100.0f, 10.0f}, glm::half_pi<float>()), 0, turned);
    ASSERT_EQ(turned.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(Centre(turned[i]).x, Centre(upright[i]).x);
        EXPECT_FLOAT_EQ(Centre(turned[i]).y, Centre(upright[i]).y);
        // The quad's x axis now points up: width 16 along y.
        EXPECT_NEAR(turned[i].transform[0].x, 0.0f, 1e-5f);
        EXPECT_NEAR(turned[i].transform[0].y, 16.0f, 1e-5f);
    }
    // The line itself does not turn: both centres stay at one height, though each quad stands on
    // its side.
    EXPECT_FLOAT_EQ(Centre(turned[0]).y, Centre(turned[1]).y);
}

TEST(TextLayoutTest, ACameraScalesTheQuadsButNotThePenOffsets)
{
    const CTextBox box = Box("ab", 2);
    TextPlacement placement = At({0.0f, 0.0f}, {100.0f, 10.0f});
    placement.camera = glm::mat4(1.0f);
    // Doubles both axes without moving anything, since the translation column stays zero.
    placement.camera[0].x = 2.0f;
    placement.camera[1].y = 2.0f;
    std::vector<GlyphPushConstants> glyphs;
    LayoutText(box, {Line({Glyph(0), Glyph(1)})}, placement, 0, glyphs);
    // 8 wide, times k = 2, times the camera's 2. The distance between the centres below has just k
    // in it: 10 * 2 = 20.
    EXPECT_FLOAT_EQ(glyphs[0].transform[0].x, 32.0f);
    EXPECT_FLOAT_EQ(Centre(glyphs[1]).x - Centre(glyphs[0]).x, 20.0f);
}

// Colours are stored per byte and a glyph looks its own up by its cluster. The literal is split
// before the b because that letter is a hex digit and would be read as part of the escape.
TEST(TextLayoutTest, AGlyphTakesTheColourAtTheFirstByteOfItsCharacter)
{
    // "aéb": 'a' at byte 0, 'é' at bytes 1 and 2, 'b' at byte 3.
    CTextBox box = Box("a\xC3\xA9"
                       "b",
                       2);
    const glm::vec4 red(1.0f, 0.0f, 0.0f, 1.0f);
    const glm::vec4 blue(0.0f, 0.0f, 1.0f, 1.0f);
    box.SetCharColour(1, red);
    box.SetCharColour(2, blue); // the second byte of 'é' colours nothing
    box.SetCharColour(4, blue); // past the text: ignored
    box.SetCharColour(-1, blue);
    // One colour per byte of the text, so the two indices out of range have not grown the list.
    ASSERT_EQ(box.colours.size(), 4u);
    std::vector<GlyphPushConstants> glyphs;
    LayoutText(box, {Line({Glyph(0), Glyph(1), Glyph(3)})}, At({0.0f, 0.0f}, {100.0f, 10.0f}), 0, glyphs);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].colour, glm::vec4(1.0f));
    EXPECT_EQ(glyphs[1].colour, red);
    // The blue set on byte 2 does not spill over to the glyph of byte 3.
    EXPECT_EQ(glyphs[2].colour, glm::vec4(1.0f));

    // Setting a text clears the colours even when it is the same text, so the glyph that was red
    // is white again.
    box.SetText(box.text);
    glyphs.clear();
    LayoutText(box, {Line({Glyph(0), Glyph(1), Glyph(3)})}, At({0.0f, 0.0f}, {100.0f, 10.0f}), 0, glyphs);
    EXPECT_EQ(glyphs[1].colour, glm::vec4(1.0f));
}

// Both kinds of line lack something a scale could be divided by: the empty one has no width or
// height, the blank one a width of 20 but no height. Each is tried in a box that scales by font
// size and in one that stretches to its width.
TEST(TextLayoutTest, ALineWithoutSizeMovesHalfALineAndKeepsTheLinesBelow)
{
    const CTextBox box = Box("A\n\nB", 2);
    const ShapedLine a = Line({Glyph(0)});
    const ShapedLine b = Line({Glyph(3)});
    ShapedLine blanks = Line({Glyph(0, false), Glyph(1, false)}); // width 20, height 0
    blanks.halfLineHeight = 6.0f;
    for (const ShapedLine& middle : {Line({}), blanks})
    {
        for (glm::vec2 scale : {glm::vec2(100.0f, 10.0f), glm::vec2(100.0f, 200.0f)})
        {
            std::vector<GlyphPushConstants> glyphs;
            LayoutText(box, {a, middle, b}, At({0.0f, 50.0f}, scale), 0, glyphs);
            // The middle line yields no glyphs, so index 1 is the B.
            ASSERT_EQ(glyphs.size(), 2u);
            for (const GlyphPushConstants& glyph : glyphs)
                for (int column = 0; column < 4; ++column)
                    for (int row = 0; row < 4; ++row)
                        ASSERT_TRUE(std::isfinite(glyph.transform[column][row]));
            // The expected numbers hold for k = 2, the wide box. In the tall one each letter is
            // stretched to 100 and they would differ, so just the finite check applies there.
            if (scale.y < scale.x)
            {
                // A: pen -10, then its half line 12; the empty line 10; B's half height 10.
                EXPECT_FLOAT_EQ(Centre(glyphs[1]).y, 50.0f - 42.0f + 20.0f - 10.0f);
                // With alignment 2 both lines start at the entity, and the line between them must
                // not shift the x of the next.
                EXPECT_FLOAT_EQ(Centre(glyphs[1]).x, Centre(glyphs[0]).x);
            }
        }
    }
}

// A pop-up scales its root while it pops in; its texts hang below it. Every
// glyph of a text that follows its parents' scale must scale with them about
// the text's own position, offset, line spacing and empty lines included; a
// text that does not, and any text under an unscaled parent, draws exactly as
// a text without a parent.
TEST(TextLayoutTest, AScaledParentScalesEveryGlyphOfAFollowingTextAboutTheTextAndNoOtherText)
{
    CTextBox box = Box("AB\n\nCD", 1);
    box.offset = {4.0f, -2.0f};
    box.lineSpacing = 3.0f;
    box.followsParentScale = true;
    const std::vector<ShapedLine> lines = {Line({Glyph(0), Glyph(1)}), Line({}), Line({Glyph(4), Glyph(5)})};

    X::Space space;
    const X::Entity root = space.CreateEntity();
    // The root is made without a parent and the text with the root as its last argument, which is
    // what lets the root's scale reach the text.
    space.AddComponent<CHierarchy>(root, space, root);
    space.AddComponent<CTransform>(root, glm::vec2(320.0f, 180.0f));
    const X::Entity text = space.CreateEntity();
    space.AddComponent<CHierarchy>(text, space, text, root);
    space.AddComponent<CTransform>(text, glm::vec2(0.0f, 70.0f));
    // Scales the root, places the text through its real transform and lays it out. The box is
    // captured by reference, so a change to followsParentScale counts from the next call on.
    const auto layout = [&](glm::vec2 rootScale, std::vector<GlyphPushConstants>& glyphs, glm::vec2& origin)
    {
        space.GetComponent<CTransform>(root).SetScale(rootScale);
        const TransformHandle handle = TransformHandle::Make(space, text);
        const TextPlacement placement = PlaceText(handle, glm::mat4(1.0f));
        EXPECT_NEAR(placement.parentScale.x, rootScale.x, 1e-6f);
        EXPECT_NEAR(placement.parentScale.y, rootScale.y, 1e-6f);
        // The text's world position is read back at each scale rather than assumed, because the
        // parent's scale may move it.
        origin = handle.GetWorldPosition();
        glyphs.clear();
        LayoutText(box, lines, placement, 0, glyphs);
    };

    std::vector<GlyphPushConstants> full;
    glm::vec2 fullOrigin;
    layout({1.0f, 1.0f}, full, fullOrigin);
    std::vector<GlyphPushConstants> parentless;
    // The text hangs 70 above the root at 180, hence 250. Its layer is set to 0 because At uses
    // 0.5.
    TextPlacement alone = At({320.0f, 250.0f}, {1.0f, 1.0f});
    alone.layer = 0.0f;
    LayoutText(box, lines, alone, 0, parentless);
    ASSERT_EQ(full.size(), 4u);
    ASSERT_EQ(parentless.size(), full.size());
    // Compared exactly, not within a tolerance: a parent scale of 1 must not change a single
    // matrix element.
    for (size_t i = 0; i < full.size(); ++i)
        EXPECT_EQ(full[i].transform, parentless[i].transform) << "glyph " << i;

    // The middle scale differs between x and y, so that mixing up the axes or using one for both
    // would show.
    for (glm::vec2 scale : {glm::vec2(0.5f), glm::vec2(0.75f, 0.6f), glm::vec2(2.0f)})
    {
        SCOPED_TRACE(testing::Message() << "parent scale " << scale.x << ", " << scale.y);
        std::vector<GlyphPushConstants> scaled;
        glm::vec2 origin;
        layout(scale, scaled, origin);
        ASSERT_EQ(scaled.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "glyph " << i);
            EXPECT_NEAR(scaled[i].transform[0].x, full[i].transform[0].x * scale.x, 1e-4f);
            EXPECT_NEAR(scaled[i].transform[1].y, full[i].transform[1].y * scale.y, 1e-4f);
            // Where the glyph should be relative to the text: a centre 10 to the right at full
            // size belongs 7.5 to the right at an x scale of 0.75.
            const glm::vec2 from = (Centre(full[i]) - fullOrigin) * scale;
            EXPECT_NEAR(Centre(scaled[i]).x - origin.x, from.x, 1e-3f);
            EXPECT_NEAR(Centre(scaled[i]).y - origin.y, from.y, 1e-3f);
        }

        // The same scale with following switched off: sizes and distances from the text stay those
        // of the unscaled layout, while the text's origin may still move. The flag is set back for
        // the next scale.
        box.followsParentScale = false;
        layout(scale, scaled, origin);
        box.followsParentScale = true;
        ASSERT_EQ(scaled.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i)
        {
            // Size is compared exactly because the parent's scale must not enter it; the distances
            // below get a tolerance since subtracting different origins rounds differently.
            EXPECT_EQ(scaled[i].transform[0], full[i].transform[0]) << "glyph " << i << " keeps its size";
            EXPECT_EQ(scaled[i].transform[1], full[i].transform[1]) << "glyph " << i;
            EXPECT_NEAR(Centre(scaled[i]).x - origin.x, Centre(full[i]).x - fullOrigin.x, 1e-3f) << "glyph " << i;
            EXPECT_NEAR(Centre(scaled[i]).y - origin.y, Centre(full[i]).y - fullOrigin.y, 1e-3f) << "glyph " << i;
        }
    }
}

// Covers a text without lines and one with a single line that has no glyphs. Both calls share the
// vector, so one check at the end covers them.
TEST(TextLayoutTest, NoLinesOrOnlyInvisibleGlyphsDrawNothing)
{
    const CTextBox box = Box("", 1);
    std::vector<GlyphPushConstants> glyphs;
    LayoutText(box, std::vector<ShapedLine>{}, At({0.0f, 0.0f}, {1.0f, 1.0f}), 0, glyphs);
    LayoutText(box, {Line({})}, At({0.0f, 0.0f}, {1.0f, 1.0f}), 0, glyphs);
    EXPECT_TRUE(glyphs.empty());
}
} // namespace
