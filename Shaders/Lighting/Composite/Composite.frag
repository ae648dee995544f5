#version 450
// Adds the light's colour where its atlas channel is lit. The backdrop's depth
// map (slot 0: none) dims the light on what lies deep in the backdrop.
// Where the channel is dark the light adds exactly nothing (the blend adds
// zero to the picture), so the fragment is dropped before the depth map is read.
#include "GlobalSet.glsl"

layout(set = 1, binding = 0) uniform sampler2D u_lightAtlas;

layout(push_constant) uniform CompositeFragmentConstants
{
    vec4 channelMask;
    vec4 colour;
    int depthMapIndex;
} u_light;

layout(location = 0) in vec2 v_atlasTexel;
layout(location = 1) in vec2 v_world;

layout(location = 0) out vec4 o_colour;

void main()
{
    const ivec2 texel = clamp(ivec2(floor(v_atlasTexel)), ivec2(0), ivec2(4095));
    const float lit = dot(texelFetch(u_lightAtlas, texel, 0), u_light.channelMask);
    if (lit <= 0.0)
        discard;
    float depth = 1.0;
    if (u_light.depthMapIndex != 0)
    {
        const vec2 uv = vec2(v_world.x / 640.0, 1.0 - v_world.y / 360.0);
        depth = mix(0.35, 1.0, SampleGlobalTexture(u_light.depthMapIndex, uv).r);
    }
    o_colour = vec4(u_light.colour.rgb * lit * depth, u_light.colour.a);
}
