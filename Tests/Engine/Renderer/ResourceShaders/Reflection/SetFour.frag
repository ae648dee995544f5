#version 450
// Declares a descriptor set outside the four-set model.
layout(set = 4, binding = 0) uniform Outside
{
    vec4 value;
} u_outside;
layout(location = 0) out vec4 o_colour;

void main()
{
    o_colour = u_outside.value;
}
