// The descriptor model, a pipeline built with hv::IGraphicsPipeline::Build and
// the global texture array on a real driver: a test pass draws the shared
// sprite quad into a 64 by 64 attachment, sampling one slot of the global
// texture array, and the attachment is read back. The validation layer must
// stay silent throughout (GpuTest::Test).
#include "Engine/Renderer/Support/RendererTest.h"
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/FontTexture.h"
#include "Engine/Source/Renderer/FrameBufferAttachment.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/ShaderModule.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Engine/Source/Renderer/UniformSet.h"
#include "Support/TestSupport.h"

#include <array>
#include <cstring>
#include <glm/mat4x4.hpp>

namespace
{
std::string ShaderPath(const std::string& name)
{
    return std::string(KORVANE_RESOURCE_SHADER_DIR) + "/" + name;
}

constexpr vk::Extent2D kExtent{64, 64};
using Pixels = std::vector<uint8_t>;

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
        SetOwner(&device);
        hv::ReflectShaderBindings(*this,
                                  {ShaderPath("Textured/Textured.vert.spv"), ShaderPath("Textured/Textured.frag.spv")});
    }

    void CreatePipeline() override
    {
        hv::Device& device = *GetOwner();
        hv::Descriptors& descriptors = device.GetDescriptors();
        for (int n = 1; n < hv::kDescriptorSetCount; ++n)
            descriptors.GetSet<TexturedPass>(n).WriteAll(device);

        vk::ImageCreateInfo imageInfo({}, vk::ImageType::e2D, vk::Format::eR8G8B8A8Unorm,
                                      {kExtent.width, kExtent.height, 1}, 1, 1, vk::SampleCountFlagBits::e1,
                                      vk::ImageTiling::eOptimal,
                                      vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eTransferSrc);
        target.Create(vk::Format::eR8G8B8A8Unorm, vk::ImageAspectFlagBits::eColor, imageInfo, vk::SamplerCreateInfo(),
                      device);

        const vk::AttachmentDescription attachment({}, vk::Format::eR8G8B8A8Unorm, vk::SampleCountFlagBits::e1,
                                                   vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eStore,
                                                   vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                                   vk::ImageLayout::eUndefined, vk::ImageLayout::eTransferSrcOptimal);
        const vk::AttachmentReference colour(0, vk::ImageLayout::eColorAttachmentOptimal);
        const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, colour);
        const std::array dependencies = {
            vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eTransfer,
                                  vk::PipelineStageFlagBits::eColorAttachmentOutput, vk::AccessFlagBits::eTransferRead,
                                  vk::AccessFlagBits::eColorAttachmentWrite),
            vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                                  vk::PipelineStageFlagBits::eTransfer, vk::AccessFlagBits::eColorAttachmentWrite,
                                  vk::AccessFlagBits::eTransferRead)};
        const vk::RenderPassCreateInfo renderPassInfo({}, attachment, subpass, dependencies);

        pushConstants = vk::PushConstantRange(vk::ShaderStageFlagBits::eFragment, 0, sizeof(PushConstants));
        std::vector<vk::DescriptorSetLayout> setLayouts = {descriptors.globalSet.layout.Get()};
        for (int n = 1; n < hv::kDescriptorSetCount; ++n)
            if (descriptors.GetSet<TexturedPass>(n).layout.IsValid())
                setLayouts.push_back(descriptors.GetSet<TexturedPass>(n).layout.Get());
        layoutCount = setLayouts.size();
        const vk::PipelineLayoutCreateInfo layoutInfo({}, setLayouts, pushConstants);

        const std::array stages = {
            vertex.Load(ShaderPath("Textured/Textured.vert.spv"), vk::ShaderStageFlagBits::eVertex, device),
            fragment.Load(ShaderPath("Textured/Textured.frag.spv"), vk::ShaderStageFlagBits::eFragment, device)};
        const vk::VertexInputBindingDescription vertexBinding(0, sizeof(hv::Vertex), vk::VertexInputRate::eVertex);
        const auto& attributes = descriptors.GetPipeline(typeid(TexturedPass)).vertexAttributes;
        const vk::PipelineVertexInputStateCreateInfo vertexInput({}, vertexBinding, attributes);
        const vk::PipelineInputAssemblyStateCreateInfo assembly({}, vk::PrimitiveTopology::eTriangleList);
        const vk::Viewport viewport(0, 0, kExtent.width, kExtent.height, 0, 1);
        const vk::Rect2D scissor({0, 0}, kExtent);
        const vk::PipelineViewportStateCreateInfo viewportState({}, viewport, scissor);
        vk::PipelineRasterizationStateCreateInfo raster;
        raster.cullMode = vk::CullModeFlagBits::eNone;
        raster.lineWidth = 1.0f;
        const vk::PipelineMultisampleStateCreateInfo multisample;
        vk::PipelineColorBlendAttachmentState blend;
        blend.colorWriteMask = vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
                               vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA;
        const vk::PipelineColorBlendStateCreateInfo blendState({}, false, vk::LogicOp::eCopy, blend);
        const vk::PipelineDepthStencilStateCreateInfo depthStencil; // no depth attachment; all tests off
        const vk::GraphicsPipelineCreateInfo pipelineInfo({}, stages, &vertexInput, &assembly, nullptr, &viewportState,
                                                          &raster, &multisample, &depthStencil, &blendState);

        const size_t imageCount = device.GetSwapchainImageCount();
        const std::vector<vk::ImageView> views(imageCount, target.view.Get());
        const vk::FramebufferCreateInfo frameBufferInfo({}, nullptr, {}, kExtent.width, kExtent.height, 1);
        const vk::CommandBufferAllocateInfo allocateInfo(
            device.GetCommandPool().Get(), vk::CommandBufferLevel::ePrimary, static_cast<uint32_t>(imageCount));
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
        const uint32_t image = device.GetImageIndex();
        vk::CommandBuffer cmd = BeginCommandBuffer();
        hv::BeginCommandLabel(cmd, "Textured test pass", {0.5f, 0.5f, 0.5f, 1.0f});

        // The global uniform values reach the device buffer through the recorded copy.
        std::get<hv::UniformBuffer>(descriptors.globalSet.bindings.at(0).uniform).Update(cmd, image);
        const vk::MemoryBarrier copied(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eUniformRead);
        cmd.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eVertexShader, {}, copied,
                            {}, {});

        cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers[image].Get()), vk::SubpassContents::eInline);
        cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);
        descriptors.BindGlobalSet(image, cmd, pipelineLayout.Get());
        cmd.pushConstants(pipelineLayout.Get(), vk::ShaderStageFlagBits::eFragment, 0, sizeof(PushConstants), &push);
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
    vk::Result buildResult = vk::Result::eErrorUnknown;
    size_t layoutCount = 0;
};

// A second pass that only adds set-0 declarations: binding 1 with another
// type than the first pass's, and a binding 5 of its own.
class OtherGlobalPass : public hv::IGraphicsPipeline
{
  public:
    void Initialise(hv::Device& device) override
    {
        SetOwner(&device);
        hv::ReflectShaderBindings(*this, {ShaderPath("Reflection/OtherGlobal.frag.spv")});
    }
    void CreatePipeline() override {}
    void Rebuild() override {}
    void UpdateUniforms() override {}
    void Update(float) override {}
    vk::CommandBuffer* Record() override { return nullptr; }
};

class PipelineGpuTests : public GpuTest::RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        hv::Device& device = GetDevice();
        TextureWrapper::SetDefaultDevice(&device);
        pass.Initialise(device);
        other.Initialise(device);

        // The context's order: the global set once every pass reflected, the
        // missing texture into slot 0, then the global set's descriptors.
        hv::Descriptors& descriptors = device.GetDescriptors();
        descriptors.BuildGlobalSet();
        missing = std::make_unique<TextureWrapper>(MissingTexturePath());
        ASSERT_EQ(missing->GetSlot(), 0);
        descriptors.globalSet.WriteAll(device);

        // Vulkan's clip space has y pointing down; flip it so that texture
        // coordinate (0, 0) of the sprite quad lands at the target's top left.
        glm::mat4 projection(1.0f);
        projection[1][1] = -1.0f;
        descriptors.GetGlobalUniformSet()->WriteBuffer(0, &projection, sizeof(projection));

        pass.CreatePipeline();
        ASSERT_EQ(pass.buildResult, vk::Result::eSuccess);
    }

    void TearDown() override { TextureWrapper::SetDefaultDevice(nullptr); }

    static std::string MissingTexturePath()
    {
        return (TestSupport::SourceDir() / "Assets/Debug/Textures/Missing.png").string();
    }

    // Writes what is pending for the acquired image, draws `slot` and reads the target back.
    Pixels Draw(int32_t slot, glm::vec4 uvRect = {0.0f, 0.0f, 1.0f, 1.0f})
    {
        GetDevice().GetDescriptors().GetGlobalUniformSet()->WritePending();
        pass.push.slot = slot;
        pass.push.uvRect = uvRect;
        vk::CommandBuffer* cmd = pass.Record();
        GetDevice().GetGraphicsQueue().submit(vk::SubmitInfo({}, {}, *cmd));
        GetDevice().Get().waitIdle();
        return ReadImage(pass.target.image.Get(), kExtent, vk::ImageLayout::eTransferSrcOptimal);
    }

    static Pixels ImagePixels(const Image& image)
    {
        return Pixels(image.GetPixels(), image.GetPixels() + image.GetPixelCount() * 4);
    }

    // Equal pixel for pixel; on a difference, how many pixels differ and where the first one is.
    static ::testing::AssertionResult SameImage(const Pixels& actual, const Pixels& expected)
    {
        if (actual.size() != expected.size())
            return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size();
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
    OtherGlobalPass other;
    std::unique_ptr<TextureWrapper> missing;
};

TEST_F(PipelineGpuTests, BuildMakesTheLayoutsFrameBuffersAndMergedGlobalSet)
{
    hv::Descriptors& descriptors = GetDevice().GetDescriptors();
    const size_t imageCount = GetDevice().GetSwapchainImageCount();
    EXPECT_EQ(pass.frameBuffers.size(), imageCount);
    EXPECT_EQ(pass.commandBuffers.size(), imageCount);
    EXPECT_TRUE(pass.semaphores[0].IsValid() && pass.semaphores[1].IsValid());
    // The pass declares nothing in sets 1 to 3, yet each keeps an (empty) layout and so its number.
    EXPECT_EQ(pass.layoutCount, 4u);
    for (int n = 1; n < 4; ++n)
    {
        EXPECT_TRUE(descriptors.GetSet<TexturedPass>(n).layout.IsValid());
        EXPECT_TRUE(descriptors.GetSet<TexturedPass>(n).descriptorSets.empty()) << "no sets without bindings";
    }

    // The first pass decided set-0 binding 1; the second only added binding 5.
    const auto& merged = descriptors.globalSet.description.layoutBindings;
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[1].binding, 1u);
    EXPECT_EQ(merged[1].descriptorType, vk::DescriptorType::eSampler);
    EXPECT_EQ(merged[1].stageFlags, vk::ShaderStageFlagBits::eVertex | vk::ShaderStageFlagBits::eFragment);
    EXPECT_EQ(merged[3].binding, 5u);
    EXPECT_EQ(descriptors.globalSet.descriptorSets.size(), imageCount);
    EXPECT_EQ(descriptors.globalSet.descriptorSets[0].size(), 1u);
    EXPECT_EQ(descriptors.globalSet.CountPendingWrites(), 0u) << "WriteAll left nothing pending";

    // The global uniform buffer's stride follows the device's alignment.
    const auto& uniforms = std::get<hv::UniformBuffer>(descriptors.globalSet.bindings.at(0).uniform);
    const vk::DeviceSize alignment = GetDevice().GetPhysicalDevice().GetMinUniformBufferOffsetAlignment();
    EXPECT_EQ(uniforms.stride, hv::UniformBuffer::AlignedStride(64, alignment));
}

TEST_F(PipelineGpuTests, SlotZeroDrawsTheMissingTexture)
{
    const Image expected = Image::Load(MissingTexturePath(), 4);
    ASSERT_EQ(expected.GetWidth(), 64);
    EXPECT_TRUE(SameImage(Draw(0), ImagePixels(expected)));
}

TEST_F(PipelineGpuTests, ATextureTakesASlotAndItsReleasedSlotShowsTheMissingTexture)
{
    // Four quadrants of 32 by 32: red, green / blue, white.
    Image quadrants = Image::CreateBlank(64, 64, 4);
    const std::array<std::array<uint8_t, 4>, 4> colours = {
        {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            std::memcpy(quadrants.GetPixels() + (y * 64 + x) * 4, colours[(y / 32) * 2 + x / 32].data(), 4);

    auto texture = std::make_shared<TextureWrapper>(quadrants);
    ASSERT_EQ(texture->GetSlot(), 1);
    EXPECT_TRUE(SameImage(Draw(1), ImagePixels(quadrants)));
    // Unheld slots show slot 0.
    const Pixels checker = Draw(0);
    EXPECT_TRUE(SameImage(Draw(7), checker));

    // Recolouring in place reaches the GPU through Rebuild.
    std::memset(quadrants.GetPixels(), 0x80, 64 * 64 * 4);
    texture->Rebuild();
    EXPECT_TRUE(SameImage(Draw(1), ImagePixels(quadrants)));

    texture.reset();
    EXPECT_TRUE(SameImage(Draw(1), checker)) << "a released slot shows the missing texture";

    Image blank = Image::CreateBlank(64, 64, 4);
    TextureWrapper next(blank);
    EXPECT_EQ(next.GetSlot(), 1) << "the released slot is handed out next";
}

TEST_F(PipelineGpuTests, AGlyphShapedAfterStartUpIsDrawnFromTheUpdatedAtlas)
{
    hv::FontTexture font;
    font.BuildAtlas((TestSupport::SourceDir() / "Assets/Fonts/Vector/SourceCodePro.ttf").string(), GetDevice());
    EXPECT_FALSE(font.dirty);
    hv::UniformImage& array = TextureWrapper::GlobalTextureArray(GetDevice());
    const auto slot =
        static_cast<int32_t>(array.TakeSlot(font.GetDescriptorImageInfo(vk::ImageLayout::eShaderReadOnlyOptimal)));

    std::vector<ShapedLine> lines;
    font.ShapeText("\xD0\x96", lines); // CYRILLIC CAPITAL LETTER ZHE: not among the glyphs built at start-up
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].glyphs.size(), 1u);
    const glm::vec4 rect = lines[0].glyphs[0].uv;
    ASSERT_GT(rect.z, 0.0f);
    EXPECT_TRUE(font.dirty);

    // Before the update the GPU atlas has nothing there yet.
    const Pixels stale = Draw(slot, rect);
    size_t inked = 0;
    for (size_t i = 0; i < stale.size(); i += 4)
        inked += stale[i] != 0;
    EXPECT_EQ(inked, 0u);

    font.Update();
    EXPECT_FALSE(font.dirty);
    const Pixels drawn = Draw(slot, rect);
    // Nearest sampling of the glyph's rectangle at each pixel centre.
    size_t matching = 0, ink = 0;
    for (uint32_t y = 0; y < kExtent.height; ++y)
        for (uint32_t x = 0; x < kExtent.width; ++x)
        {
            const float u = rect.x + (x + 0.5f) / kExtent.width * rect.z;
            const float v = rect.y + (y + 0.5f) / kExtent.height * rect.w;
            const uint8_t expected =
                font.atlas.Pixels()[static_cast<size_t>(v * 512) * 1024 + static_cast<size_t>(u * 1024)];
            const uint8_t actual = drawn[(y * kExtent.width + x) * 4];
            matching += expected == actual;
            ink += actual != 0;
        }
    EXPECT_GT(ink, 200u);
    EXPECT_GE(matching, kExtent.width * kExtent.height * 95 / 100);
    array.ReturnSlot(static_cast<uint32_t>(slot));
}
} // namespace
