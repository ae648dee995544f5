#pragma once
// The off-screen light pass: every light of every live space gets the next
// slot of the light atlas (LightAtlas.h) and its shape drawn into that slot's
// channel of its tile, additively. It runs first of the three lighting passes
// and hands out the slots the shadow and compositing passes read back from
// CLight::atlasIndex in the same frame. Lights past the atlas's 1,024 slots
// get kNoSlot and are drawn by none of the three.
//
// The atlas is not cleared whole: the render pass starts from an undefined
// image without loading it, its render area covers only the tile rows this
// frame's lights fill, and only their tiles are cleared. Nothing outside those tiles is ever read (the shadow pass
// draws and the compositing pass samples inside the lights' squares), so the picture is the one a whole clear gives,
// for a fraction of the 64 MB. clearWholeAtlas restores the whole clear, for comparison.
//
// The pass has no descriptor sets of its own; without lights it records nothing.

#include "Engine/Source/Renderer/Pipeline.h"

#include <vulkan/vulkan.hpp>

namespace Lighting
{
class LightPipeline : public hv::IGraphicsPipeline
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:Lighting:Light";

    LightPipeline() = default;
    ~LightPipeline() override;

    void CreatePipeline() override;
    void Initialise(hv::Device& device) override;
    // The atlas keeps its size on a resize: nothing to do.
    void Rebuild() override {}
    void UpdateUniforms() override {}
    void Update(float) override {}
    vk::CommandBuffer* Record() override;

    bool clearWholeAtlas = false;

  private:
    vk::AttachmentDescription m_attachment;
    vk::AttachmentReference m_colourReference;
    vk::SubpassDescription m_subpass;
};
} // namespace Lighting
