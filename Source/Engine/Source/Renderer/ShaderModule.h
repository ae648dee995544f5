#pragma once
// A compiled SPIR-V shader and its stage. Loading again replaces the module.

#include "Engine/Source/Renderer/DeviceHandle.h"

#include <string>
#include <vulkan/vulkan.hpp>

namespace hv
{
class ShaderModule : public DeviceHandle<vk::ShaderModule>
{
  public:
    // Reads the file, creates the module and returns its stage record with
    // entry point "main". Throws naming the file when it cannot be read.
    vk::PipelineShaderStageCreateInfo Load(const std::string& path, vk::ShaderStageFlagBits stage, Device& device);

    vk::ShaderStageFlagBits stage = vk::ShaderStageFlagBits::eVertex;
};
} // namespace hv
