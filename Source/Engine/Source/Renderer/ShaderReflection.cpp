/*
 * Reads a SPIR-V module through the SPIRV-Cross C API and copies what it finds into plain records.
 * ReflectShader checks the byte count, then parses, creates a compiler and lists the resources,
 * each step feeding the next. It maps the execution model to a Vulkan stage, walks one resource
 * list per descriptor kind to build sorted bindings, and finally collects the stage inputs with
 * their vertex formats. Errors in size, parsing or stage leave through Fail as exceptions.
 */
#include "Engine/Source/Renderer/ShaderReflection.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <spirv_cross/spirv_cross_c.h>
#include <stdexcept>

namespace hv
{
namespace
{
using ContextHandle = std::unique_ptr<std::remove_pointer_t<spvc_context>, decltype(&spvc_context_destroy)>;

// Being noreturn lets StageOf end its default case without returning a value.
[[noreturn]] void Fail(const std::string& sourceName, const std::string& what)
{
    throw std::runtime_error("Failed to reflect shader \"" + sourceName + "\": " + what);
}

VkShaderStageFlagBits StageOf(SpvExecutionModel model, const std::string& sourceName)
{
    switch (model)
    {
    case SpvExecutionModelVertex:
        return VK_SHADER_STAGE_VERTEX_BIT;
    case SpvExecutionModelFragment:
        return VK_SHADER_STAGE_FRAGMENT_BIT;
    case SpvExecutionModelGLCompute:
        return VK_SHADER_STAGE_COMPUTE_BIT;
    case SpvExecutionModelGeometry:
        return VK_SHADER_STAGE_GEOMETRY_BIT;
    case SpvExecutionModelTessellationControl:
        return VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT;
    case SpvExecutionModelTessellationEvaluation:
        return VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT;
    default:
        Fail(sourceName, "unsupported execution model " + std::to_string(static_cast<int>(model)));
    }
}

// The 32-bit vertex formats by component count, as the pipelines feed them.
VkFormat InputFormat(spvc_basetype base, unsigned components)
{
    // Each table is indexed by components - 1, so a three-component float takes entry 2,
    // VK_FORMAT_R32G32B32_SFLOAT. The range check below keeps that index within 0 to 3.
    static constexpr VkFormat kFloat[] = {VK_FORMAT_R32_SFLOAT, VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32G32B32_SFLOAT,
                                          VK_FORMAT_R32G32B32A32_SFLOAT};
    static constexpr VkFormat kInt[] = {VK_FORMAT_R32_SINT, VK_FORMAT_R32G32_SINT, VK_FORMAT_R32G32B32_SINT,
                                        VK_FORMAT_R32G32B32A32_SINT};
    static constexpr VkFormat kUint[] = {VK_FORMAT_R32_UINT, VK_FORMAT_R32G32_UINT, VK_FORMAT_R32G32B32_UINT,
                                         VK_FORMAT_R32G32B32A32_UINT};
    if (components < 1 || components > 4)
        return VK_FORMAT_UNDEFINED;
    switch (base)
    {
    case SPVC_BASETYPE_FP32:
        return kFloat[components - 1];
    case SPVC_BASETYPE_INT32:
        return kInt[components - 1];
    case SPVC_BASETYPE_UINT32:
        return kUint[components - 1];
    // Other base types, such as 64-bit floats, are no error here: the input is still listed, with
    // an undefined format.
    default:
        return VK_FORMAT_UNDEFINED;
    }
}

// Pairs a SPIRV-Cross resource list with the descriptor type its entries receive. For separate
// images the type is only the usual case; SeparateImageType decides for each resource.
struct ResourceKind
{
    spvc_resource_type type;
    VkDescriptorType descriptorType;
};

// Separate images of buffer dimension are texel buffers, not sampled images.
VkDescriptorType SeparateImageType(spvc_compiler compiler, spvc_type_id typeId)
{
    spvc_type type = spvc_compiler_get_type_handle(compiler, typeId);
    return spvc_type_get_image_dimension(type) == SpvDimBuffer ? VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER
                                                               : VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
}
} // namespace

ShaderReflection ReflectShader(std::span<const uint8_t> spirv, const std::string& sourceName)
{
    // A SPIR-V header alone takes five 32-bit words, which is 20 bytes, so anything shorter cannot
    // be a module.
    if (spirv.size() < 20 || spirv.size() % 4 != 0)
        Fail(sourceName, "not a SPIR-V module (" + std::to_string(spirv.size()) + " bytes)");

    spvc_context rawContext = nullptr;
    if (spvc_context_create(&rawContext) != SPVC_SUCCESS)
        Fail(sourceName, "cannot create a reflection context");
    // Owns the context from here on, so each later throw frees it too. The parsed IR, the
    // compiler, the resource lists and their strings belong to the context and die with it, which
    // is why names are copied into std::string members.
    ContextHandle context(rawContext, &spvc_context_destroy);

    // The words are copied so that a byte buffer of any alignment can be given.
    std::vector<SpvId> words(spirv.size() / 4);
    std::memcpy(words.data(), spirv.data(), spirv.size());

    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_resources resources = nullptr;
    // The || chain stops at the first failure, so no call receives a null handle from a failed one
    // and the error string belongs to the step that failed. Taking ownership hands the IR to the
    // compiler, so ir must not be used afterwards. Fail receives the message as a std::string,
    // copied before unwinding destroys the context.
    if (spvc_context_parse_spirv(rawContext, words.data(), words.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(rawContext, SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) !=
            SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS)
        Fail(sourceName, spvc_context_get_last_error_string(rawContext));

    ShaderReflection result;
    result.stage = StageOf(spvc_compiler_get_execution_model(compiler), sourceName);

    static constexpr ResourceKind kKinds[] = {
        {SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS, VK_DESCRIPTOR_TYPE_SAMPLER},
        {SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER},
        {SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE},
        {SPVC_RESOURCE_TYPE_STORAGE_IMAGE, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE},
        {SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER},
        {SPVC_RESOURCE_TYPE_STORAGE_BUFFER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER},
        {SPVC_RESOURCE_TYPE_SUBPASS_INPUT, VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT},
    };
    // Resource kinds without a row in the table, such as push constants, do not appear in the
    // result.
    for (const ResourceKind& kind : kKinds)
    {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, kind.type, &list, &count);
        for (size_t i = 0; i < count; ++i)
        {
            const spvc_reflected_resource& resource = list[i];
            ReflectedBinding binding;
            binding.set = spvc_compiler_get_decoration(compiler, resource.id, SpvDecorationDescriptorSet);
            binding.binding = spvc_compiler_get_decoration(compiler, resource.id, SpvDecorationBinding);
            binding.descriptorType = kind.type == SPVC_RESOURCE_TYPE_SEPARATE_IMAGE
                                         ? SeparateImageType(compiler, resource.base_type_id)
                                         : kind.descriptorType;
            binding.name = spvc_compiler_get_name(compiler, resource.id);

            // type_id keeps the array dimensions that base_type_id leaves out. The count starts at
            // 1 and is multiplied by each dimension, so an array declared [2][3] gives 6.
            spvc_type type = spvc_compiler_get_type_handle(compiler, resource.type_id);
            for (unsigned d = 0; d < spvc_type_get_num_array_dimensions(type); ++d)
                binding.count *= spvc_type_get_array_dimension(type, d);

            // Only uniform blocks get a size; storage buffers keep 0. The size is asked of
            // base_type_id, so an array of blocks reports the size of one block.
            if (binding.descriptorType == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER)
            {
                size_t size = 0;
                spvc_compiler_get_declared_struct_size(
                    compiler, spvc_compiler_get_type_handle(compiler, resource.base_type_id), &size);
                binding.blockSize = static_cast<uint32_t>(size);
            }
            result.bindings.push_back(std::move(binding));
        }
    }
    // Bindings arrive grouped by kind, so (1,0), (0,2), (0,1) must be reordered to (0,1), (0,2),
    // (1,0). The stable sort keeps table order for entries that share both set and binding.
    std::stable_sort(result.bindings.begin(), result.bindings.end(),
                     [](const ReflectedBinding& a, const ReflectedBinding& b)
                     { return a.set != b.set ? a.set < b.set : a.binding < b.binding; });

    const spvc_reflected_resource* inputs = nullptr;
    size_t inputCount = 0;
    // This runs for every supported stage, so a fragment shader's interpolated inputs are listed
    // too.
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &inputs, &inputCount);
    for (size_t i = 0; i < inputCount; ++i)
    {
        spvc_type type = spvc_compiler_get_type_handle(compiler, inputs[i].type_id);
        ReflectedInput input;
        input.location = spvc_compiler_get_decoration(compiler, inputs[i].id, SpvDecorationLocation);
        input.name = spvc_compiler_get_name(compiler, inputs[i].id);
        // A scalar has vector size 1, so a float becomes VK_FORMAT_R32_SFLOAT and a vec2 becomes
        // VK_FORMAT_R32G32_SFLOAT.
        input.componentCount = spvc_type_get_vector_size(type);
        input.format = InputFormat(spvc_type_get_basetype(type), input.componentCount);
        result.inputs.push_back(std::move(input));
    }
    return result;
}
} // namespace hv
