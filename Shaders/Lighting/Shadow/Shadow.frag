#version 450
// 0 in the light's channel, 1 elsewhere: combined with the atlas by minimum,
// only this light's channel goes dark.
#include "GlobalSet.glsl"

layout(push_constant) uniform ShadowFragmentConstants
{
    vec4 channelMask;
} u_mask;

layout(location = 0) out vec4 o_shadow;

void main()
{
    o_shadow = vec4(1.0) - u_mask.channelMask;
}
