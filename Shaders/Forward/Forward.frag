#version 450
// The sprite's texel tinted by its colour, blended towards the flash colour by
// the flash's w (the effect value). Then the three effect values: shade scales
// the texel's light, tint washes it towards the sprite's colour, and fill cuts
// that share of the sprite away at its right edge, so a bar whose fill falls
// from 1 to 0 grows from its left edge. Fully transparent texels are dropped so they leave no depth
// behind them. The texture slot is the draw's (a push constant), shared by
// every sprite of an instanced run.
#include "GlobalSet.glsl"

layout(location = 0) in vec2 v_uv;
layout(location = 1) flat in vec4 v_colour;
layout(location = 2) flat in vec4 v_flash;
layout(location = 3) flat in vec4 v_effects;
layout(location = 4) in float v_across;

layout(set = 3, binding = 2) uniform SpriteColour
{
    vec4 colour;
    vec4 flash;
    vec4 effects;
} u_colour;

layout(push_constant) uniform SpriteRun
{
    int textureIndex;
} u_run;

layout(location = 0) out vec4 o_colour;

void main()
{
    if (v_effects.y > 0.0 && v_across > 1.0 - v_effects.y)
        discard;
    vec4 texel = SampleGlobalTexture(u_run.textureIndex, v_uv) * v_colour;
    if (texel.a <= 0.0)
        discard;
    texel.rgb *= v_effects.x;
    texel.rgb = mix(texel.rgb, v_colour.rgb, clamp(v_effects.z, 0.0, 1.0));
    texel.rgb = mix(texel.rgb, v_flash.rgb, v_flash.w);
    o_colour = texel;
}
