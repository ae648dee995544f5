#pragma once
// Text for pictures (the credits, the contact sheet's labels) from the game's
// own font files. Glyphs are hinted to the pixel grid and rendered in one
// colour, with no smoothing, so letters come out as crisp pixels like the rest
// of the art at any size.

#include "Canvas.h"

#include <filesystem>
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace Content
{
class Font
{
  public:
    // Throws std::runtime_error naming the file when it cannot be read as a font.
    explicit Font(const std::filesystem::path& path);
    ~Font();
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
    // Walks the line's glyphs at the size, calling `glyph` with each one's pen
    // position; returns the line's width.
    template <class GlyphFn> int Layout(float pixelHeight, const std::string& text, GlyphFn&& glyph) const;

    std::filesystem::path m_path;
    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
};
} // namespace Content
