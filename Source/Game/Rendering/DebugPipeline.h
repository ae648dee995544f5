#pragma once
// Debug shapes: line strips drawn over the finished picture, and the pass that
// hands the picture to the final output.
//
// A shape is an entity with CTransform, CRenderDebug (its mesh) and
// CUniformsDebug (its colour). Such entities are drawn every frame while they
// exist, in every live space, each through the last camera of its own space
// (identity without one), with blending and no depth test. A DebugShape queued
// on pendingShapes is drawn in exactly one frame: the next Record makes it an
// entity of the shape space (the engine's own space), draws it and queues that
// entity for destruction at the end of the next update.
//
// The render pass loads the scene colour attachment and leaves it in the
// shader-read layout the output pass samples, so the pass runs every frame
// even with nothing to draw. When no pass before it draws into the scene
// colour (a context without the object pass), it is the first one to touch the
// attachment in the frame and clears it from an undefined layout instead.

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Game/Rendering/CRenderDebug.h"
#include "Game/Rendering/CUniformsDebug.h"
#include "Game/Rendering/PassFrame.h"

#include <array>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace X
{
class Space;
}

struct DebugShape
{
    CTransform transform;
    CRenderDebug render;
    CUniformsDebug uniforms;
};

class DebugPipeline : public hv::IGraphicsPipeline
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:Debug";
    static constexpr std::array<float, 4> kClearColour{0.039f, 0.035f, 0.054f, 1.0f};

    // The shapes queued for the next frame, in queue order.
    static inline std::vector<DebugShape>* pendingShapes = nullptr;

    DebugPipeline() = default;
    ~DebugPipeline() override;

    void CreatePipeline() override;
    // Reflects "Shaders:Debug" and creates pendingShapes.
    void Initialise(hv::Device& device) override;
    void Rebuild() override;
    void UpdateUniforms() override {}
    void Update(float) override {}
    vk::CommandBuffer* Record() override;

    // Where queued shapes become entities: the engine's space unless set.
    void SetShapeSpace(X::Space* space) { m_shapeSpace = space; }

    float lineWidth = 1.0f;

  private:
    X::Space& ShapeSpace() const;
    Rendering::PassTarget MakeTarget();
    void WriteShapeUniforms();
    void DrawShapes(vk::CommandBuffer cmd, uint32_t image);
    // What the render pass does to the picture when it draws nothing.
    void RecordSceneColourToShaderRead(vk::CommandBuffer cmd);

    X::Space* m_shapeSpace = nullptr;
    vk::AttachmentDescription m_attachment;
    vk::AttachmentReference m_colourReference;
    vk::SubpassDescription m_subpass;
    vk::SubpassDependency m_dependency;
};
