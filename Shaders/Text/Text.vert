#version 450
// One glyph: the entity's quad (hv::Vertex) through the glyph's matrix and the
// screen projection, sampling the glyph's rectangle of the font atlas.
#include "GlobalSet.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_colour;
layout(location = 3) in vec2 a_uv;

layout(push_constant) uniform GlyphConstants
{
    mat4 transform;
    vec4 colour;
    vec2 atlasSize;
    vec2 atlasOrigin;
    int atlasIndex;
} u_glyph;

layout(location = 0) out vec2 v_uv;

void main()
{
    v_uv = u_glyph.atlasOrigin + a_uv * u_glyph.atlasSize;
    gl_Position = u_global.projection * u_glyph.transform * vec4(a_position, 1.0);
}
