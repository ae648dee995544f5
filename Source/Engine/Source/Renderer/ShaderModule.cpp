/*
 * Turns a SPIR-V file into a Vulkan shader module and the pipeline stage record that refers to it.
 */
#include "Engine/Source/Renderer/ShaderModule.h"

#include "Engine/Source/Assets/ReadFileBytes.h"

#include <stdexcept>

namespace hv
{
vk::PipelineShaderStageCreateInfo ShaderModule::Load(const std::string& path, vk::ShaderStageFlagBits shaderStage,
                                                     Device& device)
{
    Destroy();
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    // SPIR-V is a stream of 32-bit words, so a 10-byte file is refused; the previous module is
    // already destroyed by then.
    if (bytes.empty() || bytes.size() % 4 != 0)
        throw std::runtime_error("Shader \"" + path + "\" is not SPIR-V: " + std::to_string(bytes.size()) +
                                 " bytes is not a whole number of 32-bit words");
    Link(&device);
    Get() = device.createShaderModule(
        vk::ShaderModuleCreateInfo({}, bytes.size(), reinterpret_cast<const uint32_t*>(bytes.data())));
    stage = shaderStage;
    return vk::PipelineShaderStageCreateInfo({}, stage, Get(), "main", nullptr);
}
} // namespace hv
