#version 450
// Reflection fixture: inputs declared out of location order, one per-instance
// input named with a leading "i_" and one with "i_" inside its name.
#include "GlobalSet.glsl"

layout(location = 1) in vec2 a_uv;
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec2 vi_offset;
layout(location = 2) in vec4 i_colour;
layout(location = 4) in float a_depth;

layout(set = 1, binding = 0) uniform Transform
{
    mat4 model;
    vec4 tint;
} u_transform;

layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_colour;

void main()
{
    v_uv = a_uv;
    v_colour = i_colour * u_transform.tint;
    gl_Position = u_global.projection * u_transform.model * vec4(a_position.xy + vi_offset, a_depth, 1.0);
}
