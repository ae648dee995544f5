#pragma once
// Text for pictures (the credits, the contact sheet's labels) from the game's
// own font files. Glyphs are rasterised at the asked pixel height and cut at
// half coverage, so the letters come out as crisp one-colour pixels like the
// rest of the art.

#include "Canvas.h"

#include <filesystem>
#include <stb_truetype.h>
#include <string>
#include <vector>

namespace Content
{
class Font
{
  public:
    // Throws std::runtime_error naming the file when it cannot be read as a font.
    explicit Font(const std::filesystem::path& path);
    // The font info points into the file bytes it holds.
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    enum class Align
    {
        Left,
        Centre,
        Right,
    };

    // Draws one line of (ASCII) text; `top` is the top of the line box, `x` its
    // left edge, centre or right edge by `align`.
    void Draw(Canvas& canvas, int x, int top, float pixelHeight, Align align, const std::string& text,
              Rgba colour) const;
    int MeasureWidth(float pixelHeight, const std::string& text) const;

  private:
    std::vector<unsigned char> m_data;
    stbtt_fontinfo m_info{};
};
} // namespace Content
