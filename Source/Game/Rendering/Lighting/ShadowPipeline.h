#pragma once
// The off-screen shadow geometry pass: inside the atlas slot of every
// shadow-casting light it darkens what the arena's platforms hide from it. The
// platforms come as one triangle strip (ShadowGeometry.h), built once per
// arena by BuildShadowGeometry; every frame each shadow-casting light draws
// the runs of the strip whose boxes lie within its shadow reach (the others
// cannot reach its square) into its tile and channel, combined with the atlas
// by minimum so it can only darken.
//
// Casters: the arena hands BuildShadowGeometry its world space and tile map,
// and the casters are the box colliders of the map's platform tiles in that
// space, read once. The box form is the shared inner step, open to callers
// that place colliders without a map. No map (the arena gone) turns the pass
// off again, as RemoveShadowGeometry does.
//
// The tile-map form lives in the levels library (Game/Levels/ShadowCasters.cpp):
// that library links this one for the platforms' sprites, so rendering cannot
// link it back; whoever hands the pass a tile map links the levels anyway.
//
// Layouts: the light pass leaves the atlas in the colour-attachment layout and
// this render pass moves it to the shader-read layout for compositing. When
// this pass records nothing (no geometry, or no light), atlasReadable stays
// false for the frame and the compositing pass makes the move itself.

#include "Engine/Source/Renderer/Mesh.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Game/Rendering/Lighting/LightingPass.h"
#include "Game/Rendering/Lighting/ShadowGeometry.h"

#include <memory>
#include <span>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace Lighting
{
class ShadowPipeline : public hv::IGraphicsPipeline
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:Lighting:Shadow";
    using ShadowUniforms = CameraUniforms<ShadowPipeline>;

    ShadowPipeline() = default;
    ~ShadowPipeline() override;

    void CreatePipeline() override;
    void Initialise(hv::Device& device) override;
    void Rebuild() override {}
    void UpdateUniforms() override;
    void Update(float) override {}
    vk::CommandBuffer* Record() override;

    // Replaces the casters (an empty list is geometry too: every draw then
    // draws nothing). The device copy is recorded by the next frame.
    void BuildShadowGeometry(std::span<const BoxCorners> casters);
    // The casters of `map`'s platform tiles as added to `space`; no map removes
    // the geometry.
    void BuildShadowGeometry(X::Space& space, Tiles::Tilemap* map);
    // No geometry: the pass records nothing until the next BuildShadowGeometry.
    void RemoveShadowGeometry();

    const std::vector<hv::PosVertex>& GetStrip() const { return m_strip; }

    // Each light draws only the casters within its shadow reach (the picture
    // is the same); off, every light draws the whole strip.
    bool drawNearCastersOnly = true;

    bool hasGeometry = false;
    bool geometryDirty = true;
    // Set by Record: this frame's render pass left the atlas in the shader-read layout.
    bool atlasReadable = false;
    hv::Mesh<hv::PosVertex> shadowMesh;
    std::unique_ptr<ShadowUniforms> uniforms;

  private:
    void UploadStrip(vk::CommandBuffer commandBuffer);

    std::vector<hv::PosVertex> m_strip;
    std::vector<CasterBounds> m_bounds; // one per box of the strip
    vk::AttachmentDescription m_attachment;
    vk::AttachmentReference m_colourReference;
    vk::SubpassDescription m_subpass;
    vk::SubpassDependency m_dependency;
};
} // namespace Lighting
