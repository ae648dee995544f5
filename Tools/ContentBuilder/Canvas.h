#pragma once
// An RGBA picture being drawn, and the drawing operations the texture sources
// use. Every operation writes whole pixels (no blending, no anti-aliasing), so
// what a source says is exactly what lands in the file: crisp pixel art that
// stays on the palette. Coordinates are pixels, x to the right, y downwards,
// (0, 0) the top-left pixel; shapes test pixel centres. Writes outside the
// picture are dropped.

#include "Palette.h"

#include <functional>
#include <vector>

namespace Content
{
class Canvas
{
  public:
    Canvas() = default;
    Canvas(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Rgba Get(int x, int y) const;
    void Set(int x, int y, Rgba colour);
    // Writes outside this rectangle are dropped too, until ClearClip (a sheet's
    // cell keeps a turned part from reaching into its neighbours).
    void SetClip(int x, int y, int w, int h);
    void ClearClip();
    const std::vector<Rgba>& Pixels() const { return m_pixels; }

    void FillRect(int x, int y, int w, int h, Rgba colour);
    // The one-pixel border of the rectangle.
    void FrameRect(int x, int y, int w, int h, Rgba colour);
    // A rectangle with its corners cut off diagonally by `cut` pixels, filled
    // (unless `fill` is null), its one-pixel rim in `edge`.
    void Panel(int x, int y, int w, int h, int cut, const Rgba* fill, Rgba edge);
    // Paints the corner triangles that Panel leaves out.
    void Corners(int x, int y, int w, int h, int cut, Rgba colour);
    void Line(int x0, int y0, int x1, int y1, Rgba colour);
    // Points are pixel-corner coordinates; even-odd rule.
    void FillPolygon(const std::vector<float>& points, Rgba colour);
    void FillCircle(float cx, float cy, float radius, Rgba colour);
    // Pixels whose centre lies between radius - thickness and radius.
    void Ring(float cx, float cy, float radius, float thickness, Rgba colour);
    // Ordered (4 x 4 Bayer) dither from `from` to `to`, top to bottom, or left
    // to right when `horizontal`.
    void Gradient(int x, int y, int w, int h, Rgba from, Rgba to, bool horizontal);
    // `count` even bands stepping the alpha from `from`'s to `to`'s (one
    // colour, so the picture stays on the palette), top to bottom or left to right.
    void AlphaBands(int x, int y, int w, int h, Rgba from, uint8_t toAlpha, int count, bool horizontal);
    // Diagonal stripes: pixels where (x + y) mod period < width.
    void Stripes(int x, int y, int w, int h, int period, int width, Rgba colour);
    // Paints `colour` on every transparent pixel next to an opaque one (four
    // neighbours, or eight with `diagonals`): an outline round everything drawn.
    void Stroke(Rgba colour, bool diagonals);
    // Copies a region (read before any write, so source and target may overlap).
    void Copy(int sx, int sy, int w, int h, int dx, int dy, bool mirror);
    // Replaces every pixel of colour `from` inside the rectangle.
    void Recolour(int x, int y, int w, int h, Rgba from, Rgba to);
    void FlipHorizontal();

  private:
    void FillWhere(int x0, int y0, int x1, int y1, const std::function<bool(float, float)>& inside, Rgba colour);

    int m_width = 0;
    int m_height = 0;
    std::vector<Rgba> m_pixels;
    int m_clipX0 = 0, m_clipY0 = 0, m_clipX1 = 1 << 30, m_clipY1 = 1 << 30;
};
} // namespace Content
