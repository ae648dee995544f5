// Reflection of glslc-compiled fixture shaders (Tests/Engine/Renderer/ResourceShaders)
// into our own record.
#include "Engine/Source/Assets/ReadFileBytes.h"
#include "Engine/Source/Renderer/ShaderReflection.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{
std::string ShaderPath(const std::string& name)
{
    return std::string(KORVANE_RESOURCE_SHADER_DIR) + "/" + name;
}

// The path goes in beside the bytes because the reflection code names it in its errors.
hv::ShaderReflection Reflect(const std::string& name)
{
    const std::string path = ShaderPath(name);
    return hv::ReflectShader(ReadFileBytes(path), path);
}

// Member order is that of the braces in the tables below. count is 1 for what is not an array, and
// blockSize is 0 for samplers and images, which have no block.
struct ExpectedBinding
{
    uint32_t set, binding;
    VkDescriptorType type;
    const char* name;
    uint32_t count, blockSize;
};

// Compares by position, so the expected list must be in the reflected order: by set, then by
// binding. The size check ends this helper before an index could run past the shorter list, but
// the calling test goes on.
void ExpectBindings(const hv::ShaderReflection& shader, const std::vector<ExpectedBinding>& expected)
{
    ASSERT_EQ(shader.bindings.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        const hv::ReflectedBinding& b = shader.bindings[i];
        EXPECT_EQ(b.set, expected[i].set);
        EXPECT_EQ(b.binding, expected[i].binding);
        EXPECT_EQ(b.descriptorType, expected[i].type);
        EXPECT_EQ(b.name, expected[i].name);
        EXPECT_EQ(b.count, expected[i].count);
        EXPECT_EQ(b.blockSize, expected[i].blockSize);
    }
}

constexpr VkDescriptorType kBuffer = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
constexpr VkDescriptorType kSampler = VK_DESCRIPTOR_TYPE_SAMPLER;
constexpr VkDescriptorType kSampled = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
constexpr VkDescriptorType kCombined = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;

// Every shader declares the global set through the shared include; names are
// the variables', not the blocks'.
std::vector<ExpectedBinding> WithGlobalSet(std::vector<ExpectedBinding> passBindings)
{
    // These three come first because set 0 sorts before the pass's own sets. An array such as
    // u_textures is a single binding with a count of 100, not 100 bindings.
    std::vector<ExpectedBinding> all = {{0, 0, kBuffer, "u_global", 1, 64},
                                        {0, 1, kSampler, "u_globalSampler", 1, 0},
                                        {0, 2, kSampled, "u_textures", 100, 0}};
    all.insert(all.end(), passBindings.begin(), passBindings.end());
    return all;
}

TEST(ShaderReflectionTests, VertexShaderBindingsAndInputs)
{
    const hv::ShaderReflection shader = Reflect("Reflection/Pass.vert.spv");
    EXPECT_EQ(shader.stage, VK_SHADER_STAGE_VERTEX_BIT);
    ExpectBindings(shader, WithGlobalSet({{1, 0, kBuffer, "u_transform", 1, 80}}));

    struct ExpectedInput
    {
        uint32_t location;
        const char* name;
        VkFormat format;
        uint32_t components;
    };
    const ExpectedInput inputs[] = {
        {0, "a_position", VK_FORMAT_R32G32B32_SFLOAT, 3},  {1, "a_uv", VK_FORMAT_R32G32_SFLOAT, 2},
        {2, "i_colour", VK_FORMAT_R32G32B32A32_SFLOAT, 4}, {3, "vi_offset", VK_FORMAT_R32G32_SFLOAT, 2},
        {4, "a_depth", VK_FORMAT_R32_SFLOAT, 1},
    };
    ASSERT_EQ(shader.inputs.size(), std::size(inputs));
    // Inputs are looked up by location, so their order in the record does not matter. With equal
    // sizes and five distinct locations all found, no extra input can hide.
    for (const ExpectedInput& expected : inputs)
    {
        auto found = std::find_if(shader.inputs.begin(), shader.inputs.end(),
                                  [&](const hv::ReflectedInput& input) { return input.location == expected.location; });
        ASSERT_NE(found, shader.inputs.end()) << expected.name;
        EXPECT_EQ(found->name, expected.name);
        EXPECT_EQ(found->format, expected.format);
        EXPECT_EQ(found->componentCount, expected.components);
    }
}

TEST(ShaderReflectionTests, FragmentShaderArraysAndBlocks)
{
    const hv::ShaderReflection shader = Reflect("Reflection/Pass.frag.spv");
    EXPECT_EQ(shader.stage, VK_SHADER_STAGE_FRAGMENT_BIT);
    // Gaps stay gaps: set 2 and binding 1 of set 3 do not appear and nothing is renumbered. The 20
    // bytes of u_extra show that a block's size is not rounded up to a multiple of 16.
    ExpectBindings(shader, WithGlobalSet({{1, 0, kBuffer, "u_transform", 1, 80},
                                          {1, 1, kCombined, "u_layers", 4, 0},
                                          {3, 0, kBuffer, "u_extra", 1, 20},
                                          {3, 2, kSampled, "u_grid", 6, 0}}));
}

TEST(ShaderReflectionTests, SetNumbersAboveThreeAreReportedAsDeclared)
{
    const hv::ShaderReflection shader = Reflect("Reflection/SetFour.frag.spv");
    // No WithGlobalSet here: the one binding in set 4 is all that is expected of this shader, and
    // it must come back without an error or a changed number.
    ExpectBindings(shader, {{4, 0, kBuffer, "u_outside", 1, 16}});
}

TEST(ShaderReflectionTests, BytesThatAreNoModuleAreAClearError)
{
    // No bytes at all, too few for one 32-bit word, and 16 whole words that do not start with the
    // SPIR-V magic number.
    const std::vector<uint8_t> cases[] = {{}, {1, 2, 3}, std::vector<uint8_t>(64, 0xAB)};
    for (const std::vector<uint8_t>& bytes : cases)
    {
        try
        {
            hv::ReflectShader(bytes, "Broken.spv");
            ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_NE(std::string(error.what()).find("\"Broken.spv\""), std::string::npos) << error.what();
        }
    }
}
} // namespace
