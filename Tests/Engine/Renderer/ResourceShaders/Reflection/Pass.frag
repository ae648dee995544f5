#version 450
// Reflection fixture: set 1 binding 0 is shared with the vertex stage, set 2
// is left empty, and two image arrays have counts.
#include "GlobalSet.glsl"

layout(set = 1, binding = 0) uniform Transform
{
    mat4 model;
    vec4 tint;
} u_transform;

layout(set = 1, binding = 1) uniform sampler2D u_layers[4];
layout(set = 3, binding = 0) uniform Extra
{
    vec4 a;
    float b;
} u_extra;
layout(set = 3, binding = 2) uniform texture2D u_grid[6];

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_colour;
layout(location = 0) out vec4 o_colour;

void main()
{
    o_colour = v_colour * texture(u_layers[1], v_uv) * u_extra.a * u_extra.b * u_transform.tint +
               textureLod(sampler2D(u_grid[5], u_globalSampler), v_uv, 0.0);
}
