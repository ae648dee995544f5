#version 450
// Scatters the picture into blocks that fly out from a centre. Nothing in the
// game starts an explosion yet: with the reserved values at zero (no centre,
// strength 0) every block stays in place and the source comes through as it is.
#include "PostFX.glsl"

layout(set = 1, binding = 1) uniform PixelExplosionRecord
{
    mat4 transform;
    vec4 reserved0; // centre (x, y) in normalised screen coordinates, strength, block size in texels
    float elapsed;
    float reserved1a;
    float reserved1b;
    float reserved1c;
    uint reserved2;
} u_explosion;

layout(location = 0) out vec4 o_colour;

void main()
{
    const vec2 uv = ScreenUV();
    const float strength = u_explosion.reserved0.z;
    if (strength <= 0.0)
    {
        o_colour = FetchSource(uv);
        return;
    }
    const float block = max(u_explosion.reserved0.w, 1.0);
    const vec2 size = vec2(SourceSize());
    const vec2 cell = floor(uv * size / block) * block / size;
    const vec2 centre = (u_explosion.transform * vec4(u_explosion.reserved0.xy, 0.0, 1.0)).xy;
    const vec2 away = cell - centre;
    const vec2 moved = uv - away * strength * fract(u_explosion.elapsed);
    o_colour = FetchSource(moved);
}
