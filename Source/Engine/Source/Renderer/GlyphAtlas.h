#pragma once
// The font texture's packer: a one-byte-per-texel atlas of 1024 by 512 texels
// filled with glyph bitmaps row by row, left to right, as glyphs are first
// needed. `spacing` texels stay free between glyphs and at the left and top
// edges; a glyph that does not fit in the rest of the current row starts a new
// row one spacing below the tallest glyph of the row before.
//
// The atlas never grows. Rows are as tall as their tallest glyph, so a row of
// mixed glyphs leaves room under its shorter ones and past its last one; at 85
// pixels per em the display font's printable ASCII glyphs alone reach past the
// bottom edge that way. So when the cursor has no room left, a glyph goes into
// the first such gap, top row first and leftmost, that holds it with the same
// spacing around it (in the current row only left of the cursor, which keeps
// the cursor's side free). A glyph that fits nowhere is refused and nothing is
// written. Each row keeps, per column, how far down from its top that column
// is taken.

#include <cstdint>
#include <optional>
#include <vector>

namespace hv
{
class GlyphAtlas
{
  public:
    static constexpr uint32_t kWidth = 1024;
    static constexpr uint32_t kHeight = 512;

    struct Placement
    {
        uint32_t x = 0;
        uint32_t y = 0;
    };

    GlyphAtlas();

    // Reserves room for a width x height bitmap: at the cursor, which then
    // advances, or else in a gap of a row; empty when it fits nowhere (the
    // cursor is then unchanged).
    std::optional<Placement> Place(uint32_t width, uint32_t height);

    // Copies `height` rows of `width` bytes to `at`. `pitch` is FreeType's: the
    // byte distance from one row to the next in memory, negative when the
    // rows are stored bottom row first (`rows` then points at the bottom row).
    void Blit(Placement at, const uint8_t* rows, uint32_t width, uint32_t height, int pitch);

    uint8_t* Pixels() { return m_pixels.data(); }
    const uint8_t* Pixels() const { return m_pixels.data(); }
    static constexpr size_t ByteSize() { return size_t{kWidth} * kHeight; }

    uint32_t Spacing() const { return m_spacing; }
    uint32_t CursorX() const { return m_cursorX; }
    uint32_t CursorY() const { return m_cursorY; }
    uint32_t RowHeight() const { return m_rowHeight; }

  private:
    struct Row
    {
        uint32_t y = 0;
        uint32_t height = 0;
        std::vector<uint32_t> taken; // per column: texels from the row's top in use, spacing below included
    };

    std::optional<Placement> PlaceInGap(uint32_t width, uint32_t height);
    void Take(Row& row, uint32_t x, uint32_t top, uint32_t width, uint32_t height);

    std::vector<uint8_t> m_pixels;
    std::vector<Row> m_rows;
    uint32_t m_spacing = 1;
    uint32_t m_rowHeight = 0;
    uint32_t m_cursorX = 1;
    uint32_t m_cursorY = 1;
};
} // namespace hv
