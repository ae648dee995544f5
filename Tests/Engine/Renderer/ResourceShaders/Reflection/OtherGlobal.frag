#version 450
// A second pass that declares set-0 binding 1 with another type; the first
// pass's declaration must win in the merged global set.
layout(set = 0, binding = 1) uniform Other
{
    vec4 value;
} u_other;
layout(set = 0, binding = 5) uniform texture2D u_extraGlobal;
layout(location = 0) out vec4 o_colour;

void main()
{
    o_colour = u_other.value;
}
