#include "Game/Rendering/InteriorSplit.h"

#include <algorithm>
#include <cmath>

namespace Rendering
{
namespace
{
// Off the grid by more than this (in pixels or texels), a sprite is drawn whole.
constexpr float kGridTolerance = 1.0e-3f;

// No rotation, no shear into x and y from z, no perspective: x and y of the
// result are each an affine function of x or y alone.
bool KeepsAxesApart(const glm::mat4& m)
{
    return m[0][1] == 0.0f && m[1][0] == 0.0f && m[0][2] == 0.0f && m[1][2] == 0.0f && m[0][3] == 0.0f &&
           m[1][3] == 0.0f && m[2][3] == 0.0f && m[3][3] == 1.0f;
}

bool NearWhole(float value, float& whole)
{
    whole = std::round(value);
    return std::isfinite(value) && std::abs(value - whole) <= kGridTolerance;
}

// One axis of the sprite on the grid: the texel range its uv covers, and the
// pixel of each end.
struct Axis
{
    float texel0 = 0.0f; // the texel edge at the quad's start (u or v of 0)
    float texel1 = 0.0f;
    float pixel0 = 0.0f; // where the quad's start and end fall on the screen
    float pixel1 = 0.0f;
};

bool OnGrid(const Axis& axis)
{
    float t0 = 0.0f, t1 = 0.0f, p0 = 0.0f, p1 = 0.0f, perTexel = 0.0f;
    if (!NearWhole(axis.texel0, t0) || !NearWhole(axis.texel1, t1) || !NearWhole(axis.pixel0, p0) ||
        !NearWhole(axis.pixel1, p1) || !(t1 > t0))
        return false;
    return NearWhole(std::abs(p1 - p0) / (t1 - t0), perTexel) && perTexel >= 1.0f &&
           std::abs(std::abs(p1 - p0) - perTexel * (t1 - t0)) <= kGridTolerance;
}

// The strip over texels [c0, c1) of an axis whose quad spans [t0, t1), as a
// share of the quad: its start and end.
void Share(float c0, float c1, float t0, float t1, float& from, float& to)
{
    from = (c0 - t0) / (t1 - t0);
    to = (c1 - t0) / (t1 - t0);
}

SpriteInstance Strip(const SpriteInstance& sprite, float s0, float s1, float r0, float r1)
{
    // The quad's corner at (s, r) of its uv square lies at ((s - 0.5) * scale.x,
    // (0.5 - r) * scale.y) before the offsets (the shared quad's texCoord is
    // (x + 0.5, 0.5 - y)); a strip is the same mapping over its part.
    SpriteInstance strip = sprite;
    strip.spriteScale.x = sprite.spriteScale.x * (s1 - s0);
    strip.spriteScale.y = sprite.spriteScale.y * (r1 - r0);
    strip.spriteOffset.x = sprite.spriteOffset.x + ((s0 + s1) * 0.5f - 0.5f) * sprite.spriteScale.x;
    strip.spriteOffset.y = sprite.spriteOffset.y + (0.5f - (r0 + r1) * 0.5f) * sprite.spriteScale.y;
    strip.uv.x = sprite.uv.x * (s1 - s0);
    strip.uv.y = sprite.uv.y * (r1 - r0);
    strip.uv.z = sprite.uv.z + sprite.uv.x * s0;
    strip.uv.w = sprite.uv.w + sprite.uv.y * r0;
    return strip;
}
} // namespace

int SplitAroundInterior(const SpriteInstance& sprite, const hv::TransparentInterior& interior,
                        const glm::mat4& projection, vk::Extent2D extent, std::array<SpriteInstance, 4>& strips)
{
    // A fill cuts the quad by its own width, and a colour alpha that is not a
    // number would keep texels of alpha 0 from being dropped.
    if (sprite.effects.y > 0.0f || !std::isfinite(sprite.colour.w) || interior.rect.Empty() || interior.width <= 0 ||
        interior.height <= 0 || extent.width == 0 || extent.height == 0)
        return 0;
    if (!KeepsAxesApart(projection) || !KeepsAxesApart(sprite.viewProjection) || !KeepsAxesApart(sprite.model))
        return 0;
    if (!(sprite.uv.x > 0.0f) || !(sprite.uv.y > 0.0f))
        return 0;

    const glm::mat4 toScreen = projection * sprite.viewProjection * sprite.model;
    const auto pixel = [&](float s, float r)
    {
        const glm::vec4 local((s - 0.5f) * sprite.spriteScale.x + sprite.spriteOffset.x + sprite.spriteOffset.z,
                              (0.5f - r) * sprite.spriteScale.y + sprite.spriteOffset.y + sprite.spriteOffset.w, 0.0f,
                              1.0f);
        const glm::vec4 clip = toScreen * local;
        return glm::vec2((clip.x + 1.0f) * 0.5f * float(extent.width), (clip.y + 1.0f) * 0.5f * float(extent.height));
    };
    const glm::vec2 start = pixel(0.0f, 0.0f);
    const glm::vec2 end = pixel(1.0f, 1.0f);
    const Axis across{sprite.uv.z * float(interior.width), (sprite.uv.z + sprite.uv.x) * float(interior.width),
                      start.x, end.x};
    const Axis down{sprite.uv.w * float(interior.height), (sprite.uv.w + sprite.uv.y) * float(interior.height),
                    start.y, end.y};
    if (!OnGrid(across) || !OnGrid(down))
        return 0;

    const float t0 = std::round(across.texel0), t1 = std::round(across.texel1);
    const float v0 = std::round(down.texel0), v1 = std::round(down.texel1);
    const float hx0 = std::max(t0, float(interior.rect.x0)), hx1 = std::min(t1, float(interior.rect.x1));
    const float hy0 = std::max(v0, float(interior.rect.y0)), hy1 = std::min(v1, float(interior.rect.y1));
    // Worth it only where the interior takes a good share of the sprite.
    if (!(hx1 > hx0) || !(hy1 > hy0) || 4.0f * (hx1 - hx0) * (hy1 - hy0) < (t1 - t0) * (v1 - v0))
        return 0;

    int count = 0;
    const auto add = [&](float c0, float c1, float d0, float d1)
    {
        if (!(c1 > c0) || !(d1 > d0))
            return;
        float s0 = 0.0f, s1 = 0.0f, r0 = 0.0f, r1 = 0.0f;
        Share(c0, c1, t0, t1, s0, s1);
        Share(d0, d1, v0, v1, r0, r1);
        strips[size_t(count++)] = Strip(sprite, s0, s1, r0, r1);
    };
    add(t0, t1, v0, hy0);   // the rows before the interior
    add(t0, hx0, hy0, hy1); // beside it
    add(hx1, t1, hy0, hy1);
    add(t0, t1, hy1, v1); // the rows after it
    return count;
}
} // namespace Rendering
