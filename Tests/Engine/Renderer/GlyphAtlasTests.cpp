/*
 * Checks where GlyphAtlas puts rectangles and how it copies bitmaps into them. Place fills rows
 * from the top left with one texel of spacing, opens a new row under the tallest glyph, and uses
 * gaps under shorter glyphs when the cursor has no room. The tests follow this through the cursor
 * and row height, which change only when a glyph is placed at the cursor. Blit then writes at a
 * position that Place returned, and the texels are read back from the atlas.
 */
#include "Engine/Source/Renderer/GlyphAtlas.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using hv::GlyphAtlas;

// Texels are stored row by row, one byte each. Widening y first makes the index arithmetic run in
// size_t.
uint8_t At(const GlyphAtlas& atlas, uint32_t x, uint32_t y)
{
    return atlas.Pixels()[size_t{y} * GlyphAtlas::kWidth + x];
}

// The cursor starts at 1 and moves by width plus spacing: 1 + 10 + 1 = 12, then 12 + 5 + 1 = 18.
// The row height is that of the taller glyph.
TEST(GlyphAtlasTests, PacksLeftToRightWithSpacingFromTheTopLeftEdge)
{
    GlyphAtlas atlas;
    auto first = atlas.Place(10, 20);
    auto second = atlas.Place(5, 30);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->x, 1u);
    EXPECT_EQ(first->y, 1u);
    EXPECT_EQ(second->x, 12u);
    EXPECT_EQ(second->y, 1u);
    EXPECT_EQ(atlas.CursorX(), 18u);
    EXPECT_EQ(atlas.RowHeight(), 30u);
}

TEST(GlyphAtlasTests, AGlyphThatDoesNotFitTheRowStartsANewRowBelowTheTallest)
{
    GlyphAtlas atlas;
    ASSERT_TRUE(atlas.Place(1000, 40));
    ASSERT_TRUE(atlas.Place(10, 25));  // x = 1002: 1002 + 10 + 1 = 1013 still fits the row
    auto wrapped = atlas.Place(20, 5); // x = 1013: 1013 + 20 + 1 > 1024
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->x, 1u);
    EXPECT_EQ(wrapped->y, 1u + 40u + 1u);
    // The new row starts its own height; keeping the 40 of the row above would waste space below.
    EXPECT_EQ(atlas.RowHeight(), 5u);
}

TEST(GlyphAtlasTests, ExactFitAtTheRightEdgeStaysOnTheRow)
{
    GlyphAtlas atlas;
    // x = 1, width 1022, spacing 1: 1 + 1022 + 1 = 1024, not greater than the width.
    auto placed = atlas.Place(1022, 3);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->x, 1u);
    EXPECT_EQ(placed->y, 1u);
}

TEST(GlyphAtlasTests, RefusesGlyphsPastTheEdgesAndKeepsTheCursor)
{
    struct Case
    {
        const char* what;
        uint32_t fillWidth, fillHeight; // one glyph placed first
        uint32_t width, height;
    };
    // In 32 bits 1 + 0xFFFFFFFF + 1 wraps to 1, which would pass a plain edge check. In the last
    // case the cursor is at x = 1002, so 100 does not fit, and a new row at y = 502 would end at
    // 522, past 512.
    const Case cases[] = {
        {"wider than the atlas", 0, 0, 1023, 1},
        {"huge width does not wrap around", 0, 0, 0xFFFFFFFFu, 1},
        {"taller than the atlas", 0, 0, 1, 512},
        {"new row below the last row", 1000, 500, 100, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GlyphAtlas atlas;
        // A fill width of 0 means the atlas starts empty.
        if (c.fillWidth)
        {
            ASSERT_TRUE(atlas.Place(c.fillWidth, c.fillHeight));
        }
        const uint32_t x = atlas.CursorX(), y = atlas.CursorY(), row = atlas.RowHeight();
        EXPECT_FALSE(atlas.Place(c.width, c.height));
        EXPECT_EQ(atlas.CursorX(), x);
        EXPECT_EQ(atlas.CursorY(), y);
        EXPECT_EQ(atlas.RowHeight(), row);
    }
}

TEST(GlyphAtlasTests, WithNoRoomAtTheCursorAGlyphGoesUnderTheShorterGlyphsOfARow)
{
    struct Step
    {
        uint32_t width, height;
        bool placed;
        uint32_t x, y;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    // In the first case a new row would begin at 102 + 400 + 1 = 503, too low for a height of 50,
    // so the glyph goes under the 10-tall one at y = 1 + 10 + 1 = 12. In the last case the gap
    // starts at 102 and 400 rows would end at 502, while the row's tallest glyph ends at 501.
    const Case cases[] = {
        {"a closed row, top row first",
         {{500, 100, true, 1, 1},
          {500, 10, true, 502, 1},
          {100, 400, true, 1, 102}, // the second row, 400 tall
          {900, 400, true, 102, 102},
          {400, 50, true, 502, 12}, // one texel under the short glyph
          {400, 50, false, 0, 0},   // no gap left that is wide enough
          {20, 10, true, 1003, 102}}},
        {"the current row, left of the cursor",
         {{300, 500, true, 1, 1}, {600, 100, true, 302, 1}, {200, 300, true, 302, 102}, {10, 10, true, 903, 1}}},
        {"never below the row's tallest glyph",
         {{300, 500, true, 1, 1}, {600, 100, true, 302, 1}, {200, 400, false, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Shared by all steps of a case, since each position depends on the glyphs placed before.
        GlyphAtlas atlas;
        for (const Step& step : c.steps)
        {
            SCOPED_TRACE(testing::Message() << step.width << " x " << step.height);
            const uint32_t x = atlas.CursorX(), y = atlas.CursorY(), row = atlas.RowHeight();
            const auto at = atlas.Place(step.width, step.height);
            ASSERT_EQ(at.has_value(), step.placed);
            if (at)
            {
                EXPECT_EQ(at->x, step.x);
                EXPECT_EQ(at->y, step.y);
            }
            // A glyph placed at the cursor shares its y and leaves it just past the glyph's right
            // edge and spacing. The one at y = 12 fails this while the cursor is at y = 102, so it
            // went into a gap.
            if (!at || at->y != atlas.CursorY() || at->x + step.width + 1 != atlas.CursorX())
            {
                // Placed in a gap or refused: the cursor stays.
                EXPECT_EQ(atlas.CursorX(), x);
                EXPECT_EQ(atlas.CursorY(), y);
                EXPECT_EQ(atlas.RowHeight(), row);
            }
        }
    }
}

TEST(GlyphAtlasTests, BlitHonoursThePitchInBothDirections)
{
    // Two rows of three bytes stored with two bytes of padding per row.
    const std::vector<uint8_t> downward = {1, 2, 3, 99, 99, 4, 5, 6, 99, 99};
    const std::vector<uint8_t> upward = {4, 5, 6, 99, 99, 1, 2, 3, 99, 99}; // bottom row first in memory
    for (int pitch : {5, -5})
    {
        SCOPED_TRACE(pitch);
        GlyphAtlas atlas;
        auto at = atlas.Place(3, 2);
        ASSERT_TRUE(at);
        // The pointer is the lowest address in both cases. With a pitch of -5 the top row
        // therefore starts at byte 5, and the atlas must come out the same.
        atlas.Blit(*at, pitch > 0 ? downward.data() : upward.data(), 3, 2, pitch);
        EXPECT_EQ(At(atlas, 1, 1), 1);
        EXPECT_EQ(At(atlas, 3, 1), 3);
        EXPECT_EQ(At(atlas, 4, 1), 0) << "padding must not be copied";
        EXPECT_EQ(At(atlas, 1, 2), 4);
        EXPECT_EQ(At(atlas, 3, 2), 6);
        EXPECT_EQ(At(atlas, 0, 0), 0);
    }
}
} // namespace
