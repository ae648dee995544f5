#version 450
// One light's square in its atlas tile. The viewport is the whole 256-texel
// tile, so the unit quad scaled by 2 x radius texels spans size / 128 in clip
// space; the scissor cuts it to the square.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;

layout(push_constant) uniform LightVertexConstants
{
    layout(offset = 16) vec2 size;
} u_light;

layout(location = 0) out vec2 v_local;

void main()
{
    v_local = a_position.xy * 2.0; // -1 to 1 across the square
    gl_Position = vec4(a_position.xy * u_light.size / 128.0, 0.0, 1.0);
}
