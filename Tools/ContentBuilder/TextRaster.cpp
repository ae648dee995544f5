#include "TextRaster.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Content
{
Font::Font(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    m_data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (m_data.empty() || stbtt_InitFont(&m_info, m_data.data(), stbtt_GetFontOffsetForIndex(m_data.data(), 0)) == 0)
        throw std::runtime_error(path.string() + ": not a readable font");
}

int Font::MeasureWidth(float pixelHeight, const std::string& text) const
{
    const stbtt_fontinfo& info = m_info;
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    float width = 0.0f;
    for (std::size_t k = 0; k < text.size(); ++k)
    {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<unsigned char>(text[k]), &advance, &bearing);
        width += advance * scale;
        if (k + 1 < text.size())
            width += scale * stbtt_GetCodepointKernAdvance(&info, static_cast<unsigned char>(text[k]),
                                                           static_cast<unsigned char>(text[k + 1]));
    }
    return static_cast<int>(std::lround(width));
}

void Font::Draw(Canvas& canvas, int x, int top, float pixelHeight, Align align, const std::string& text,
                Rgba colour) const
{
    const stbtt_fontinfo& info = m_info;
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const int baseline = top + static_cast<int>(std::lround(ascent * scale));
    const int width = MeasureWidth(pixelHeight, text);
    float pen = static_cast<float>(align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width);
    for (std::size_t k = 0; k < text.size(); ++k)
    {
        const int codepoint = static_cast<unsigned char>(text[k]);
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* bitmap = stbtt_GetCodepointBitmapSubpixel(&info, scale, scale, pen - std::floor(pen), 0.0f,
                                                                 codepoint, &w, &h, &xoff, &yoff);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (bitmap[j * w + i] >= 128)
                    canvas.Set(static_cast<int>(std::floor(pen)) + xoff + i, baseline + yoff + j, colour);
        stbtt_FreeBitmap(bitmap, nullptr);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, codepoint, &advance, &bearing);
        pen += advance * scale;
        if (k + 1 < text.size())
            pen += scale * stbtt_GetCodepointKernAdvance(&info, codepoint, static_cast<unsigned char>(text[k + 1]));
    }
}
} // namespace Content
