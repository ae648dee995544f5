#version 450
// Up to four rings that travel out from their centres over their lifetime and
// push the picture outward where they pass, weaker as they age.
#include "PostFX.glsl"

layout(set = 1, binding = 1) uniform ShockwaveRecord
{
    mat4 transform;
    vec4 positions[4];
    vec4 slotFactors;
    vec4 elapsed;
    vec4 durations;
} u_wave;

layout(location = 0) out vec4 o_colour;

void main()
{
    const vec2 uv = ScreenUV();
    const vec2 aspect = vec2(640.0 / 360.0, 1.0);
    vec2 offset = vec2(0.0);
    for (int i = 0; i < 4; ++i)
    {
        if (u_wave.durations[i] <= 0.0)
            continue;
        const float t = u_wave.elapsed[i] / u_wave.durations[i];
        const vec2 centre = (u_wave.transform * u_wave.positions[i]).xy;
        const vec2 d = (uv - centre) * aspect;
        const float distance = length(d);
        const float radius = t * 0.6;
        const float ring = 1.0 - clamp(abs(distance - radius) / 0.06, 0.0, 1.0);
        if (ring > 0.0 && distance > 1e-5)
            offset += (d / distance) / aspect * ring * 0.03 * (1.0 - t) * u_wave.slotFactors[i];
    }
    o_colour = FetchSource(uv - offset);
}
