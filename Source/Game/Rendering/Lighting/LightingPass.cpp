/*
 * Holds the non-template helpers that a lighting pass calls while it is built and while a frame is
 * recorded. ShadowPipeline's CreatePipeline ends in BuildLightingPass, its UpdateUniforms takes
 * the matrix from LastCameraMatrix, and its Record sizes the atlas area by CountLights and places
 * each light with LightWorldPosition. Nothing is remembered here between calls.
 */
#include "Game/Rendering/Lighting/LightingPass.h"

#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/GameContextOf.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/QueryCount.h"

#include <stdexcept>
#include <string>

namespace Lighting
{
// Has to cover the same lights as ForEachLight, since Record turns this number into the part of
// the atlas it loads and stores.
uint64_t CountLights()
{
    return Rendering::CountInLiveSpaces<CTransform, CLight>();
}

glm::vec2 LightWorldPosition(X::Space& space, X::Entity entity)
{
    return TransformHandle::MakeInWorld(space, entity).GetWorldPosition();
}

glm::mat4 LastCameraMatrix()
{
    glm::mat4 matrix(1.0f);
    X::Internal::Query<CCamera>::ForEach([&](X::Entity, CCamera& camera) { matrix = camera.GetViewProjection(); });
    return matrix;
}

void BuildLightingPass(hv::IGraphicsPipeline& pass, std::type_index type, std::string_view package,
                       Rendering::PipelineState& state, const Rendering::PassTarget& target,
                       std::span<const vk::PushConstantRange> pushRanges)
{
    hv::Device& device = *pass.GetOwner();
    const std::string name = hv::PassName(type);
    Rendering::PassShaders shaders;
    shaders.Load(Rendering::FindShaderPackage(package, name), device);

    const auto setLayouts = Rendering::PassSetLayouts(device.GetDescriptors(), type);
    // layoutInfo keeps pointers into setLayouts and pushRanges, so both must stay alive until
    // Build has returned.
    const vk::PipelineLayoutCreateInfo layoutInfo({}, setLayouts, pushRanges);
    const uint32_t imageCount = static_cast<uint32_t>(device.GetSwapchainImageCount());
    const vk::CommandBufferAllocateInfo allocateInfo(device.GetCommandPool().Get(), vk::CommandBufferLevel::ePrimary,
                                                     imageCount);
    // The render pass and the attachments are left empty here; Build receives them separately as
    // target.renderPass and target.views.
    const vk::FramebufferCreateInfo frameBufferInfo({}, nullptr, {}, target.extent.width, target.extent.height, 1);
    const vk::Result result =
        pass.Build(allocateInfo, target.renderPass, layoutInfo, state.CreateInfo(shaders), vk::SemaphoreCreateInfo(),
                   frameBufferInfo, target.extent, target.clearValues, target.views, target.views.size(),
                   device.GetCommandPool(), device, target.sharedAttachments);
    // Throws on any code but eSuccess, Vulkan's positive status codes included.
    if (result != vk::Result::eSuccess)
        throw std::runtime_error(name + ": vkCreateGraphicsPipelines failed with " + vk::to_string(result));
}

hv::FrameBufferAttachment& FindLightAtlas(hv::IGraphicsPipeline& pass)
{
    return GameContextOf(pass).lightAtlas;
}
} // namespace Lighting
