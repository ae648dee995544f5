/*
 * Stores a picture as one row-by-row pixel array and draws shapes, dithers and outlines into it.
 * Each shape works out which pixels it covers and hands them to Set, which drops those outside the
 * picture or the clip rectangle. Circles, rings and polygons go through FillWhere, which asks a
 * test function about each pixel centre. Panel and Corners share InsidePanel, so they agree on
 * which pixels are cut off. FlipHorizontal reorders the stored rows directly and so ignores the
 * clip.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Content
{
// The cast makes the product size_t arithmetic, so a large picture does not overflow int.
Canvas::Canvas(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height)
{
}

Rgba Canvas::Get(int x, int y) const
{
    // Reads outside the picture give a value-initialised Rgba, so Stroke and Copy can look past
    // the edges. The clip does not affect reads.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    return m_pixels[static_cast<std::size_t>(y) * m_width + x];
}

void Canvas::SetClip(int x, int y, int w, int h)
{
    m_clipX0 = x;
    m_clipY0 = y;
    // The far edges are exclusive: x = 10 with w = 5 admits columns 10 to 14.
    m_clipX1 = x + w;
    m_clipY1 = y + h;
}

void Canvas::ClearClip()
{
    m_clipX0 = m_clipY0 = 0;
    m_clipX1 = m_clipY1 = 1 << 30;
}

void Canvas::Set(int x, int y, Rgba colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    if (x < m_clipX0 || y < m_clipY0 || x >= m_clipX1 || y >= m_clipY1)
        return;
    m_pixels[static_cast<std::size_t>(y) * m_width + x] = colour;
}

void Canvas::FillRect(int x, int y, int w, int h, Rgba colour)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Set(i, j, colour);
}

void Canvas::FrameRect(int x, int y, int w, int h, Rgba colour)
{
    // The strips below are one pixel thick whatever w and h are, so without this check h = 0 would
    // still paint rows y and y - 1.
    if (w <= 0 || h <= 0)
        return;
    FillRect(x, y, w, 1, colour);
    FillRect(x, y + h - 1, w, 1, colour);
    FillRect(x, y, 1, h, colour);
    FillRect(x + w - 1, y, 1, h, colour);
}

namespace
{
bool InsidePanel(int i, int j, int w, int h, int cut)
{
    if (i < 0 || j < 0 || i >= w || j >= h)
        return false;
    // Adds the distances to the nearest vertical and horizontal sides. With w = h = 8 and cut = 2,
    // (0, 0), (1, 0) and (0, 1) give 0 or 1 and are cut off, while (2, 0) and (1, 1) give 2 and
    // stay.
    return std::min(i, w - 1 - i) + std::min(j, h - 1 - j) >= cut;
}
} // namespace

void Canvas::Panel(int x, int y, int w, int h, int cut, const Rgba* fill, Rgba edge)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            if (!InsidePanel(i, j, w, h, cut))
                continue;
            // A pixel is rim when one of its four neighbours is outside, which makes the rim
            // follow the diagonal cuts as well as the straight sides.
            const bool rim = !InsidePanel(i - 1, j, w, h, cut) || !InsidePanel(i + 1, j, w, h, cut) ||
                             !InsidePanel(i, j - 1, w, h, cut) || !InsidePanel(i, j + 1, w, h, cut);
            if (rim)
                Set(x + i, y + j, edge);
            else if (fill != nullptr)
                Set(x + i, y + j, *fill);
        }
}

void Canvas::Corners(int x, int y, int w, int h, int cut, Rgba colour)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (!InsidePanel(i, j, w, h, cut))
                Set(x + i, y + j, colour);
}

void Canvas::Line(int x0, int y0, int x1, int y1, Rgba colour)
{
    // Bresenham's algorithm in integers: dy is kept negative, and one error term decides whether
    // to step in x, y or both. From (0, 0) to (3, 1) it starts at error 2 and paints (0, 0), (1,
    // 0), (2, 1), (3, 1). Both end points are painted, and equal ones give a single pixel.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (true)
    {
        Set(x0, y0, colour);
        if (x0 == x1 && y0 == y1)
            return;
        const int twice = 2 * error;
        if (twice >= dy)
        {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx)
        {
            error += dx;
            y0 += sy;
        }
    }
}

void Canvas::FillWhere(int x0, int y0, int x1, int y1, const std::function<bool(float, float)>& inside, Rgba colour)
{
    // The bounds are inclusive, hence the - 1. Clamping them first keeps a shape far larger than
    // the picture from testing pixels that Set would drop.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_width - 1);
    y1 = std::min(y1, m_height - 1);
    for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i)
            if (inside(i + 0.5f, j + 0.5f))
                Set(i, j, colour);
}

void Canvas::FillPolygon(const std::vector<float>& points, Rgba colour)
{
    // The list holds x, y pairs; an odd last value is ignored.
    const std::size_t count = points.size() / 2;
    if (count < 3)
        return;
    float minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
    for (std::size_t k = 0; k < count; ++k)
    {
        minX = std::min(minX, points[2 * k]);
        maxX = std::max(maxX, points[2 * k]);
        minY = std::min(minY, points[2 * k + 1]);
        maxY = std::max(maxY, points[2 * k + 1]);
    }
    const auto inside = [&](float px, float py)
    {
        bool in = false;
        // Walks the edges from b to a, starting with the one that closes the polygon, and flips on
        // each edge crossed to the right of the point. The first condition also rules out
        // horizontal edges, so by - ay is never zero in the division.
        for (std::size_t a = 0, b = count - 1; a < count; b = a++)
        {
            const float ax = points[2 * a], ay = points[2 * a + 1];
            const float bx = points[2 * b], by = points[2 * b + 1];
            if ((ay > py) != (by > py) && px < (bx - ax) * (py - ay) / (by - ay) + ax)
                in = !in;
        }
        return in;
    };
    FillWhere(static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)), static_cast<int>(std::ceil(maxX)),
              static_cast<int>(std::ceil(maxY)), inside, colour);
}

void Canvas::FillCircle(float cx, float cy, float radius, Rgba colour)
{
    // A thickness above the radius makes Ring drop its hole, which gives a full disc.
    Ring(cx, cy, radius, radius + 1.0f, colour);
}

void Canvas::Ring(float cx, float cy, float radius, float thickness, Rgba colour)
{
    const float outer = radius * radius;
    const float innerRadius = std::max(radius - thickness, 0.0f);
    // Distances are compared squared, which avoids a square root. With no hole the limit is -1
    // rather than 0, because d > 0 would leave out a pixel whose centre is exactly the circle's
    // centre.
    const float inner = radius - thickness < 0.0f ? -1.0f : innerRadius * innerRadius;
    FillWhere(
        static_cast<int>(std::floor(cx - radius)), static_cast<int>(std::floor(cy - radius)),
        static_cast<int>(std::ceil(cx + radius)), static_cast<int>(std::ceil(cy + radius)),
        [&](float px, float py)
        {
            const float d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
            return d <= outer && d > inner;
        },
        colour);
}

void Canvas::Gradient(int x, int y, int w, int h, Rgba from, Rgba to, bool horizontal)
{
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const int span = horizontal ? w : h;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const int along = horizontal ? i : j;
            const float t = (along + 0.5f) / static_cast<float>(span);
            // Thresholds run from 0.03125 to 0.96875, so t = 0.125 picks `to` just where the
            // matrix holds 0 or 1. Indexing by picture position rather than by i and j lets
            // neighbouring gradients continue one pattern.
            const float threshold = (kBayer[(y + j) & 3][(x + i) & 3] + 0.5f) / 16.0f;
            Set(x + i, y + j, t > threshold ? to : from);
        }
}

void Canvas::AlphaBands(int x, int y, int w, int h, Rgba from, uint8_t toAlpha, int count, bool horizontal)
{
    const int span = horizontal ? w : h;
    if (span <= 0 || count <= 0)
        return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const int along = horizontal ? i : j;
            // With span = 10 and count = 4 the bands cover 0-2, 3-4, 5-7 and 8-9. Alpha 200 to 50
            // then gives 200, 150, 100 and 50; a single band keeps `from`'s alpha.
            const int band = std::min(along * count / span, count - 1);
            const float t = count > 1 ? static_cast<float>(band) / static_cast<float>(count - 1) : 0.0f;
            Rgba colour = from;
            colour.a = static_cast<uint8_t>(std::lround(from.a + (toAlpha - from.a) * t));
            Set(x + i, y + j, colour);
        }
}

void Canvas::Stripes(int x, int y, int w, int h, int period, int width, Rgba colour)
{
    if (period <= 0)
        return;
    // The second modulo keeps the stripes regular at negative coordinates: with period 4, a sum of
    // -1 becomes 3.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (((i + j) % period + period) % period < width)
                Set(i, j, colour);
}

void Canvas::Stroke(Rgba colour, bool diagonals)
{
    // Neighbours are tested on a copy; otherwise freshly painted outline pixels would count as
    // drawn and the outline would spread. Any alpha above 0 counts as opaque here.
    const Canvas before = *this;
    const auto opaque = [&](int i, int j) { return before.Get(i, j).a != 0; };
    for (int j = 0; j < m_height; ++j)
        for (int i = 0; i < m_width; ++i)
        {
            if (opaque(i, j))
                continue;
            bool touches = opaque(i - 1, j) || opaque(i + 1, j) || opaque(i, j - 1) || opaque(i, j + 1);
            if (diagonals)
                touches = touches || opaque(i - 1, j - 1) || opaque(i + 1, j - 1) || opaque(i - 1, j + 1) ||
                          opaque(i + 1, j + 1);
            if (touches)
                Set(i, j, colour);
        }
}

void Canvas::Copy(int sx, int sy, int w, int h, int dx, int dy, bool mirror)
{
    // Negative sizes are raised to 0 before the conversion to size_t, where they would become
    // huge.
    std::vector<Rgba> region(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            region[static_cast<std::size_t>(j) * w + i] = Get(sx + i, sy + j);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            Set(dx + (mirror ? w - 1 - i : i), dy + j, region[static_cast<std::size_t>(j) * w + i]);
}

void Canvas::Recolour(int x, int y, int w, int h, Rgba from, Rgba to)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (Get(i, j) == from)
                Set(i, j, to);
}

void Canvas::FlipHorizontal()
{
    for (int j = 0; j < m_height; ++j)
        std::reverse(m_pixels.begin() + static_cast<std::ptrdiff_t>(j) * m_width,
                     m_pixels.begin() + static_cast<std::ptrdiff_t>(j + 1) * m_width);
}
} // namespace Content
