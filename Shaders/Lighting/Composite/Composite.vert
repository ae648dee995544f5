#version 450
// A light's square in the world, at depth 0 (layer 0): sprites on higher
// layers stand in front of it and are not lit, the backdrop behind is.
#include "GlobalSet.glsl"
#include "LightAtlas.glsl"

layout(location = 0) in vec3 a_position;

layout(push_constant) uniform CompositeVertexConstants
{
    layout(offset = 48) vec2 position;
    vec2 size;
    int atlasIndex;
} u_light;

layout(set = 3, binding = 0) uniform CompositeCamera
{
    mat4 cameraMatrix;
} u_camera;

layout(location = 0) out vec2 v_atlasTexel;
layout(location = 1) out vec2 v_world;

void main()
{
    const vec2 offset = a_position.xy * u_light.size;
    v_world = u_light.position + offset;
    // The shadow pass lays world y along the atlas's rows, so the offset goes in unchanged.
    v_atlasTexel = AtlasTileCentre(u_light.atlasIndex) + offset;
    gl_Position = u_global.projection * u_camera.cameraMatrix * vec4(v_world, 0.0, 1.0);
}
