#version 450
// The sprite's texel tinted by its colour, blended towards the flash colour by
// the flash's w. Fully transparent texels are dropped so they leave no depth
// behind them.
#include "GlobalSet.glsl"

layout(location = 0) in vec2 v_uv;

layout(set = 3, binding = 0) uniform SpriteTexture
{
    vec2 uvScale;
    vec2 uvOffset;
    int textureIndex;
} u_texture;

layout(set = 3, binding = 2) uniform SpriteColour
{
    vec4 colour;
    vec4 flash;
} u_colour;

layout(location = 0) out vec4 o_colour;

void main()
{
    vec4 texel = SampleGlobalTexture(u_texture.textureIndex, v_uv) * u_colour.colour;
    if (texel.a <= 0.0)
        discard;
    texel.rgb = mix(texel.rgb, u_colour.flash.rgb, u_colour.flash.w);
    o_colour = texel;
}
