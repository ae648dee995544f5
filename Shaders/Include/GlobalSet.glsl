// Descriptor set 0, shared by every pass. The renderer merges the set-0
// bindings of all passes into one global set, and the first pass to declare a
// binding number decides its type, so every shader declares set 0 through this
// one file and the declarations can never disagree.
//
//   binding 0: the global uniform block (the screen projection, written once per frame)
//   binding 1: the sampler every texture of the array is read with (nearest, clamp)
//   binding 2: the global texture array; a sprite carries its texture's slot.
//              Slot 0 is "Debug:Textures:Missing", and slots nobody holds show it too.
#ifndef KORVANE_GLOBAL_SET_GLSL
#define KORVANE_GLOBAL_SET_GLSL

#define KORVANE_TEXTURE_SLOTS 1024

layout(set = 0, binding = 0) uniform GlobalUniforms
{
    mat4 projection;
} u_global;

layout(set = 0, binding = 1) uniform sampler u_globalSampler;

layout(set = 0, binding = 2) uniform texture2D u_textures[KORVANE_TEXTURE_SLOTS];

// Textures hold one mip level, so an explicit level 0 costs nothing and keeps
// the helper valid in every stage.
vec4 SampleGlobalTexture(int slot, vec2 uv)
{
    return textureLod(sampler2D(u_textures[slot], u_globalSampler), uv, 0.0);
}

#endif
