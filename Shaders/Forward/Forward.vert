#version 450
// A sprite: the shared quad (hv::Vertex) offset and scaled by the sprite
// vectors (a negative scale mirrors it), placed by the entity's model matrix
// and its space's camera, then the screen projection. The texture coordinate
// picks the sprite-sheet cell. The offset's z and w are a second shift that
// neither the animation (which writes x and y) nor the flips (which negate x
// and y) touch: a player turned upside down keeps its sprite in place with it.
//
// The pass draws runs of sprites as instanced draws, so a sprite's values come
// from its instance record (ForwardPipeline.h, SpriteInstance), one "i_"
// input per record field in record order: each gets the next instance
// binding by location. Set 3 keeps the blocks each sprite's CUniformsForward
// owns an element of; the records carry the same values.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_colour;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
layout(location = 8) in vec4 i_camera0;
layout(location = 9) in vec4 i_camera1;
layout(location = 10) in vec4 i_camera2;
layout(location = 11) in vec4 i_camera3;
layout(location = 12) in vec4 i_uv;           // uvScale in xy, uvOffset in zw
layout(location = 13) in vec4 i_spriteOffset; // flips applied
layout(location = 14) in vec4 i_spriteScale;  // flips applied
layout(location = 15) in vec4 i_colour;
layout(location = 16) in vec4 i_flash;
layout(location = 17) in vec4 i_effects;      // shade, fill, tint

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

layout(location = 0) out vec2 v_uv;
layout(location = 1) flat out vec4 v_colour;
layout(location = 2) flat out vec4 v_flash;
layout(location = 3) flat out vec4 v_effects;
layout(location = 4) out float v_across; // 0 at the quad's left edge, 1 at its right

void main()
{
    const mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    const mat4 camera = mat4(i_camera0, i_camera1, i_camera2, i_camera3);
    const vec2 corner = a_position.xy * i_spriteScale.xy + i_spriteOffset.xy + i_spriteOffset.zw;
    v_uv = a_uv * i_uv.xy + i_uv.zw;
    v_colour = i_colour;
    v_flash = i_flash;
    v_effects = i_effects;
    v_across = a_position.x + 0.5;
    gl_Position = u_global.projection * camera * model * vec4(corner, a_position.z, 1.0);
}
