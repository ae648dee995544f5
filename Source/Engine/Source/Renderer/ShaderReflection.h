#pragma once
// What the descriptor model reads from one compiled shader: its stage, its
// descriptor bindings and (for a vertex shader) its input variables. The record
// is ours so that the reflection library stays behind this one file pair; the
// descriptor model and the passes never see its types.
//
// Names are the shader's variable names (not block type names), so shaders
// must keep their debug names: a vertex input whose name holds "i_" is a
// per-instance attribute.

#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <vulkan/vulkan.h>

namespace hv
{
struct ReflectedBinding
{
    uint32_t set = 0;
    uint32_t binding = 0;
    VkDescriptorType descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
    std::string name;
    uint32_t count = 1;     // product of the array dimensions; 1 for a single descriptor
    uint32_t blockSize = 0; // declared size of a uniform block in bytes, else 0
};

struct ReflectedInput
{
    uint32_t location = 0;
    std::string name;
    VkFormat format = VK_FORMAT_UNDEFINED;
    uint32_t componentCount = 0;
};

struct ShaderReflection
{
    VkShaderStageFlagBits stage = VK_SHADER_STAGE_VERTEX_BIT;
    std::vector<ReflectedBinding> bindings; // ascending by (set, binding)
    std::vector<ReflectedInput> inputs;     // stage inputs in declaration order; built-ins excluded
};

// Reflects one SPIR-V module. `sourceName` only labels errors. Throws
// std::runtime_error naming the source when the bytes are not a SPIR-V module
// the reflection library accepts, or when the stage is not one the renderer
// knows.
ShaderReflection ReflectShader(std::span<const uint8_t> spirv, const std::string& sourceName);
} // namespace hv
