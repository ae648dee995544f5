#version 450
// Reflection fixture: set 1 again (merged with the vertex stage's), and set 3.
#include "GlobalSet.glsl"

layout(set = 1, binding = 0) uniform Shared
{
    vec4 value;
} u_shared;

layout(set = 3, binding = 0) uniform Extra
{
    vec4 scale;
} u_extra;

layout(location = 0) in vec4 v_colour;
layout(location = 0) out vec4 o_colour;

void main()
{
    o_colour = v_colour * u_shared.value * u_extra.scale;
}
