#version 450
// One glyph: the entity's quad (hv::Vertex) through the glyph's matrix and the
// screen projection, sampling the glyph's rectangle of the font atlas.
//
// The pass draws runs of glyphs as instanced draws, so a glyph's values come
// from its instance record (TextPipeline.h, GlyphInstance), one "i_" input per
// field in record order: each gets the next instance binding by location.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_colour;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 i_transform0;
layout(location = 5) in vec4 i_transform1;
layout(location = 6) in vec4 i_transform2;
layout(location = 7) in vec4 i_transform3;
layout(location = 8) in vec4 i_colour;
layout(location = 9) in vec4 i_atlas; // the rectangle's size in xy, its origin in zw

layout(location = 0) out vec2 v_uv;
layout(location = 1) flat out vec4 v_colour;

void main()
{
    const mat4 transform = mat4(i_transform0, i_transform1, i_transform2, i_transform3);
    v_uv = i_atlas.zw + a_uv * i_atlas.xy;
    v_colour = i_colour;
    gl_Position = u_global.projection * transform * vec4(a_position, 1.0);
}
