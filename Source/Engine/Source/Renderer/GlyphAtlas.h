#pragma once
// The font texture's packer: a one-byte-per-texel atlas of 1024 by 512 texels
// filled with glyph bitmaps row by row, left to right, as glyphs are first
// needed. `spacing` texels stay free between glyphs and at the left and top
// edges; a glyph that does not fit in the rest of the current row starts a new
// row one spacing below the tallest glyph of the row before. The atlas never
// grows: a glyph that would reach past its right or bottom edge is refused and
// nothing is written.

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

    // Reserves room for a width x height bitmap and advances the cursor; empty
    // when it does not fit (the cursor is then unchanged).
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
    std::vector<uint8_t> m_pixels;
    uint32_t m_spacing = 1;
    uint32_t m_rowHeight = 0;
    uint32_t m_cursorX = 1;
    uint32_t m_cursorY = 1;
};
} // namespace hv
