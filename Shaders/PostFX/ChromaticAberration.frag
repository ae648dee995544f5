#version 450
// Splits red and blue sideways by whole texels, by up to 4 texels per unit
// of the amount; an amount of 0 copies the source unchanged.
#include "PostFX.glsl"

layout(set = 1, binding = 1) uniform ChromaticAberrationRecord
{
    float value;
} u_aberration;

layout(location = 0) out vec4 o_colour;

void main()
{
    const ivec2 texel = ivec2(gl_FragCoord.xy);
    const ivec2 shift = ivec2(int(round(u_aberration.value * 4.0)), 0);
    const vec4 centre = FetchSourceTexel(texel);
    o_colour = vec4(FetchSourceTexel(texel + shift).r, centre.g, FetchSourceTexel(texel - shift).b, centre.a);
}
