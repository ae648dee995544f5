#version 450
// Samples the global texture array at the slot given as a push constant,
// within the texture-coordinate rectangle given with it (offset, size).
#include "GlobalSet.glsl"

layout(push_constant) uniform Push
{
    vec4 uvRect;
    int slot;
} p_push;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_colour;

void main()
{
    o_colour = SampleGlobalTexture(p_push.slot, p_push.uvRect.xy + v_uv * p_push.uvRect.zw);
}
