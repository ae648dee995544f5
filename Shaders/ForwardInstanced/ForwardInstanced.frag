#version 450
// The particle's texel tinted by its colour. An emitter's particles share one
// texture in practice, so the slot is the same across the draw.
#include "GlobalSet.glsl"

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_colour;
layout(location = 2) flat in int v_textureIndex;

layout(location = 0) out vec4 o_colour;

void main()
{
    const vec4 texel = SampleGlobalTexture(v_textureIndex, v_uv) * v_colour;
    if (texel.a <= 0.0)
        discard;
    o_colour = texel;
}
