#version 450
// The shared screen quad of the three post effects: its corners are already
// in clip space. The effects sample by fragment position, not by the quad's
// texture coordinate, so every fragment reads its own texel.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_texCoord;

void main()
{
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
