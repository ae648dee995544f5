#version 450
// The glyph's coverage (the atlas's one channel) as the alpha of its colour.
#include "GlobalSet.glsl"

layout(location = 0) in vec2 v_uv;

layout(push_constant) uniform GlyphConstants
{
    mat4 transform;
    vec4 colour;
    vec2 atlasSize;
    vec2 atlasOrigin;
    int atlasIndex;
} u_glyph;

layout(location = 0) out vec4 o_colour;

void main()
{
    const float coverage = SampleGlobalTexture(u_glyph.atlasIndex, v_uv).r;
    if (coverage <= 0.0)
        discard;
    o_colour = vec4(u_glyph.colour.rgb, u_glyph.colour.a * coverage);
}
