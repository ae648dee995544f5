#pragma once
// What every pass of the game's frame does the same way.
//
// A pass is an hv::IGraphicsPipeline whose shaders come from one shader
// package of the asset registry ("Shaders:Output", "Shaders:Debug", ...): a
// folder asset holding exactly the compiled "Vertex" and "Fragment" modules.
// The context drives every pass through one order (GameRenderingContext.h):
//
//   Initialise (InitialisePass: owner link, reflection of the package into the
//   pass class's descriptor record) -> the global set is built and written ->
//   CreatePipeline (WritePassSets, uniform sets, PassSetLayouts, PassShaders,
//   hv::IGraphicsPipeline::Build) -> every frame Update, UpdateUniforms, Record
//   (RecordUniformUploads before the render pass) -> Rebuild after a resize.
//
// The pipeline layout of every pass is [global set 0, its set 1, 2, 3], empty
// sets included, so that a set's number in the shaders is its place in the
// layout whatever the pass declares.

#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/Device.h"
#include "Engine/Source/Renderer/Mesh.h"
#include "Engine/Source/Renderer/ShaderModule.h"

#include <array>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>
#include <vulkan/vulkan.hpp>

enum class PassSlot : uint8_t;

namespace Rendering
{
// The package's compiled modules. Every asset is reflected (in asset-name
// order, so the result does not depend on the registry's hash order); the
// pipeline is made from the two named stages.
struct ShaderPackage
{
    std::string name;
    std::vector<std::string> files;
    std::string vertex;
    std::string fragment;
};

// Looks the package up. Throws std::runtime_error naming the package and the
// pass when the package is missing or lacks "Vertex" or "Fragment".
ShaderPackage FindShaderPackage(std::string_view package, std::string_view passName);

// Initialise's common body: the device becomes the pass's owner and the
// package's shaders are reflected into the descriptor record of `type`.
void InitialisePass(hv::IGraphicsPipeline& pass, std::type_index type, hv::Device& device, std::string_view package);

// Writes every pending descriptor of the pass's sets 1 to 3 for every image.
void WritePassSets(hv::Device& device, std::type_index type);

// The global set-0 layout, then the pass's own layouts of sets 1, 2 and 3.
std::array<vk::DescriptorSetLayout, hv::kDescriptorSetCount> PassSetLayouts(hv::Descriptors& descriptors,
                                                                            std::type_index type);

// Records, for the image, the staging-to-device copy of every changed uniform
// buffer of sets 1 to 3, then one barrier that makes them visible to the
// vertex and fragment stages. The barrier is recorded even without a copy, so
// every pass's recording has the same shape.
void RecordUniformUploads(vk::CommandBuffer commandBuffer, hv::Descriptors& descriptors, std::type_index type,
                          uint32_t imageIndex);

// The two shader modules of a package; Load makes both, the destructor (or
// Release, once the pipeline exists) destroys them.
struct PassShaders
{
    void Load(const ShaderPackage& package, hv::Device& device);
    void Release() noexcept;

    hv::ShaderModule vertex;
    hv::ShaderModule fragment;
    std::array<vk::PipelineShaderStageCreateInfo, 2> stages;
};

// The fixed-function state of a pass, with the values most passes share:
// triangle list; viewport and scissor over the extent, both dynamic; fill, no
// culling, counter-clockwise front faces, line width 1; one sample; depth test
// and writes off; one colour attachment, blending off (its factors set for
// alpha blending), writing RGBA. A pass changes what differs, then takes the
// create information, which points into this object.
struct PipelineState
{
    PipelineState(vk::Extent2D extent, uint32_t vertexStride,
                  const std::vector<vk::VertexInputAttributeDescription>& attributes);
    PipelineState(const PipelineState&) = delete;
    PipelineState& operator=(const PipelineState&) = delete;

    vk::GraphicsPipelineCreateInfo CreateInfo(const PassShaders& shaders);

    vk::VertexInputBindingDescription vertexBinding;
    // Bindings after binding 0 (instance data), in binding order.
    std::vector<vk::VertexInputBindingDescription> extraBindings;
    std::vector<vk::VertexInputBindingDescription> bindings; // filled by CreateInfo
    std::vector<vk::VertexInputAttributeDescription> attributes;
    vk::PipelineVertexInputStateCreateInfo vertexInput;
    vk::PipelineInputAssemblyStateCreateInfo assembly;
    vk::Viewport viewport;
    vk::Rect2D scissor;
    vk::PipelineViewportStateCreateInfo viewportState;
    vk::PipelineRasterizationStateCreateInfo raster;
    vk::PipelineMultisampleStateCreateInfo multisample;
    vk::PipelineDepthStencilStateCreateInfo depthStencil;
    bool hasDepthStencil = false; // without it no depth-stencil state is given
    vk::PipelineColorBlendAttachmentState blend;
    vk::PipelineColorBlendStateCreateInfo blendState;
    std::vector<vk::DynamicState> dynamicStates;
    vk::PipelineDynamicStateCreateInfo dynamicState;
};

// The target a pass renders into: its render pass, one view per swapchain
// image (attachment 0 of that image's frame buffer), the attachments every
// frame buffer shares after it (the scene depth, say), the extent and the
// clear values (one per attachment the render pass clears).
struct PassTarget
{
    vk::RenderPassCreateInfo renderPass;
    std::vector<vk::ImageView> views;
    vk::Extent2D extent;
    std::vector<vk::ClearValue> clearValues;
    std::vector<vk::ImageView> sharedAttachments;
};

// The scene colour and depth attachments as the scene passes after the first
// use them: both loaded and kept in their attachment layouts, or, for a pass
// that opens the picture (`first`), cleared from an undefined layout. One
// subpass over both; the create information points into this object.
struct SceneAttachments
{
    vk::RenderPassCreateInfo Describe(vk::Format colourFormat, vk::Format depthFormat, bool first,
                                      vk::AttachmentStoreOp depthStore);

    std::array<vk::AttachmentDescription, 2> attachments;
    vk::AttachmentReference colourReference;
    vk::AttachmentReference depthReference;
    vk::SubpassDescription subpass;
};

// The clear values of the scene passes: the game's clear colour, depth 1.
const std::vector<vk::ClearValue>& SceneClearValues();

// A target over the context's scene colour (one view per swapchain image) and
// scene depth. Throws std::logic_error naming the pass when the renderer has
// no GameRenderingContext.
PassTarget SceneTarget(hv::IGraphicsPipeline& pass, std::string_view passName,
                       const vk::RenderPassCreateInfo& renderPass);

// One frame buffer per view of the target (then its shared attachments) on a
// render pass other than the pass's own, replacing what `frameBuffers` held.
void CreateFrameBuffers(hv::Device& device, vk::RenderPass renderPass, const PassTarget& target,
                        std::vector<hv::FrameBuffer>& frameBuffers);

// CreatePipeline's common tail: the shaders of the package, the layout
// [global 0, own 1, 2, 3] with the pass's push-constant range, and
// hv::IGraphicsPipeline::Build over the target. Throws naming the pass when
// the pipeline cannot be made.
void BuildPass(hv::IGraphicsPipeline& pass, std::type_index type, std::string_view package, PipelineState& state,
               const PassTarget& target);

// Rebuild's common body: the render pass and frame buffers again over the
// target (the pipeline, its layout and the semaphores are kept), and the
// command buffers allocated again.
void RebuildPassTarget(hv::IGraphicsPipeline& pass, const PassTarget& target);

// Binds the mesh's vertex buffer at binding 0 and, when it has indices, its
// 32-bit index buffer.
template <typename V> void BindMesh(vk::CommandBuffer commandBuffer, const hv::Mesh<V>& mesh)
{
    commandBuffer.bindVertexBuffers(0, mesh.vertexBuffer.Get(), vk::DeviceSize{0});
    if (mesh.indexBuffer.indexCount > 0)
        commandBuffer.bindIndexBuffer(mesh.indexBuffer.Get(), 0, vk::IndexType::eUint32);
}

// One instance of the bound mesh: indexed when it has indices, else by its vertex count.
template <typename V> void DrawMesh(vk::CommandBuffer commandBuffer, const hv::Mesh<V>& mesh)
{
    if (mesh.indexBuffer.indexCount > 0)
        commandBuffer.drawIndexed(mesh.indexBuffer.indexCount, 1, 0, 0, 0);
    else
        commandBuffer.draw(mesh.vertexBuffer.vertexCount, 1, 0, 0);
}

// True when the pass in `slot` opens the frame's picture (no earlier pass of
// the renderer's game context draws the scene colour, so this one clears it).
// A scene pass with nothing to draw leaves its render pass out of the frame,
// which keeps the picture as it is, unless it is this opener.
bool OpensScenePicture(const hv::IGraphicsPipeline& pass, PassSlot slot);

// The usual viewport and scissor over an extent, depth 0 to 1.
void SetViewportAndScissor(vk::CommandBuffer commandBuffer, vk::Extent2D extent);
} // namespace Rendering
