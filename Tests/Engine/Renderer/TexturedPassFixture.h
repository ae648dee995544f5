/*
 * Renders a textured quad offscreen and hands the result to a test as RGBA bytes. Draw is the
 * whole path: it flushes pending descriptor writes, sets the push constants, lets the pass record
 * its commands, submits them, waits for the device and copies the target out. The pass holds the
 * target and shader modules, while the fixture holds the pass and drives its setup. Derived
 * fixtures must supply the texture for slot 0 and may reflect further passes before the global set
 * is built.
 */
#pragma once
// A test pass for the renderer's resource tests: it draws the shared sprite
// quad over a 64 by 64 attachment, sampling one slot of the global texture
// array within a texture-coordinate rectangle, and reads the attachment back.
// TexturedPassTest sets up the calling order of a rendering context: reflect
// every pass, build the global set, put the missing texture into slot 0, write
// the global set, then make the pipeline.
#include "Engine/Renderer/Support/RendererTest.h"
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/FrameBufferAttachment.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/ShaderModule.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Engine/Source/Renderer/UniformSet.h"
#include "Support/TestSupport.h"

#include <array>
#include <cstring>
#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

namespace ResourceTest
{
inline std::string ShaderPath(const std::string& name)
{
    return std::string(KORVANE_RESOURCE_SHADER_DIR) + "/" + name;
}

constexpr vk::Extent2D kExtent{64, 64};
using Pixels = std::vector<uint8_t>;

// Copied byte for byte to the fragment shader, with uvRect at offset 0 and slot at offset 16. A
// member moved or added here needs the same change in the shader's block.
struct PushConstants
{
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    int32_t slot = 0;
};

// Draws the sprite quad over the whole target with the texture of one slot.
class TexturedPass : public hv::IGraphicsPipeline
{
  public:
    void Initialise(hv::Device& device) override
    {
        // CreatePipeline and Record get the device back through GetOwner, so the owner has to be
        // set here. Only reflection happens at this point: the pipeline layout needs the global
        // set's layout, which is built after every pass has reflected.
        SetOwner(&device);
        hv::ReflectShaderBindings(*this,
                                  {ShaderPath("Textured/Textured.vert.spv"), ShaderPath("Textured/Textured.frag.spv")});
    }

    void CreatePipeline() override
    {
        hv::Device& device = *GetOwner();
        hv::Descriptors& descriptors = device.GetDescriptors();
        // Starts at 1 because set 0 is the global set, which the fixture writes itself.
        for (int n = 1; n < hv::kDescriptorSetCount; ++n)
            descriptors.GetSet<TexturedPass>(n).WriteAll(device);

        // Colour attachment usage is for the draw, transfer source usage for copying the result
        // out. One mip level, one layer and one sample, so the read-back needs no resolve.
        vk::ImageCreateInfo imageInfo({}, vk::ImageType::e2D, vk::Format::eR8G8B8A8Unorm,
                                      {kExtent.width, kExtent.height, 1}, 1, 1, vk::SampleCountFlagBits::e1,
                                      vk::ImageTiling::eOptimal,
                                      vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eTransferSrc);
        target.Create(vk::Format::eR8G8B8A8Unorm, vk::ImageAspectFlagBits::eColor, imageInfo, vk::SamplerCreateInfo(),
                      device);

        // An undefined initial layout lets the driver discard the old contents, which is fine
        // because the attachment is cleared. The final layout is the one Draw passes to ReadImage;
        // change both together.
        const vk::AttachmentDescription attachment({}, vk::Format::eR8G8B8A8Unorm, vk::SampleCountFlagBits::e1,
                                                   vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eStore,
                                                   vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                                   vk::ImageLayout::eUndefined, vk::ImageLayout::eTransferSrcOptimal);
        const vk::AttachmentReference colour(0, vk::ImageLayout::eColorAttachmentOptimal);
        const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, colour);
        // The first dependency holds the new colour writes back until an earlier read-back of the
        // same target is done. The second makes the finished colours visible to the copy that
        // follows the pass.
        const std::array dependencies = {
            vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eTransfer,
                                  vk::PipelineStageFlagBits::eColorAttachmentOutput, vk::AccessFlagBits::eTransferRead,
                                  vk::AccessFlagBits::eColorAttachmentWrite),
            vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                                  vk::PipelineStageFlagBits::eTransfer, vk::AccessFlagBits::eColorAttachmentWrite,
                                  vk::AccessFlagBits::eTransferRead)};
        // This and the other create-info structs keep pointers to the locals they are given, so
        // those locals must stay alive until Build has been called.
        const vk::RenderPassCreateInfo renderPassInfo({}, attachment, subpass, dependencies);

        // The stage flags, offset and size must agree with the pushConstants call in Record.
        pushConstants = vk::PushConstantRange(vk::ShaderStageFlagBits::eFragment, 0, sizeof(PushConstants));
        // A layout's position in this list is its set number, so the global layout goes first as
        // set 0.
        std::vector<vk::DescriptorSetLayout> setLayouts = {descriptors.globalSet.layout.Get()};
        for (int n = 1; n < hv::kDescriptorSetCount; ++n)
            if (descriptors.GetSet<TexturedPass>(n).layout.IsValid())
                setLayouts.push_back(descriptors.GetSet<TexturedPass>(n).layout.Get());
        // Counts the global layout too, so it is 1 when the pass has no valid set of its own.
        layoutCount = setLayouts.size();
        const vk::PipelineLayoutCreateInfo layoutInfo({}, setLayouts, pushConstants);

        const std::array stages = {
            vertex.Load(ShaderPath("Textured/Textured.vert.spv"), vk::ShaderStageFlagBits::eVertex, device),
            fragment.Load(ShaderPath("Textured/Textured.frag.spv"), vk::ShaderStageFlagBits::eFragment, device)};
        const vk::VertexInputBindingDescription vertexBinding(0, sizeof(hv::Vertex), vk::VertexInputRate::eVertex);
        // The attributes come from shader reflection, so Initialise must have run. They are read
        // from binding 0, whose stride is one hv::Vertex.
        const auto& attributes = descriptors.GetPipeline(typeid(TexturedPass)).vertexAttributes;
        const vk::PipelineVertexInputStateCreateInfo vertexInput({}, vertexBinding, attributes);
        const vk::PipelineInputAssemblyStateCreateInfo assembly({}, vk::PrimitiveTopology::eTriangleList);
        const vk::Viewport viewport(0, 0, kExtent.width, kExtent.height, 0, 1);
        const vk::Rect2D scissor({0, 0}, kExtent);
        // Viewport and scissor are baked in, as no dynamic state is given. The pipeline therefore
        // fits only a target of kExtent.
        const vk::PipelineViewportStateCreateInfo viewportState({}, viewport, scissor);
        vk::PipelineRasterizationStateCreateInfo raster;
        // The fixture's projection mirrors y, which reverses the winding of the triangles. Without
        // culling the quad is drawn whichever way it faces.
        raster.cullMode = vk::CullModeFlagBits::eNone;
        // The struct's default is 0, but Vulkan requires 1.0 unless the wide lines feature is
        // enabled.
        raster.lineWidth = 1.0f;
        const vk::PipelineMultisampleStateCreateInfo multisample;
        vk::PipelineColorBlendAttachmentState blend;
        // The default mask is empty and would write no channel at all. Blending itself stays off,
        // so the shader's output replaces the clear colour, alpha included.
        blend.colorWriteMask = vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
                               vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA;
        const vk::PipelineColorBlendStateCreateInfo blendState({}, false, vk::LogicOp::eCopy, blend);
        const vk::PipelineDepthStencilStateCreateInfo depthStencil; // no depth attachment; all tests off
        const vk::GraphicsPipelineCreateInfo pipelineInfo({}, stages, &vertexInput, &assembly, nullptr, &viewportState,
                                                          &raster, &multisample, &depthStencil, &blendState);

        // One framebuffer per swapchain image, all viewing the same target. Whichever image index
        // is current, the draw ends up in the attachment that is read back.
        const size_t imageCount = device.GetSwapchainImageCount();
        const std::vector<vk::ImageView> views(imageCount, target.view.Get());
        // Render pass and attachments are left empty here; Build receives the render pass
        // description and the views as separate arguments.
        const vk::FramebufferCreateInfo frameBufferInfo({}, nullptr, {}, kExtent.width, kExtent.height, 1);
        const vk::CommandBufferAllocateInfo allocateInfo(
            device.GetCommandPool().Get(), vk::CommandBufferLevel::ePrimary, static_cast<uint32_t>(imageCount));
        // Pixels the quad leaves uncovered read back as (51, 102, 153, 255), for example 0.2 * 255
        // = 51.
        const std::vector<vk::ClearValue> clear = {vk::ClearColorValue(std::array<float, 4>{0.2f, 0.4f, 0.6f, 1.0f})};
        buildResult = Build(allocateInfo, renderPassInfo, layoutInfo, pipelineInfo, vk::SemaphoreCreateInfo(),
                            frameBufferInfo, kExtent, clear, views, imageCount, device.GetCommandPool(), device);
    }

    void Rebuild() override {}
    void UpdateUniforms() override {}
    void Update(float) override {}

    vk::CommandBuffer* Record() override
    {
        hv::Device& device = *GetOwner();
        hv::Descriptors& descriptors = device.GetDescriptors();
        // The same index picks the uniform copy, the framebuffer and the global descriptor set, so
        // the draw reads the values updated for it.
        const uint32_t image = device.GetImageIndex();
        vk::CommandBuffer cmd = BeginCommandBuffer();
        hv::BeginCommandLabel(cmd, "Textured test pass", {0.5f, 0.5f, 0.5f, 1.0f});

        // The global uniform values reach the device buffer through the recorded copy.
        std::get<hv::UniformBuffer>(descriptors.globalSet.bindings.at(0).uniform).Update(cmd, image);
        // Makes the copied uniforms visible to the vertex shader. Copy and barrier both stand
        // before beginRenderPass, because buffer copies are not allowed inside a render pass.
        const vk::MemoryBarrier copied(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eUniformRead);
        cmd.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eVertexShader, {}, copied,
                            {}, {});

        cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers[image].Get()), vk::SubpassContents::eInline);
        cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);
        descriptors.BindGlobalSet(image, cmd, pipelineLayout.Get());
        cmd.pushConstants(pipelineLayout.Get(), vk::ShaderStageFlagBits::eFragment, 0, sizeof(PushConstants), &push);
        // The shared quad must exist before anything is recorded. Its indices are bound as 32-bit
        // values below.
        const hv::Mesh<hv::Vertex>& quad = *SharedMeshes::Quad;
        cmd.bindVertexBuffers(0, quad.vertexBuffer.Get(), vk::DeviceSize{0});
        cmd.bindIndexBuffer(quad.indexBuffer.Get(), 0, vk::IndexType::eUint32);
        cmd.drawIndexed(quad.indexBuffer.indexCount, 1, 0, 0, 0);
        cmd.endRenderPass();
        hv::EndCommandLabel(cmd);
        cmd.end();
        return GetCommandBuffer();
    }

    hv::FrameBufferAttachment target;
    hv::ShaderModule vertex;
    hv::ShaderModule fragment;
    PushConstants push;
    // Starts as an error, so the check in SetUp can pass only if Build ran and succeeded.
    vk::Result buildResult = vk::Result::eErrorUnknown;
    size_t layoutCount = 0;
};

class TexturedPassTest : public GpuTest::RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        hv::Device& device = GetDevice();
        // Set before TakeMissingTexture so that textures made there can use the default device.
        // TearDown resets it, so the next test does not inherit this pointer.
        TextureWrapper::SetDefaultDevice(&device);
        pass.Initialise(device);
        ReflectOtherPasses();

        // The context's order: the global set once every pass reflected, the
        // missing texture into slot 0, then the global set's descriptors.
        hv::Descriptors& descriptors = device.GetDescriptors();
        descriptors.BuildGlobalSet();
        TakeMissingTexture();
        descriptors.globalSet.WriteAll(device);

        // Vulkan's clip space has y pointing down; flip it so that texture
        // coordinate (0, 0) of the sprite quad lands at the target's top left.
        glm::mat4 projection(1.0f);
        // Column 1, row 1 is the y scale: a vertex at y = 0.5 moves to clip y = -0.5, in the upper
        // half of the target.
        projection[1][1] = -1.0f;
        // Fills the global uniform at binding 0, the same binding Record updates on the device.
        // The matrix is 64 bytes.
        descriptors.GetGlobalUniformSet()->WriteBuffer(0, &projection, sizeof(projection));

        pass.CreatePipeline();
        ASSERT_EQ(pass.buildResult, vk::Result::eSuccess);
    }

    void TearDown() override { TextureWrapper::SetDefaultDevice(nullptr); }

    // Every pass reflects before the global set is built.
    virtual void ReflectOtherPasses() {}
    // Puts the missing texture into slot 0 of the global texture array.
    virtual void TakeMissingTexture() = 0;

    static std::string MissingTexturePath()
    {
        return (TestSupport::SourceDir() / "Assets/Debug/Textures/Missing.png").string();
    }

    // Writes what is pending for the acquired image, draws `slot` and reads the target back.
    Pixels Draw(int32_t slot, glm::vec4 uvRect = {0.0f, 0.0f, 1.0f, 1.0f})
    {
        // Must come before recording: updating a descriptor set after it was bound invalidates the
        // command buffer, unless the set was made for update after bind.
        GetDevice().GetDescriptors().GetGlobalUniformSet()->WritePending();
        pass.push.slot = slot;
        pass.push.uvRect = uvRect;
        vk::CommandBuffer* cmd = pass.Record();
        GetDevice().GetGraphicsQueue().submit(vk::SubmitInfo({}, {}, *cmd));
        // Takes the place of semaphores and a fence. Once the device is idle the target can be
        // read, and a test may call Draw again with the same command buffer.
        GetDevice().Get().waitIdle();
        return ReadImage(pass.target.image.Get(), kExtent, vk::ImageLayout::eTransferSrcOptimal);
    }

    static Pixels ImagePixels(const Image& image)
    {
        // GetPixelCount counts pixels, not bytes, hence the factor 4: a 64 by 64 image gives 4096
        // * 4 = 16384 bytes.
        return Pixels(image.GetPixels(), image.GetPixels() + image.GetPixelCount() * 4);
    }

    // Equal pixel for pixel; on a difference, how many pixels differ and where the first one is.
    static ::testing::AssertionResult SameImage(const Pixels& actual, const Pixels& expected)
    {
        // The loop below indexes both buffers by the length of actual, so the sizes have to match
        // first.
        if (actual.size() != expected.size())
            return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size();
        // The increment in the loop runs only for a pixel that differs, and its old value is 0
        // only the first time, so first is set once. A first difference at byte 260 is pixel 65,
        // reported as (1, 1) in a row of 64.
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < actual.size(); i += 4)
            if (std::memcmp(&actual[i], &expected[i], 4) != 0 && differing++ == 0)
                first = i / 4;
        if (differing == 0)
            return ::testing::AssertionSuccess();
        const size_t at = first * 4;
        return ::testing::AssertionFailure()
               << differing << " pixels differ; the first at (" << first % kExtent.width << ", "
               << first / kExtent.width << ") is " << int(actual[at]) << "," << int(actual[at + 1]) << ","
               << int(actual[at + 2]) << "," << int(actual[at + 3]) << " instead of " << int(expected[at]) << ","
               << int(expected[at + 1]) << "," << int(expected[at + 2]) << "," << int(expected[at + 3]);
    }

    TexturedPass pass;
};
} // namespace ResourceTest
