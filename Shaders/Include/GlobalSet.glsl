// Descriptor set 0, shared by every pass. The renderer merges the set-0
// bindings of all passes into one global set, and the first pass to declare a
// binding number decides its type, so every shader declares set 0 through this
// one file and the declarations can never disagree.
//
//   binding 0: the global uniform block (the screen projection, written once per frame)
//   binding 1: the sampler for sampled reads (nearest, clamped to the edge)
//   binding 2: the global texture array; a sprite carries its texture's slot.
//              Slot 0 is "Debug:Textures:Missing", and slots nobody holds show it too.
//
// SampleGlobalTexture reads the nearest texel with a fetch, clamped to the
// edge, as the shared sampler would: on Mesa's lavapipe, sampling a
// dynamically indexed image of the array through the shared sampler reads a
// single texel for every slot but 0, and a stage may hold too few samplers for
// an array of combined image samplers.
#ifndef KORVANE_GLOBAL_SET_GLSL
#define KORVANE_GLOBAL_SET_GLSL

// Every stage that includes this file sees the whole array, and a stage may
// reach only so many sampled images and resources (lavapipe allows 128 of
// each), so the array leaves room for a pass's own bindings.
#define KORVANE_TEXTURE_SLOTS 100

layout(set = 0, binding = 0) uniform GlobalUniforms
{
    mat4 projection;
} u_global;

layout(set = 0, binding = 1) uniform sampler u_globalSampler;

layout(set = 0, binding = 2) uniform texture2D u_textures[KORVANE_TEXTURE_SLOTS];

// Textures hold one mip level; a fetch needs no derivatives, so the helper is
// valid in every stage.
vec4 SampleGlobalTexture(int slot, vec2 uv)
{
    const ivec2 size = textureSize(sampler2D(u_textures[slot], u_globalSampler), 0);
    const ivec2 texel = clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - ivec2(1));
    return texelFetch(sampler2D(u_textures[slot], u_globalSampler), texel, 0);
}

#endif
