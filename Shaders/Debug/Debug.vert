#version 450
// A debug line strip: position-only vertices through the shape's matrix (its
// space's camera times its model matrix) and the screen projection.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;

layout(push_constant) uniform DebugConstants
{
    mat4 model;
} u_shape;

void main()
{
    gl_Position = u_global.projection * u_shape.model * vec4(a_position, 1.0);
}
