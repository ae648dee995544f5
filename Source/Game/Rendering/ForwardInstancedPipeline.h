#pragma once
// The particle pass: every emitter (CTransform, CParticleEmitter,
// CTextureRender) of every live space, drawn over the object pass's picture
// as instanced quads, one instance per slot of its live range, in draw-key
// order (emitter layers, DrawList.h).
//
// Update simulates every emitter, visible or not (the game's callbacks write
// the particles into the emitters' blocks). Record copies the slots of every
// emitter's live ranges of its five staging arrays into the acquired image's
// instance buffers (the draw reads no other slot), then draws the visible
// ones with the shared screen quad and their space's camera.

#include "Engine/Source/Renderer/Pipeline.h"
#include "Game/Rendering/DrawList.h"
#include "Game/Rendering/PassFrame.h"

#include <array>
#include <vector>
#include <vulkan/vulkan.hpp>

class ForwardInstancedPipeline : public hv::IGraphicsPipeline
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:ForwardInstanced";

    ForwardInstancedPipeline() = default;

    void CreatePipeline() override;
    void Initialise(hv::Device& device) override;
    void Rebuild() override;
    void UpdateUniforms() override {}
    void Update(float dt) override;
    vk::CommandBuffer* Record() override;

    void UpdateEmitters(float dt);
    // Fills list 0 and records the instance copies of every emitter.
    void CollectDrawRecords(vk::CommandBuffer commandBuffer);
    void DrawList(vk::CommandBuffer commandBuffer);

    DrawLists drawLists;

  private:
    vk::RenderPassCreateInfo DescribeRenderPass();

    Rendering::SceneAttachments m_scene;
};
