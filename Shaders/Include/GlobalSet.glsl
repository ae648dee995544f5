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
// edge, as the shared sampler would. Mesa's lavapipe (22.3) does not offer
// shaderSampledImageArrayDynamicIndexing, so the renderer cannot enable it
// there. Indexed with a dynamically uniform slot (a push constant), the array
// still yields the right image to a fetch, but texture() or textureLod()
// through the shared sampler return one texel over the whole quad for every
// slot but 0, even where the slot holds the same view as slot 0; with constant
// indices both sample correctly. An array of combined image samplers is no way
// out either: a stage there holds only 32 samplers.
//
// On a device that offers shaderSampledImageArrayDynamicIndexing (a Vulkan 1.0
// feature, enabled at device creation) the helper would sample through the
// shared sampler with texture(); slots that differ within one draw would also
// need descriptor indexing's shaderSampledImageArrayNonUniformIndexing and
// nonuniformEXT(). The passes use one slot per draw, so the first is enough.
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
