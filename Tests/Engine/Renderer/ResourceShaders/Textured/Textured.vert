#version 450
// Draws the shared sprite quad (hv::Vertex: position, normal, colour, uv)
// scaled to cover the target, passing the texture coordinate on.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_colour;
layout(location = 3) in vec2 a_uv;

layout(location = 0) out vec2 v_uv;

void main()
{
    v_uv = a_uv;
    gl_Position = u_global.projection * vec4(a_position.xy * 2.0, 0.0, 1.0);
}
