#version 450
// Every line of a shape in its one colour (set 3, binding 0).
#include "GlobalSet.glsl"

layout(set = 3, binding = 0) uniform DebugColour
{
    vec4 colour;
} u_colour;

layout(location = 0) out vec4 o_colour;

void main()
{
    o_colour = u_colour.colour;
}
