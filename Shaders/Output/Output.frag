#version 450
// The finished scene colour, copied texel for texel onto the swapchain image.
// The scene time is there for screen effects; the plain copy does not use it.
#include "GlobalSet.glsl"

layout(set = 1, binding = 0) uniform sampler2D u_sceneColour;

layout(push_constant) uniform OutputConstants
{
    float sceneTime;
} u_output;

layout(location = 0) in vec2 v_texCoord;

layout(location = 0) out vec4 o_colour;

void main()
{
    // A fetch, not a filtered read: the scene colour has the swapchain's size,
    // so each fragment takes exactly its own texel.
    const ivec2 size = textureSize(u_sceneColour, 0);
    const ivec2 texel = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - ivec2(1));
    o_colour = texelFetch(u_sceneColour, texel, 0);
}
