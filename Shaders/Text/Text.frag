#version 450
// The glyph's coverage (the atlas's one channel) as the alpha of its colour.
// The atlas slot is the draw's (a push constant), shared by every glyph of an
// instanced run.
#include "GlobalSet.glsl"

layout(location = 0) in vec2 v_uv;
layout(location = 1) flat in vec4 v_colour;

layout(push_constant) uniform GlyphRun
{
    int atlasIndex;
} u_run;

layout(location = 0) out vec4 o_colour;

void main()
{
    const float coverage = SampleGlobalTexture(u_run.atlasIndex, v_uv).r;
    if (coverage <= 0.0)
        discard;
    o_colour = vec4(v_colour.rgb, v_colour.a * coverage);
}
