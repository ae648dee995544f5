// The descriptor model, a pipeline built with hv::IGraphicsPipeline::Build and
// the global texture array on a real driver: a test pass draws the shared
// sprite quad into a 64 by 64 attachment, sampling one slot of the global
// texture array, and the attachment is read back. The validation layer must
// stay silent throughout (GpuTest::Test).
#include "Engine/Renderer/TexturedPassFixture.h"
#include "Engine/Source/Renderer/FontTexture.h"

namespace
{
using namespace ResourceTest;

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

class PipelineGpuTests : public TexturedPassTest
{
  protected:
    void ReflectOtherPasses() override { other.Initialise(GetDevice()); }
    void TakeMissingTexture() override
    {
        missing = std::make_unique<TextureWrapper>(MissingTexturePath());
        ASSERT_EQ(missing->GetSlot(), 0);
    }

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

    // Both passes declare set-0 binding 1 alike; the second adds binding 5.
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

namespace
{
TEST_F(PipelineGpuTests, InstancedBuffersHoldTenThousandValuesAndOneVertexBufferPerImage)
{
    const size_t imageCount = GetDevice().GetSwapchainImageCount();
    hv::InstancedBuffer<float> floats;
    floats.Create(GetDevice());
    EXPECT_EQ(floats.GetSize(), 40000u);
    EXPECT_TRUE(floats.IsMapped());
    ASSERT_EQ(floats.perImageBuffers.size(), imageCount);
    for (const hv::Buffer& buffer : floats.perImageBuffers)
    {
        EXPECT_EQ(buffer.GetSize(), 40000u);
        EXPECT_TRUE(buffer.GetBufferCreateInfo().usage & vk::BufferUsageFlagBits::eVertexBuffer);
    }
    floats.Values()[9999] = 1.5f; // the last value lies inside the mapped memory

    hv::InstancedBuffer<glm::vec4> vectors;
    vectors.Create(GetDevice());
    EXPECT_EQ(vectors.GetSize(), 160000u);

    // Empty wrappers and passes release nothing (the validation layer would see a bad handle).
    TexturedPass idle;
    hv::RenderPass renderPass;
    hv::PipelineLayout layout;
    hv::FrameBuffer frameBuffer;
    hv::DescriptorSetLayout setLayout;
    hv::InstancedBuffer<int32_t> unmade;
    EXPECT_FALSE(idle.IsValid() || renderPass.IsValid() || setLayout.IsValid() || unmade.IsValid());
}
} // namespace
