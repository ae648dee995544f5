// Every shipped shader package against what its pass expects of it. A package
// under "Shaders" that has no entry in the table fails: a new pass adds its
// contract here together with its shaders.
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/ReadFileBytes.h"
#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/ShaderReflection.h"
#include "Game/Rendering/PassFrame.h"
#include "Game/Rendering/Support/SourceAssets.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
struct Input
{
    uint32_t location;
    uint32_t components;
};

struct Binding
{
    uint32_t set;
    uint32_t binding;
    // The descriptor types that are acceptable here; the shader's binding has to be one of them.
    std::set<VkDescriptorType> types;
    // A lower limit in bytes, not an exact size. Image rows leave it at 0, which every reflected
    // size meets.
    uint32_t minBlockSize = 0;
};

struct Contract
{
    // Has to equal 4 bytes times the components listed in perVertex: 3 + 2 give 20, and 3 + 3 + 3
    // + 2 give 44.
    uint32_t vertexStride;         // the pass's vertex buffer at binding 0
    std::vector<Input> perVertex;  // what that buffer feeds, by location
    // Only their number is checked, not their locations or component counts.
    uint32_t instanceInputs;       // inputs fed from instance buffers ("i_" in the name)
    std::vector<Binding> required; // bindings of sets 1 to 3 the pass fills
};

// A shader may declare the image combined with a sampler or on its own; both forms pass.
const std::set<VkDescriptorType> kImage = {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE};
const std::set<VkDescriptorType> kBlock = {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER};

const std::map<std::string, Contract>& Contracts()
{
    // A row reads: stride, per-vertex inputs as {location, components}, number of instance inputs,
    // then bindings as {set, binding, types, least block size}. For example {1, 1, kBlock, 176}
    // asks for a uniform buffer of at least 176 bytes at set 1, binding 1. The keys must be
    // spelled exactly as CollectPackages builds the names.
    static const std::map<std::string, Contract> contracts = {
        {"Shaders:Output", {20, {{0, 3}, {1, 2}}, 0, {{1, 0, kImage}}}},
        {"Shaders:Debug", {12, {{0, 3}}, 0, {{3, 0, kBlock, 16}}}},
        {"Shaders:Forward",
         {44,
          {{0, 3}, {1, 3}, {2, 3}, {3, 2}},
          14,
          {{3, 0, kBlock, 20}, {3, 1, kBlock, 32}, {3, 2, kBlock, 48}, {3, 3, kBlock, 64}}}},
        {"Shaders:ForwardInstanced", {20, {{0, 3}, {1, 2}}, 4, {}}},
        {"Shaders:Text", {44, {{0, 3}, {1, 3}, {2, 3}, {3, 2}}, 6, {}}},
        {"Shaders:Lighting:Light", {12, {{0, 3}}, 0, {}}},
        {"Shaders:Lighting:Shadow", {12, {{0, 3}}, 0, {{3, 0, kBlock, 64}}}},
        {"Shaders:Lighting:Composite", {12, {{0, 3}}, 0, {{1, 0, kImage}, {3, 0, kBlock, 64}}}},
        {"Shaders:Shockwave", {20, {{0, 3}, {1, 2}}, 0, {{1, 0, kImage}, {1, 1, kBlock, 176}}}},
        {"Shaders:ChromaticAberration", {20, {{0, 3}, {1, 2}}, 0, {{1, 0, kImage}, {1, 1, kBlock, 4}}}},
        {"Shaders:PixelExplosion", {20, {{0, 3}, {1, 2}}, 0, {{1, 0, kImage}, {1, 1, kBlock, 100}}}},
    };
    return contracts;
}

// Every package below "Shaders" that holds assets, by its full name.
void CollectPackages(const std::string& name, AssetRegistry::Package& package, std::vector<std::string>& names)
{
    // A package that merely groups others has no assets and is left out, but its children are
    // still visited. The names are joined with colons, the form both the contract table and
    // FindPackage are searched with.
    if (!package.GetAssets().empty())
        names.push_back(name);
    for (const auto& [child, sub] : package.GetSubPackages())
        if (sub)
            CollectPackages(name + ":" + child, *sub, names);
}

class ShaderContractTest : public ::testing::Test
{
  protected:
    // A fixture member, so the registry is in place before the test body starts and stays until
    // the body has ended.
    TestSupport::SourceAssets assets;
};

// Called once for each stage, so both must declare all three bindings themselves. A failing ASSERT
// leaves just this helper, and the test then carries on with its other checks.
void CheckGlobalSet(const hv::ShaderReflection& shader, const std::string& file)
{
    // Keyed by binding number, so the order of declaration in the shader doesn't matter. The
    // pointers refer into the reflection passed in and are good only while it lives.
    std::map<uint32_t, const hv::ReflectedBinding*> global;
    for (const hv::ReflectedBinding& binding : shader.bindings)
        if (binding.set == 0)
            global[binding.binding] = &binding;
    ASSERT_EQ(global.size(), 3u) << file << " must declare set 0 through GlobalSet.glsl (bindings 0, 1 and 2)";
    EXPECT_EQ(global[0]->descriptorType, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER) << file;
    EXPECT_EQ(global[0]->blockSize, 64u) << file;
    EXPECT_EQ(global[1]->descriptorType, VK_DESCRIPTOR_TYPE_SAMPLER) << file;
    EXPECT_EQ(global[2]->descriptorType, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE) << file;
}

TEST_F(ShaderContractTest, EveryShippedPackageFitsItsPass)
{
    std::shared_ptr<AssetRegistry::Package>* root = AssetRegistry::FindPackage("Shaders");
    // Both the pointer and the shared_ptr behind it can be null, and the next step dereferences
    // the two, so this has to end the test.
    ASSERT_TRUE(root != nullptr && *root) << "no package \"Shaders\" in AssetRegistry.ini";
    std::vector<std::string> packages;
    CollectPackages("Shaders", **root, packages);
    // Catches a contract whose package is gone. The opposite case, a package without a contract,
    // is caught in the loop below.
    for (const auto& [name, contract] : Contracts())
        EXPECT_NE(std::find(packages.begin(), packages.end(), name), packages.end()) << name << " is not shipped";

    for (const std::string& name : packages)
    {
        SCOPED_TRACE(name);
        const auto found = Contracts().find(name);
        if (found == Contracts().end())
        {
            ADD_FAILURE() << "the package has no contract: add its pass's entry to this test";
            continue;
        }
        const Contract& contract = found->second;

        // Hides the fixture member of the same name for the rest of the loop body. Being sorted,
        // it compares equal whatever order the registry lists the assets in, and a third asset
        // fails as surely as a missing one.
        std::set<std::string> assets;
        for (const auto& [asset, value] : (*AssetRegistry::FindPackage(name))->GetAssets())
            assets.insert(asset);
        EXPECT_EQ(assets, (std::set<std::string>{"Fragment", "Vertex"})) << "a package holds its two stages only";
        Rendering::ShaderPackage package;
        // Without both paths there is nothing to reflect, so a throw ends the whole test and later
        // packages go unchecked. Most checks below use EXPECT and let the loop continue.
        ASSERT_NO_THROW(package = Rendering::FindShaderPackage(name, "its pass"));

        const hv::ShaderReflection vertex = hv::ReflectShader(ReadFileBytes(package.vertex), package.vertex);
        const hv::ShaderReflection fragment = hv::ReflectShader(ReadFileBytes(package.fragment), package.fragment);
        // The stage comes from the compiled module, not from the asset's name, so two files
        // swapped within a package fail here.
        EXPECT_EQ(vertex.stage, VK_SHADER_STAGE_VERTEX_BIT);
        EXPECT_EQ(fragment.stage, VK_SHADER_STAGE_FRAGMENT_BIT);
        CheckGlobalSet(vertex, package.vertex);
        CheckGlobalSet(fragment, package.fragment);

        // The merged view is what the pass builds its layouts and vertex input from.
        hv::ReflectedPipeline pipeline;
        // Both stages are merged into the same pipeline object, so the checks on its sets see the
        // bindings of either stage.
        ASSERT_NO_THROW(hv::MergeShaderReflection(pipeline, vertex, package.vertex));
        ASSERT_NO_THROW(hv::MergeShaderReflection(pipeline, fragment, package.fragment));

        uint32_t perVertexBytes = 0;
        // Binding 0 is the pass's vertex buffer, so an attribute with any other binding is fed
        // from an instance buffer.
        const uint32_t instanced = static_cast<uint32_t>(
            std::count_if(pipeline.vertexAttributes.begin(), pipeline.vertexAttributes.end(),
                          [](const vk::VertexInputAttributeDescription& a) { return a.binding != 0; }));
        for (const Input& input : contract.perVertex)
        {
            // Searched in the vertex stage's own inputs because the merged attribute descriptions
            // carry no names.
            const auto reflected =
                std::find_if(vertex.inputs.begin(), vertex.inputs.end(),
                             [&](const hv::ReflectedInput& i) { return i.location == input.location; });
            ASSERT_NE(reflected, vertex.inputs.end()) << "no vertex input at location " << input.location;
            EXPECT_EQ(reflected->componentCount, input.components) << reflected->name;
            // The two characters are looked for anywhere in the name, not just at its start, so a
            // per-vertex input called "multi_uv" would fail too.
            EXPECT_EQ(reflected->name.find("i_"), std::string::npos)
                << "the per-vertex input \"" << reflected->name << "\" would be read per instance";
            perVertexBytes += 4 * reflected->componentCount;
        }
        EXPECT_EQ(perVertexBytes, contract.vertexStride) << "the per-vertex inputs must fill the pass's vertex";
        EXPECT_EQ(instanced, contract.instanceInputs);
        // The loop above looks up expected locations only; this total reveals an input the
        // contract doesn't know. Shaders:Forward must have 4 + 14 = 18.
        EXPECT_EQ(vertex.inputs.size(), contract.perVertex.size() + contract.instanceInputs);

        // Starts at 1 because CheckGlobalSet has covered set 0. This direction finds bindings the
        // shaders declare but the contract lacks; the loop after it finds the reverse.
        for (int set = 1; set < hv::kDescriptorSetCount; ++set)
            for (size_t i = 0; i < pipeline.sets[set].layoutBindings.size(); ++i)
            {
                const vk::DescriptorSetLayoutBinding& binding = pipeline.sets[set].layoutBindings[i];
                const auto required = std::find_if(contract.required.begin(), contract.required.end(),
                                                   [&](const Binding& b)
                                                   { return b.set == uint32_t(set) && b.binding == binding.binding; });
                ASSERT_NE(required, contract.required.end())
                    << "set " << set << ", binding " << binding.binding << " is not one the pass fills";
                EXPECT_TRUE(required->types.contains(static_cast<VkDescriptorType>(binding.descriptorType)))
                    << "set " << set << ", binding " << binding.binding;
                // The block sizes run parallel to the layout bindings, so the same index serves
                // both.
                EXPECT_GE(pipeline.sets[set].blockSizes[i], required->minBlockSize);
            }
        for (const Binding& required : contract.required)
        {
            const auto& bindings = pipeline.sets[required.set].layoutBindings;
            // A binding that neither stage declares any more is absent from the merged set and is
            // reported here.
            EXPECT_TRUE(std::any_of(bindings.begin(), bindings.end(),
                                    [&](const auto& b) { return b.binding == required.binding; }))
                << "set " << required.set << ", binding " << required.binding << " is missing";
        }
    }
}
} // namespace
