/*
 * Packs rectangles into a fixed one-byte-per-texel buffer. Place tries the current row, then a new
 * row below it, and only then has PlaceInGap search the existing rows. Both ways record the
 * columns they use through Take, and later gap searches read that record. Blit only copies pixels
 * to a position obtained earlier and leaves the packing state alone.
 */
#include "Engine/Source/Renderer/GlyphAtlas.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace hv
{
GlyphAtlas::GlyphAtlas() : m_pixels(ByteSize(), 0) {}

std::optional<GlyphAtlas::Placement> GlyphAtlas::Place(uint32_t width, uint32_t height)
{
    // Works on copies, so a glyph that ends up refused or in a gap leaves the cursor as it was.
    uint32_t x = m_cursorX;
    uint32_t y = m_cursorY;
    uint32_t rowHeight = m_rowHeight;
    // 64-bit sums: a glyph size near the 32-bit limit must not wrap into "fits".
    if (uint64_t{x} + width + m_spacing > kWidth)
    {
        // With the cursor at x 1000, a glyph 30 wide needs 1000 + 30 + 1 = 1031 columns, more than
        // 1024, so it moves to x 1 of a new row.
        x = m_spacing;
        y = m_cursorY + m_rowHeight + m_spacing;
        rowHeight = 0;
    }
    // The width is tested again because a glyph wider than 1022 fits no row, not even an empty
    // one.
    if (uint64_t{x} + width + m_spacing > kWidth || uint64_t{y} + height > kHeight)
        return PlaceInGap(width, height);

    if (m_rows.empty() || y != m_cursorY)
        m_rows.push_back(Row{y, 0, std::vector<uint32_t>(kWidth, 0)});
    m_cursorX = x + width + m_spacing;
    m_cursorY = y;
    m_rowHeight = std::max(rowHeight, height);
    m_rows.back().height = m_rowHeight;
    Take(m_rows.back(), x, 0, width, height);
    return Placement{x, y};
}

std::optional<GlyphAtlas::Placement> GlyphAtlas::PlaceInGap(uint32_t width, uint32_t height)
{
    if (uint64_t{width} + 2 * m_spacing > kWidth)
        return std::nullopt;
    const uint32_t span = width + m_spacing; // the glyph and the free column after it
    for (size_t r = 0; r < m_rows.size(); ++r)
    {
        Row& row = m_rows[r];
        // In the last row the columns from the cursor on still belong to Place, so the search
        // stops there.
        const uint32_t end = r + 1 == m_rows.size() ? m_cursorX : kWidth;
        if (height > row.height)
            continue;
        for (uint32_t x = m_spacing; x + span <= end;)
        {
            // From the right, so that a column too full skips every start that includes it.
            uint32_t top = 0;
            bool fits = true;
            for (uint32_t c = x + span; c-- > x;)
            {
                // In a row 60 high, a glyph 40 high leaves its columns taken to 41. A glyph 19
                // high still fits below it (41 + 19 = 60), one 20 high does not.
                if (row.taken[c] + height > row.height)
                {
                    x = c + 1;
                    fits = false;
                    break;
                }
                top = std::max(top, row.taken[c]);
            }
            if (!fits)
                continue;
            Take(row, x, top, width, height);
            return Placement{x, row.y + top};
        }
    }
    return std::nullopt;
}

void GlyphAtlas::Take(Row& row, uint32_t x, uint32_t top, uint32_t width, uint32_t height)
{
    // Overwriting is enough: top is at least the old value of each column in the span, so a
    // column's mark never moves back up.
    for (uint32_t c = x; c < x + width + m_spacing; ++c)
        row.taken[c] = top + height + m_spacing;
}

void GlyphAtlas::Blit(Placement at, const uint8_t* rows, uint32_t width, uint32_t height, int pitch)
{
    const bool inside = uint64_t{at.x} + width <= kWidth && uint64_t{at.y} + height <= kHeight;
    assert(inside && "GlyphAtlas::Blit outside the atlas; place the glyph first");
    if (!inside || width == 0 || height == 0)
        return;
    // For 3 rows with pitch -4 the top row starts at rows + 8, and stepping by the pitch then
    // reads offsets 8, 4 and 0.
    const uint8_t* top = pitch >= 0 ? rows : rows + static_cast<ptrdiff_t>(height - 1) * -pitch;
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(&m_pixels[size_t{at.y + row} * kWidth + at.x], top + static_cast<ptrdiff_t>(row) * pitch, width);
}
} // namespace hv
