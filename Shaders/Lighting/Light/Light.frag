#version 450
// The light's shape, written into the slot's channel only: the atlas is added
// to (ONE + ONE), and the other three lights of the tile keep their channels.
#include "LightAtlas.glsl"
#include "GlobalSet.glsl"

layout(push_constant) uniform LightFragmentConstants
{
    vec4 channelMask;
} u_mask;

layout(location = 0) in vec2 v_local;

layout(location = 0) out vec4 o_light;

void main()
{
    o_light = u_mask.channelMask * LightFalloff(length(v_local));
}
