/*
 * Loads shader files through hv::ShaderModule on a real device, covering a good load, a second
 * load into the same object and two that fail. Compiled gives the path of a prebuilt shader, while
 * the failure test makes its own file in a temporary directory. The device comes from the
 * RendererTest fixture.
 */
#include "Engine/Renderer/Support/RendererTest.h"
#include "Engine/Source/Renderer/ShaderModule.h"
#include "Support/TestSupport.h"

#include <fstream>
#include <gmock/gmock.h>

namespace
{
using GpuTest::RendererTest;

std::string Compiled(const char* name)
{
    // The current directory serves when the variable is not set.
    const char* dir = std::getenv("KORVANE_TEST_SHADER_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

using ShaderModuleTest = RendererTest;

TEST_F(ShaderModuleTest, LoadsAStageRecordAndReplacesOnReload)
{
    hv::ShaderModule module;
    vk::PipelineShaderStageCreateInfo first =
        module.Load(Compiled("Clear.vert.spv"), vk::ShaderStageFlagBits::eVertex, GetDevice());
    EXPECT_EQ(first.stage, vk::ShaderStageFlagBits::eVertex);
    EXPECT_EQ(first.module, module.Get());
    EXPECT_STREQ(first.pName, "main");
    EXPECT_EQ(first.pSpecializationInfo, nullptr);

    // The first module is destroyed before the second is made; a leak or a
    // double destroy would show in the validation log.
    vk::PipelineShaderStageCreateInfo second =
        module.Load(Compiled("Clear.frag.spv"), vk::ShaderStageFlagBits::eFragment, GetDevice());
    EXPECT_EQ(second.stage, vk::ShaderStageFlagBits::eFragment);
    EXPECT_EQ(module.stage, vk::ShaderStageFlagBits::eFragment);
}

TEST_F(ShaderModuleTest, AFileThatIsNotSpirvWordsIsRefused)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "odd.spv").string();
    // Five bytes are not a whole number of SPIR-V's 32-bit words, so this cannot be a module.
    std::ofstream(path) << "abcde";
    hv::ShaderModule module;
    EXPECT_THAT([&] { module.Load(path, vk::ShaderStageFlagBits::eVertex, GetDevice()); },
                testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(path)));
    EXPECT_THROW(module.Load((dir / "missing.spv").string(), vk::ShaderStageFlagBits::eVertex, GetDevice()),
                 std::runtime_error);
    // After both failures the wrapper still holds no handle.
    EXPECT_FALSE(module.Get());
}
} // namespace
