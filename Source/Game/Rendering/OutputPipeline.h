#pragma once
// The last pass: draws the shared screen quad once into the acquired swapchain
// image, sampling the scene colour attachment (set 1, binding 0) in the
// shader-read layout in which the debug pass leaves it, and leaves the image
// ready to present. Its fragment shader also gets the running scene time
// (a 4-byte fragment push constant).
//
// The render pass starts from an undefined image with load DONT_CARE, so the
// shaders must cover every pixel; the clear colour never shows.
//
// The shaders copy texel for texel, so where the swapchain images take
// transfers and the scene colour has their size, Record copies the scene
// colour onto the acquired image instead (the same pixels for far less work on
// a software rasteriser) and leaves both images in the layouts the draw
// would. A pass that draws something else than the plain copy turns
// copyWhenPossible off.

#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/UniformSet.h"
#include "Game/Rendering/PassFrame.h"

#include <array>
#include <vector>
#include <vulkan/vulkan.hpp>

class OutputPipeline : public hv::IGraphicsPipeline
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:Output";
    static constexpr std::array<float, 4> kClearColour{0.039f, 0.035f, 0.054f, 1.0f};

    OutputPipeline() = default;
    ~OutputPipeline() override;

    void CreatePipeline() override;
    void Initialise(hv::Device& device) override;
    void Rebuild() override;
    void UpdateUniforms() override;
    void Update(float dt) override;
    vk::CommandBuffer* Record() override;

    // The swapchain's views, one per image, in swapchain order.
    virtual std::vector<vk::ImageView> GetTargetImageViews() const;
    // Fills the render-pass description and returns create information pointing at it.
    virtual vk::RenderPassCreateInfo DescribeTarget();
    // Points binding 0 at the context's scene colour attachment and marks it
    // for rewriting on every image.
    void BindSceneColour();

    // True when Record copies instead of drawing (see the top of the file).
    bool CanCopy() const;

    hv::UniformSet<OutputPipeline, 1> uniforms;
    float sceneTime = 0.0f;
    bool copyWhenPossible = true;

  private:
    Rendering::PassTarget MakeTarget();
    void RecordCopy(vk::CommandBuffer commandBuffer, uint32_t image);

    vk::AttachmentDescription m_attachment;
    vk::AttachmentReference m_colourReference;
    vk::SubpassDescription m_subpass;
    vk::SubpassDependency m_dependency;
};
