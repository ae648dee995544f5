#pragma once
// The largest rectangle of fully transparent texels of an RGBA8 texture, kept
// per image view while the view lives.
//
// A sprite pass may leave such a rectangle out of a sprite's quad, since every
// fragment there is discarded and writes neither colour nor depth: a framed
// border with an empty middle then rasterises only its frame. The texture
// records the rectangle whenever its pixels are uploaded and forgets it with
// its view, so a view handle made again later never finds a stale one.

#include <cstdint>
#include <vulkan/vulkan.hpp>

namespace hv
{
// Texels [x0, x1) x [y0, y1), rows counted from the image's first row; empty when x0 >= x1 or y0 >= y1.
struct TexelRect
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    int64_t Area() const { return Empty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
    bool operator==(const TexelRect&) const = default;
};

struct TransparentInterior
{
    TexelRect rect;
    int32_t width = 0; // the texture's size in texels
    int32_t height = 0;
};

// The largest-area rectangle whose texels all have alpha 0 (the first found
// among equals), in tightly packed RGBA8 pixels.
TexelRect LargestTransparentRect(const uint8_t* rgba, int32_t width, int32_t height);

// Records (or replaces) the view's interior; an empty rectangle forgets it.
void RecordTransparentInterior(vk::ImageView view, const TransparentInterior& interior);
void ForgetTransparentInterior(vk::ImageView view);
// False when the view has no recorded interior.
bool FindTransparentInterior(vk::ImageView view, TransparentInterior& interior);
} // namespace hv
