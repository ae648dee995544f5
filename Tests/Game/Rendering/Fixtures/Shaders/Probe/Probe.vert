#version 450
// Reflection fixture: two per-vertex inputs, two per-instance ones (one with
// "i_" inside its name rather than at the start), a set-1 block both stages
// read, and nothing in set 2.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_texCoord;
layout(location = 2) in vec4 i_tint;
layout(location = 3) in vec2 a_multi_offset;

layout(set = 1, binding = 0) uniform Shared
{
    vec4 value;
} u_shared;

layout(location = 0) out vec4 v_colour;

void main()
{
    v_colour = i_tint * u_shared.value + vec4(a_texCoord, a_multi_offset);
    gl_Position = u_global.projection * vec4(a_position, 1.0);
}
