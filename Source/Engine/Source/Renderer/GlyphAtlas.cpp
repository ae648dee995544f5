#include "Engine/Source/Renderer/GlyphAtlas.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace hv
{
GlyphAtlas::GlyphAtlas() : m_pixels(ByteSize(), 0) {}

std::optional<GlyphAtlas::Placement> GlyphAtlas::Place(uint32_t width, uint32_t height)
{
    uint32_t x = m_cursorX;
    uint32_t y = m_cursorY;
    uint32_t rowHeight = m_rowHeight;
    // 64-bit sums: a glyph size near the 32-bit limit must not wrap into "fits".
    if (uint64_t{x} + width + m_spacing > kWidth)
    {
        x = m_spacing;
        y = m_cursorY + m_rowHeight + m_spacing;
        rowHeight = 0;
    }
    if (uint64_t{x} + width + m_spacing > kWidth || uint64_t{y} + height > kHeight)
        return std::nullopt;

    m_cursorX = x + width + m_spacing;
    m_cursorY = y;
    m_rowHeight = std::max(rowHeight, height);
    return Placement{x, y};
}

void GlyphAtlas::Blit(Placement at, const uint8_t* rows, uint32_t width, uint32_t height, int pitch)
{
    const bool inside = uint64_t{at.x} + width <= kWidth && uint64_t{at.y} + height <= kHeight;
    assert(inside && "GlyphAtlas::Blit outside the atlas; place the glyph first");
    if (!inside || width == 0 || height == 0)
        return;
    const uint8_t* top = pitch >= 0 ? rows : rows + static_cast<ptrdiff_t>(height - 1) * -pitch;
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(&m_pixels[size_t{at.y + row} * kWidth + at.x], top + static_cast<ptrdiff_t>(row) * pitch, width);
}
} // namespace hv
