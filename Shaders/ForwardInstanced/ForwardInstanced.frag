#version 450
// The particle's texel tinted by its colour. An emitter's particles share one
// texture, pushed with the camera (a dynamically uniform slot).
#include "GlobalSet.glsl"

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_colour;

layout(push_constant) uniform EmitterConstants
{
    mat4 viewProjection;
    int textureIndex;
} u_emitter;
layout(location = 0) out vec4 o_colour;

void main()
{
    const vec4 texel = SampleGlobalTexture(u_emitter.textureIndex, v_uv) * v_colour;
    if (texel.a <= 0.0)
        discard;
    o_colour = texel;
}
