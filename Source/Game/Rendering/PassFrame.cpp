/*
 * Turns a shader package and a render target into a working pass, and records steps that passes
 * have in common. InitialisePass reflects the shaders into a descriptor record keyed by type;
 * WritePassSets, PassSetLayouts and RecordUniformUploads look that record up later, so they need
 * the same type. BuildPass joins set layouts, shader modules, PipelineState and PassTarget in one
 * Build call. Much of the create information points into its source objects, which must stay alive
 * and unmoved until that call returns. After a resize, RebuildPassTarget renews what depends on
 * the target.
 */
#include "Game/Rendering/PassFrame.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Game/Rendering/GameRenderingContext.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace Rendering
{
ShaderPackage FindShaderPackage(std::string_view package, std::string_view passName)
{
    const std::string where = "shader package \"" + std::string(package) + "\" of " + std::string(passName);
    std::shared_ptr<AssetRegistry::Package>* found = AssetRegistry::FindPackage(package);
    if (found == nullptr || !*found)
        throw std::runtime_error("The " + where + " is not registered in \"AssetRegistry.ini\"");
    // This copy shares ownership, so the package stays alive while its assets are read.
    const std::shared_ptr<AssetRegistry::Package> locked = *found;

    ShaderPackage result;
    result.name = std::string(package);
    const std::map<std::string, std::shared_ptr<AssetRegistry::Asset>> sorted(locked->GetAssets().begin(),
                                                                              locked->GetAssets().end());
    for (const auto& [name, asset] : sorted)
    {
        // A null asset is dropped here, so a null "Vertex" ends in the missing-stage error below
        // instead of being dereferenced.
        if (!asset)
            continue;
        std::string path = asset->GetOSPath().generic_string();
        if (name == "Vertex")
            result.vertex = path;
        else if (name == "Fragment")
            result.fragment = path;
        result.files.push_back(std::move(path));
    }
    // The pairs point at the strings in result; a package with a vertex module alone throws here
    // with "Fragment" in the message.
    for (const auto& [stage, path] : {std::pair{"Vertex", &result.vertex}, std::pair{"Fragment", &result.fragment}})
        if (path->empty())
            throw std::runtime_error("The " + where + " has no asset \"" + stage + "\"");
    return result;
}

void InitialisePass(hv::IGraphicsPipeline& pass, std::type_index type, hv::Device& device, std::string_view package)
{
    pass.Link(&device);
    const ShaderPackage shaders = FindShaderPackage(package, hv::PassName(type));
    hv::ReflectShaderBindings(device, type, shaders.files);
}

void WritePassSets(hv::Device& device, std::type_index type)
{
    hv::Descriptors::PipelineDescriptors& record = device.GetDescriptors().GetPipeline(type);
    // Set 0 is the global set and lives outside this record, so the loop starts at 1.
    for (int n = 1; n < hv::kDescriptorSetCount; ++n)
        record.sets[n].WriteAll(device);
}

std::array<vk::DescriptorSetLayout, hv::kDescriptorSetCount> PassSetLayouts(hv::Descriptors& descriptors,
                                                                            std::type_index type)
{
    hv::Descriptors::PipelineDescriptors& record = descriptors.GetPipeline(type);
    std::array<vk::DescriptorSetLayout, hv::kDescriptorSetCount> layouts;
    layouts[0] = descriptors.globalSet.layout.Get();
    for (int n = 1; n < hv::kDescriptorSetCount; ++n)
    {
        // A set that the shaders leave empty still needs a layout here, so a null handle means
        // that the reflection has not run for this type.
        if (!record.sets[n].layout.Get())
            throw std::logic_error("The pass " + hv::PassName(type) + " has no layout for set " + std::to_string(n) +
                                   ": it must be initialised before its pipeline is made");
        layouts[n] = record.sets[n].layout.Get();
    }
    if (!layouts[0])
        throw std::logic_error("The global set must be built before the pipeline layout of " + hv::PassName(type));
    return layouts;
}

void RecordUniformUploads(vk::CommandBuffer commandBuffer, hv::Descriptors& descriptors, std::type_index type,
                          uint32_t imageIndex)
{
    hv::Descriptors::PipelineDescriptors& record = descriptors.GetPipeline(type);
    for (int n = 1; n < hv::kDescriptorSetCount; ++n)
        for (auto& [number, binding] : record.sets[n].bindings)
            binding.RecordUpload(commandBuffer, imageIndex);
    // One global memory barrier, naming no buffer, covers all the copies above; without it the
    // shaders could read a uniform buffer before the transfer has written it. Vulkan allows no
    // buffer copies inside a render pass, so the whole function has to be called before one
    // begins.
    const vk::MemoryBarrier uploaded(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eUniformRead);
    commandBuffer.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer,
                                  vk::PipelineStageFlagBits::eVertexShader | vk::PipelineStageFlagBits::eFragmentShader,
                                  {}, uploaded, {}, {});
}

void PassShaders::Load(const ShaderPackage& package, hv::Device& device)
{
    stages[0] = vertex.Load(package.vertex, vk::ShaderStageFlagBits::eVertex, device);
    stages[1] = fragment.Load(package.fragment, vk::ShaderStageFlagBits::eFragment, device);
}

// Vulkan lets shader modules go once the pipeline is made. The entries in stages are not reset, so
// Load must run again before they serve another pipeline.
void PassShaders::Release() noexcept
{
    vertex.Destroy();
    fragment.Destroy();
}

// Fills the parts that hold plain values. The structures that point at other members, such as
// vertexInput and blendState, wait for CreateInfo, so a pass can still change attributes or
// blending after construction. The depth-stencil values have no effect until hasDepthStencil is
// set.
PipelineState::PipelineState(vk::Extent2D extent, uint32_t vertexStride,
                             const std::vector<vk::VertexInputAttributeDescription>& vertexAttributes)
    : vertexBinding(0, vertexStride, vk::VertexInputRate::eVertex), attributes(vertexAttributes),
      assembly({}, vk::PrimitiveTopology::eTriangleList, VK_FALSE),
      viewport(0.0f, 0.0f, static_cast<float>(extent.width), static_cast<float>(extent.height), 0.0f, 1.0f),
      scissor({0, 0}, extent), raster({}, VK_FALSE, VK_FALSE, vk::PolygonMode::eFill, vk::CullModeFlagBits::eNone,
                                      vk::FrontFace::eCounterClockwise, VK_FALSE, 0.0f, 0.0f, 0.0f, 1.0f),
      multisample({}, vk::SampleCountFlagBits::e1), depthStencil({}, VK_FALSE, VK_FALSE, vk::CompareOp::eAlways),
      blend(VK_FALSE, vk::BlendFactor::eSrcAlpha, vk::BlendFactor::eOneMinusSrcAlpha, vk::BlendOp::eAdd,
            vk::BlendFactor::eOne, vk::BlendFactor::eZero, vk::BlendOp::eAdd,
            vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG | vk::ColorComponentFlagBits::eB |
                vk::ColorComponentFlagBits::eA),
      dynamicStates{vk::DynamicState::eViewport, vk::DynamicState::eScissor}
{
}

// Call it after the last change to the vectors: their addresses and lengths are taken here, so an
// attribute added later would not be counted. Layout and render pass stay empty, since BuildPass
// hands those to Build separately.
vk::GraphicsPipelineCreateInfo PipelineState::CreateInfo(const PassShaders& shaders)
{
    // Starting the list afresh keeps a second call from adding the extra bindings twice.
    bindings.assign(1, vertexBinding);
    bindings.insert(bindings.end(), extraBindings.begin(), extraBindings.end());
    vertexInput = vk::PipelineVertexInputStateCreateInfo({}, bindings, attributes);
    viewportState = vk::PipelineViewportStateCreateInfo({}, viewport, scissor);
    blendState = vk::PipelineColorBlendStateCreateInfo({}, VK_FALSE, vk::LogicOp::eCopy, blend);
    dynamicState = vk::PipelineDynamicStateCreateInfo({}, dynamicStates);
    return vk::GraphicsPipelineCreateInfo({}, shaders.stages, &vertexInput, &assembly, nullptr, &viewportState, &raster,
                                          &multisample, hasDepthStencil ? &depthStencil : nullptr, &blendState,
                                          &dynamicState);
}

void BuildPass(hv::IGraphicsPipeline& pass, std::type_index type, std::string_view package, PipelineState& state,
               const PassTarget& target)
{
    hv::Device& device = *pass.GetOwner();
    const std::string name = hv::PassName(type);
    // Lives to the end of the function, so the modules outlast Build and are also destroyed when
    // something below throws.
    PassShaders shaders;
    shaders.Load(FindShaderPackage(package, name), device);

    const auto setLayouts = PassSetLayouts(device.GetDescriptors(), type);
    // A pass without push constants has no range: a zero-sized one is invalid.
    const uint32_t rangeCount = pass.pushConstants.size > 0 ? 1u : 0u;
    const vk::PipelineLayoutCreateInfo layoutInfo({}, static_cast<uint32_t>(setLayouts.size()), setLayouts.data(),
                                                  rangeCount, &pass.pushConstants);
    const uint32_t imageCount = static_cast<uint32_t>(device.GetSwapchainImageCount());
    const vk::CommandBufferAllocateInfo allocateInfo(device.GetCommandPool().Get(), vk::CommandBufferLevel::ePrimary,
                                                     imageCount);
    // A template with the common extent: the render pass is still to be made and the views differ
    // per image, so Build gets both separately.
    const vk::FramebufferCreateInfo frameBufferInfo({}, nullptr, {}, target.extent.width, target.extent.height, 1);
    const vk::Result result =
        pass.Build(allocateInfo, target.renderPass, layoutInfo, state.CreateInfo(shaders), vk::SemaphoreCreateInfo(),
                   frameBufferInfo, target.extent, target.clearValues, target.views, imageCount,
                   device.GetCommandPool(), device, target.sharedAttachments);
    if (result != vk::Result::eSuccess)
        throw std::runtime_error(name + ": vkCreateGraphicsPipelines failed with " + vk::to_string(result));
}

// The kept pipeline works with the new render pass only if the two are compatible in Vulkan's
// sense, so attachment formats and sample counts must match those it was built with. A new extent
// is no obstacle where viewport and scissor are dynamic, as PipelineState sets them up.
void RebuildPassTarget(hv::IGraphicsPipeline& pass, const PassTarget& target)
{
    hv::Device& device = *pass.GetOwner();
    pass.renderPass.Destroy();
    pass.frameBuffers.clear();
    pass.renderPass.Create(target.renderPass, target.extent, target.clearValues, device);
    pass.CreateFrameBuffers(target.views, target.views.size(),
                            vk::FramebufferCreateInfo({}, nullptr, {}, target.extent.width, target.extent.height, 1),
                            target.sharedAttachments);
    // A new swapchain may have another image count, so the number is read from the device again.
    pass.commandBuffers.Allocate(vk::CommandBufferAllocateInfo(device.GetCommandPool().Get(),
                                                               vk::CommandBufferLevel::ePrimary,
                                                               static_cast<uint32_t>(device.GetSwapchainImageCount())),
                                 device.GetCommandPool());
}

vk::RenderPassCreateInfo SceneAttachments::Describe(vk::Format colourFormat, vk::Format depthFormat, bool first,
                                                    vk::AttachmentStoreOp depthStore)
{
    // Load operation and initial layout change together: an undefined initial layout lets the old
    // contents be discarded, which suits a clear but would lose a picture that is to be loaded.
    // With first false, colour is loaded from eColorAttachmentOptimal, the layout in which this
    // description also leaves it.
    const vk::AttachmentLoadOp load = first ? vk::AttachmentLoadOp::eClear : vk::AttachmentLoadOp::eLoad;
    attachments[0] =
        vk::AttachmentDescription({}, colourFormat, vk::SampleCountFlagBits::e1, load, vk::AttachmentStoreOp::eStore,
                                  vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                  first ? vk::ImageLayout::eUndefined : vk::ImageLayout::eColorAttachmentOptimal,
                                  vk::ImageLayout::eColorAttachmentOptimal);
    attachments[1] =
        vk::AttachmentDescription({}, depthFormat, vk::SampleCountFlagBits::e1, load, depthStore,
                                  vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                  first ? vk::ImageLayout::eUndefined : vk::ImageLayout::eDepthStencilAttachmentOptimal,
                                  vk::ImageLayout::eDepthStencilAttachmentOptimal);
    // Indices 0 and 1 follow the frame buffer order, per-image view first and shared depth view
    // second, and the order of SceneClearValues.
    colourReference = vk::AttachmentReference(0, vk::ImageLayout::eColorAttachmentOptimal);
    depthReference = vk::AttachmentReference(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
    subpass = vk::SubpassDescription({}, vk::PipelineBindPoint::eGraphics, {}, colourReference, {}, &depthReference);
    return vk::RenderPassCreateInfo({}, attachments, subpass);
}

const std::vector<vk::ClearValue>& SceneClearValues()
{
    // Built on the first call and kept for the program's life, so the reference stays valid.
    // Vulkan finds clear values by attachment index, so colour must come before depth; for
    // attachments that are loaded it ignores them.
    static const std::vector<vk::ClearValue> values = {
        vk::ClearColorValue(std::array<float, 4>{0.039f, 0.035f, 0.054f, 1.0f}), vk::ClearDepthStencilValue(1.0f, 0)};
    return values;
}

// The target holds plain view handles and a copy of the extent, so it goes stale if the context
// remakes its attachments; take a new one before RebuildPassTarget.
PassTarget SceneTarget(hv::IGraphicsPipeline& pass, std::string_view passName,
                       const vk::RenderPassCreateInfo& renderPass)
{
    hv::Renderer& renderer = *pass.GetRenderer();
    GameRenderingContext* context = renderer.GetRenderingContext<GameRenderingContext>();
    if (context == nullptr)
        throw std::logic_error(std::string(passName) + ": the renderer has no GameRenderingContext to draw into");
    // The one scene colour view is repeated for every swapchain image: with 3 images, views holds
    // the same handle three times.
    PassTarget target{renderPass,
                      std::vector<vk::ImageView>(pass.GetOwner()->GetSwapchainImageCount(),
                                                 context->GetTarget(GameRenderingContext::SceneColour).view.Get()),
                      renderer.GetSwapchain()->extent,
                      SceneClearValues(),
                      {context->GetTarget(GameRenderingContext::SceneDepth).view.Get()}};
    return target;
}

void CreateFrameBuffers(hv::Device& device, vk::RenderPass renderPass, const PassTarget& target,
                        std::vector<hv::FrameBuffer>& frameBuffers)
{
    frameBuffers.clear();
    frameBuffers.resize(target.views.size());
    std::vector<vk::ImageView> attachments;
    for (size_t i = 0; i < target.views.size(); ++i)
    {
        // Replaces the list left by the previous image. With one shared depth view, each frame
        // buffer gets its own view at 0 and the depth at 1, as SceneAttachments numbers them.
        attachments.assign(1, target.views[i]);
        attachments.insert(attachments.end(), target.sharedAttachments.begin(), target.sharedAttachments.end());
        frameBuffers[i].Create(device, vk::FramebufferCreateInfo({}, renderPass, attachments, target.extent.width,
                                                                 target.extent.height, 1));
    }
}

bool OpensScenePicture(const hv::IGraphicsPipeline& pass, PassSlot slot)
{
    const GameRenderingContext* context = pass.GetRenderer()->GetRenderingContext<GameRenderingContext>();
    // Without a game context no earlier drawing is known of, so the pass counts as the opener.
    return context == nullptr || !context->SceneColourDrawnBefore(slot);
}

// PipelineState declares both states dynamic, so a pipeline made from it ignores the viewport and
// scissor stored there, and each command buffer must set them before it draws. This lets one
// pipeline serve a new extent after a resize.
void SetViewportAndScissor(vk::CommandBuffer commandBuffer, vk::Extent2D extent)
{
    commandBuffer.setViewport(
        0, vk::Viewport(0.0f, 0.0f, static_cast<float>(extent.width), static_cast<float>(extent.height), 0.0f, 1.0f));
    commandBuffer.setScissor(0, vk::Rect2D({0, 0}, extent));
}
} // namespace Rendering
