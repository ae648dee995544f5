#version 450
// One particle per instance: the screen quad (corners at -1 and 1) scaled to
// the particle's size, turned by the angle in its position's w, placed at its
// position (z is its depth) and drawn through its space's camera and the
// screen projection. The instance inputs must stay in this order (position,
// size, colour, texture index): each "i_" input gets the next instance
// binding by location. The texture index input is declared for that layout;
// the fragment stage samples the emitter's one texture from the push
// constants, as lavapipe cannot index the texture array per instance.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 i_position;
layout(location = 3) in vec2 i_size;
layout(location = 4) in vec4 i_colour;
layout(location = 5) in int i_textureIndex;

layout(push_constant) uniform EmitterConstants
{
    mat4 viewProjection;
    int textureIndex;
} u_emitter;

layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_colour;

void main()
{
    const vec2 corner = a_position.xy * 0.5 * i_size;
    const float c = cos(i_position.w);
    const float s = sin(i_position.w);
    const vec2 turned = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y);
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y);
    v_colour = i_colour;
    gl_Position = u_global.projection * u_emitter.viewProjection * vec4(i_position.xy + turned, i_position.z, 1.0);
}
