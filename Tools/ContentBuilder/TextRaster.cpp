/*
 * Lays out one line of text with FreeType and sets its pixels on a canvas. Layout does the walking
 * for both public methods: MeasureWidth passes it a callback that does nothing, and Draw one that
 * copies glyph bits. Both therefore agree on kerning and advances, which alignment depends on.
 * Each call sets the pixel size on the shared face, so the size lasts until the next call.
 */
#include "TextRaster.h"

#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdexcept>

namespace Content
{
Font::Font(const std::filesystem::path& path) : m_path(path)
{
    if (FT_Init_FreeType(&m_library) != 0)
        throw std::runtime_error("FreeType could not start");
    if (FT_New_Face(m_library, path.string().c_str(), 0, &m_face) != 0)
    {
        // The destructor does not run for an object whose constructor throws, so the library has
        // to be released here.
        FT_Done_FreeType(m_library);
        throw std::runtime_error(path.string() + ": not a readable font");
    }
}

Font::~Font()
{
    // The face belongs to the library, so it goes first.
    FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
}

template <class GlyphFn> int Font::Layout(float pixelHeight, const std::string& text, GlyphFn&& glyph) const
{
    const FT_UInt pixels = static_cast<FT_UInt>(std::lround(pixelHeight));
    if (FT_Set_Pixel_Sizes(m_face, 0, pixels) != 0)
        throw std::runtime_error(m_path.string() + ": no size " + std::to_string(pixels));
    const bool kerning = FT_HAS_KERNING(m_face);
    long pen = 0;
    FT_UInt previous = 0;
    for (const char c : text)
    {
        // The cast keeps a char above 127 from turning into a negative code where char is signed.
        // Index 0 means the font lacks the character, and such glyphs take no kerning.
        const FT_UInt index = FT_Get_Char_Index(m_face, static_cast<unsigned char>(c));
        if (kerning && previous != 0 && index != 0)
        {
            FT_Vector delta{};
            FT_Get_Kerning(m_face, previous, index, FT_KERNING_DEFAULT, &delta);
            // FreeType counts in 1/64 pixel, so the shift by 6 gives whole pixels: -64 becomes -1.
            pen += delta.x >> 6;
        }
        if (FT_Load_Glyph(m_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            throw std::runtime_error(m_path.string() + ": cannot render '" + std::string(1, c) + "'");
        // The face has one glyph slot, which the next load overwrites, so the callback has to use
        // the glyph before it returns.
        glyph(static_cast<int>(pen), m_face->glyph);
        pen += m_face->glyph->advance.x >> 6;
        previous = index;
    }
    return static_cast<int>(pen);
}

int Font::MeasureWidth(float pixelHeight, const std::string& text) const
{
    return Layout(pixelHeight, text, [](int, FT_GlyphSlot) {});
}

void Font::Draw(Canvas& canvas, int x, int top, float pixelHeight, Align align, const std::string& text,
                Rgba colour) const
{
    const int width = MeasureWidth(pixelHeight, text);
    const int left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
    // The metrics are those of the size MeasureWidth has just set, so measuring has to come before
    // this line.
    const int baseline = top + static_cast<int>(m_face->size->metrics.ascender >> 6);
    Layout(pixelHeight, text,
           [&](int pen, FT_GlyphSlot slot)
           {
               const FT_Bitmap& bitmap = slot->bitmap;
               for (unsigned j = 0; j < bitmap.rows; ++j)
                   for (unsigned i = 0; i < bitmap.width; ++i)
                   {
                       const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(j) * bitmap.pitch;
                       // One bit per pixel, highest bit first: column 10 is in byte 1 under the
                       // mask 0x80 >> 2 = 0x20.
                       if ((row[i >> 3] & (0x80 >> (i & 7))) != 0)
                           canvas.Set(left + pen + slot->bitmap_left + static_cast<int>(i),
                                      baseline - slot->bitmap_top + static_cast<int>(j), colour);
                   }
           });
}
} // namespace Content
