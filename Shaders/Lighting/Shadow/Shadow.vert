#version 450
// Platform sides as shadow quads. Each side comes twice, with w = 0 (the side
// itself) and w = 1; the w = 1 copies are pushed away from the light far past
// the light's square, so each quad covers what its side hides. The fixed world
// matrix and the viewport put the light on its tile centre, one texel per unit.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;

layout(push_constant) uniform ShadowVertexConstants
{
    layout(offset = 16) vec2 lightOffset; // light position - (320, 180)
    vec2 size;
    mat4 world;
} u_shadow;

// The arena camera, for shadow shaders that follow it; this one works in
// world units throughout.
layout(set = 3, binding = 0) uniform ShadowCamera
{
    mat4 cameraMatrix;
} u_camera;

void main()
{
    const vec2 light = u_shadow.lightOffset + vec2(320.0, 180.0);
    vec2 corner = a_position.xy;
    const vec2 away = corner - light;
    const float reach = 4.0 * max(u_shadow.size.x, 1.0);
    if (a_position.z > 0.5 && dot(away, away) > 1e-6)
        corner += normalize(away) * reach;
    gl_Position = u_shadow.world * vec4(corner, 0.0, 1.0);
}
