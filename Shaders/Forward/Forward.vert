#version 450
// A sprite: the shared quad (hv::Vertex) offset and scaled by the sprite
// vectors (a negative scale mirrors it), placed by the entity's model matrix
// and its space's camera, then the screen projection. The texture coordinate
// picks the sprite-sheet cell. The offset's z and w are a second shift that
// neither the animation (which writes x and y) nor the flips (which negate x
// and y) touch: a player turned upside down keeps its sprite in place with it.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_colour;
layout(location = 3) in vec2 a_uv;

layout(set = 3, binding = 0) uniform SpriteTexture
{
    vec2 uvScale;
    vec2 uvOffset;
    int textureIndex;
} u_texture;

layout(set = 3, binding = 1) uniform SpriteQuad
{
    vec4 offset;
    vec4 scale;
} u_quad;

layout(set = 3, binding = 3) uniform SpriteCamera
{
    mat4 viewProjection;
} u_camera;

layout(push_constant) uniform SpriteModel
{
    mat4 model;
} u_sprite;

layout(location = 0) out vec2 v_uv;

void main()
{
    const vec2 corner = a_position.xy * u_quad.scale.xy + u_quad.offset.xy + u_quad.offset.zw;
    v_uv = a_uv * u_texture.uvScale + u_texture.uvOffset;
    gl_Position = u_global.projection * u_camera.viewProjection * u_sprite.model * vec4(corner, a_position.z, 1.0);
}
