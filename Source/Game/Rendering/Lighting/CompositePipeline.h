#pragma once
// The light compositing pass: every light of every live space drawn as a
// square in the world onto the scene colour, depth-tested against the scene
// (LESS, no depth writes) and added (source x alpha + destination, the
// destination's alpha kept). Its shaders read the light's atlas slot, already
// darkened by the shadow pass, and the current backdrop's depth map, whose
// texture slot arrives through ArenaBackdropSelected.
//
// The atlas must be readable here. The shadow pass's render pass moves it to
// the shader-read layout; on a frame where that pass recorded nothing (lights
// but no shadow geometry) this pass records the move itself, so a frame's
// atlas always reaches the shader-read layout before it is sampled.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/UniformSet.h"
#include "Game/Rendering/ArenaBackdrop.h"
#include "Game/Rendering/Lighting/BackdropDepthMap.h"
#include "Game/Rendering/Lighting/LightingPass.h"

#include <array>
#include <memory>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace Lighting
{
class CompositePipeline;

struct CompositeUniforms : CameraUniforms<CompositePipeline>
{
    explicit CompositeUniforms(hv::Device& device);

    hv::UniformSet<CompositePipeline, 1> atlasSet;
};

class CompositePipeline : public hv::IGraphicsPipeline
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:Lighting:Composite";

    CompositePipeline() = default;
    ~CompositePipeline() override;

    void CreatePipeline() override;
    void Initialise(hv::Device& device) override;
    void Rebuild() override;
    void UpdateUniforms() override;
    void Update(float) override {}
    vk::CommandBuffer* Record() override;

    // The handler on ArenaBackdropSelected: the depth map's texture slot, or 0
    // (no depth map) when no texture has that name.
    void OnBackdropSelected(const ArenaBackdrop& backdrop);
    int32_t GetBackdropDepthMapIndex() const { return backdropDepthMap.GetIndex(); }

    std::unique_ptr<CompositeUniforms> uniforms;
    BackdropDepthMap backdropDepthMap;
    Delegate::EventHandle backdropSubscription;

  private:
    vk::RenderPassCreateInfo DescribeRenderPass();
    // The scene colour of every image with the scene depth after it.
    Rendering::PassTarget Target();
    bool ShadowPassLeftAtlasReadable() const;

    std::array<vk::AttachmentDescription, 2> m_attachments;
    vk::AttachmentReference m_colourReference;
    vk::AttachmentReference m_depthReference;
    vk::SubpassDescription m_subpass;
    vk::SubpassDependency m_dependency;
};
} // namespace Lighting
