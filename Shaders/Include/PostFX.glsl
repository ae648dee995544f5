// What the post effects' fragment shaders share: every effect samples its
// source image (set 1, binding 0) texel for texel, clamped to the edge.
#ifndef KORVANE_POSTFX_GLSL
#define KORVANE_POSTFX_GLSL
#include "GlobalSet.glsl"

layout(set = 1, binding = 0) uniform sampler2D u_source;

ivec2 SourceSize()
{
    return textureSize(u_source, 0);
}

// Normalised screen coordinates of this fragment: 0 to 1, y down.
vec2 ScreenUV()
{
    return gl_FragCoord.xy / vec2(SourceSize());
}

vec4 FetchSource(vec2 uv)
{
    const ivec2 size = SourceSize();
    return texelFetch(u_source, clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - ivec2(1)), 0);
}

vec4 FetchSourceTexel(ivec2 texel)
{
    return texelFetch(u_source, clamp(texel, ivec2(0), SourceSize() - ivec2(1)), 0);
}

#endif
