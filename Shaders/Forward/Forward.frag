#version 450
// The sprite's texel tinted by its colour, blended towards the flash colour by
// the flash's w. Fully transparent texels are dropped so they leave no depth
// behind them. The texture slot is the draw's (a push constant), shared by
// every sprite of an instanced run.
#include "GlobalSet.glsl"

layout(location = 0) in vec2 v_uv;
layout(location = 1) flat in vec4 v_colour;
layout(location = 2) flat in vec4 v_flash;

layout(set = 3, binding = 2) uniform SpriteColour
{
    vec4 colour;
    vec4 flash;
} u_colour;

layout(push_constant) uniform SpriteRun
{
    int textureIndex;
} u_run;

layout(location = 0) out vec4 o_colour;

void main()
{
    vec4 texel = SampleGlobalTexture(u_run.textureIndex, v_uv) * v_colour;
    if (texel.a <= 0.0)
        discard;
    texel.rgb = mix(texel.rgb, v_flash.rgb, v_flash.w);
    o_colour = texel;
}
