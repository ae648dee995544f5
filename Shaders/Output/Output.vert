#version 450
// The shared screen quad: its corners are already in clip space.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_texCoord;

layout(location = 0) out vec2 v_texCoord;

void main()
{
    v_texCoord = a_texCoord;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
