// The pass frame without a GPU: reflecting a pass's shaders into its set
// descriptions and vertex attributes, and finding its shader package.
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Renderer/Descriptors.h"
#include "Game/Rendering/PassFrame.h"
#include "Game/Rendering/Support/SourceAssets.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{
// Reflects two compiled probe shaders and compares the vertex attributes and descriptor sets that
// come back with tables written out by hand. The package tests look up shader files by package and
// pass name through Rendering::FindShaderPackage, first with a complete package and then with two
// that must throw. Packages live in AssetRegistry's static map, so the fixture takes the probe
// package out again after each test.
std::string FixtureShader(const std::string& name)
{
    return std::string(KORVANE_GAME_RENDERING_FIXTURE_DIR) + "/Probe/" + name;
}

TEST(PassFrameReflection, AttributesInstanceBindingsStageMergeAndEmptySets)
{
    const hv::ReflectedPipeline pass =
        hv::ReflectPipelineShaders({FixtureShader("Probe.vert.spv"), FixtureShader("Probe.frag.spv")});

    struct Attribute
    {
        uint32_t location, binding, offset;
        vk::Format format;
    };
    // Location 1 starts at byte 12 because location 0, before it in binding 0, takes three 4-byte
    // floats. Locations 2 and 3 each open a binding of their own, so their offsets start again at
    // 0.
    const Attribute expected[] = {
        {0, 0, 0, vk::Format::eR32G32B32Sfloat},
        {1, 0, 12, vk::Format::eR32G32Sfloat},
        {2, 1, 0, vk::Format::eR32G32B32A32Sfloat}, // "i_tint": per instance
        {3, 2, 0, vk::Format::eR32G32Sfloat},       // "a_multi_offset": "i_" inside the name
    };
    // An assertion, not an expectation: with fewer attributes the loop below would index past the
    // end.
    ASSERT_EQ(pass.vertexAttributes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE("location " + std::to_string(expected[i].location));
        EXPECT_EQ(pass.vertexAttributes[i].location, expected[i].location);
        EXPECT_EQ(pass.vertexAttributes[i].binding, expected[i].binding);
        EXPECT_EQ(pass.vertexAttributes[i].offset, expected[i].offset);
        EXPECT_EQ(pass.vertexAttributes[i].format, expected[i].format);
    }

    // Set 1 binding 0 is declared by both stages, once.
    ASSERT_EQ(pass.sets[1].layoutBindings.size(), 1u);
    EXPECT_EQ(pass.sets[1].layoutBindings[0].stageFlags,
              vk::ShaderStageFlagBits::eVertex | vk::ShaderStageFlagBits::eFragment);
    EXPECT_EQ(pass.sets[1].blockSizes[0], 16u);
    // Set 2 is unused, yet keeps its place; set 3 keeps its number.
    EXPECT_EQ(pass.sets[2].setNumber, -1);
    EXPECT_TRUE(pass.sets[2].layoutBindings.empty());
    EXPECT_EQ(pass.sets[3].setNumber, 3);
    ASSERT_EQ(pass.sets[3].layoutBindings.size(), 1u);
    EXPECT_EQ(pass.sets[3].layoutBindings[0].stageFlags, vk::ShaderStageFlags(vk::ShaderStageFlagBits::eFragment));
    // The global set comes from the shared include, alike in both stages.
    ASSERT_EQ(pass.sets[0].layoutBindings.size(), 3u);
    EXPECT_EQ(pass.sets[0].layoutBindings[2].descriptorCount, 100u);
}

class ShaderPackageTest : public ::testing::Test
{
  protected:
    // Erasing a name that is not there does nothing, so this also suits the test that creates no
    // such package.
    void TearDown() override { AssetRegistry::GetRegistryMap().erase("ProbeShaders"); }

    TestSupport::SourceAssets assets;
};

TEST_F(ShaderPackageTest, TheOutputPackageHoldsItsTwoStages)
{
    const Rendering::ShaderPackage package = Rendering::FindShaderPackage("Shaders:Output", "OutputPipeline");
    EXPECT_EQ(package.files.size(), 2u);
    EXPECT_NE(package.vertex.find("Output.vert.spv"), std::string::npos) << package.vertex;
    EXPECT_NE(package.fragment.find("Output.frag.spv"), std::string::npos) << package.fragment;
}

TEST_F(ShaderPackageTest, AMissingPackageOrStageIsAnErrorNamingThePackageAndThePass)
{
    // The test holds the package only weakly, so lock() below relies on the registry keeping it
    // alive.
    std::weak_ptr<AssetRegistry::Package> probe = AssetRegistry::CreatePackage("ProbeShaders");
    const auto fragment = std::make_shared<AssetRegistry::Asset>("Assets/Shaders/Output/Output.frag.spv");
    // Only the fragment stage goes in, so the lookup finds the package and then fails on its
    // vertex stage.
    probe.lock()->AddAsset(fragment, "Fragment");

    struct Case
    {
        const char* package;
        const char* expected;
    };
    for (const Case c : {Case{"Shaders:NoSuchPass", "not registered"}, Case{"ProbeShaders", "\"Vertex\""}})
    {
        try
        {
            (void)Rendering::FindShaderPackage(c.package, "ProbePipeline");
            // Reached only when the lookup returned; without this line a lookup that accepts a bad
            // package would pass unnoticed.
            ADD_FAILURE() << c.package << " was accepted";
        }
        catch (const std::runtime_error& error)
        {
            const std::string what = error.what();
            EXPECT_NE(what.find(c.package), std::string::npos) << what;
            EXPECT_NE(what.find("ProbePipeline"), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
}
} // namespace
