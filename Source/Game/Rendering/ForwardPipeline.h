#pragma once
// The object pass: every entity with a CRender, a CTransform and a
// CUniformsForward, of every live space, drawn as one sprite each into the
// context's scene colour and depth attachments, in draw-key order (DrawList.h).
//
// Each frame Record collects every such entity into one of two lists: list 1
// when the entity is translucent (its flag, or a colour alpha other than
// exactly 1), list 0 otherwise. This pass draws list 0 with depth writes on;
// the translucent pass, later in the frame, asks this pass to draw list 1
// (RecordTranslucent) over what the lighting passes left, with depth tested
// but not written. The translucent render pass, framebuffers and pipeline are
// made and kept here, so the two share one layout and one set of uniforms.
//
// Update steps every sprite-sheet animation whose entity has a
// CUniformsForward and writes its shown cell into the uniforms; UpdateUniforms
// writes every CUniformsForward (camera matrix of its space, the last camera
// visited, identity without one) into its elements of set 3.
//
// Drawing goes through an InstanceBatch (InstanceBatch.h): each drawn entity
// of a list appends one SpriteInstance, its model matrix and the values of its
// CUniformsForward as of this frame's UpdateUniforms, and consecutive entities
// of one mesh and texture are one instanced draw. The order of the sorted list
// is the order of the instances, so the picture is that of one draw each.

#include "Engine/Source/Renderer/Pipeline.h"
#include "Game/Rendering/DrawList.h"
#include "Game/Rendering/InstanceBatch.h"

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <vector>
#include <vulkan/vulkan.hpp>

struct ForwardUniformValues;

// One drawn sprite as the shaders read it, one instance input per field in
// this order (Shaders/Forward/Forward.vert). The sprite vectors are written
// whole, flips applied as in set 3, so every component reaches the shader.
struct SpriteInstance
{
    glm::mat4 model{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec4 uv{1.0f, 1.0f, 0.0f, 0.0f}; // uvScale in xy, uvOffset in zw
    glm::vec4 spriteOffset{0.0f};
    glm::vec4 spriteScale{1.0f};
    glm::vec4 colour{1.0f};
    glm::vec4 flashColour{0.0f};
    glm::vec4 effects{1.0f, 0.0f, 0.0f, 0.0f}; // shade, fill, tint, 0
};
static_assert(sizeof(SpriteInstance) == 224);

SpriteInstance MakeSpriteInstance(const ForwardUniformValues& values, const glm::mat4& model);

class ForwardPipeline : public hv::IGraphicsPipeline
{
  public:
    static constexpr const char* kShaderPackage = "Shaders:Forward";
    static constexpr uint32_t kPushConstantSize = 4; // the run's texture slot, fragment stage

    ForwardPipeline() = default;
    ~ForwardPipeline() override;

    void CreatePipeline() override;
    void Initialise(hv::Device& device) override;
    void Rebuild() override;
    void UpdateUniforms() override;
    void Update(float dt) override;
    vk::CommandBuffer* Record() override;

    // Records list 1 into the translucent pass's command buffer; after Record in the same frame.
    void RecordTranslucent(vk::CommandBuffer commandBuffer);

    // Fills both lists from every live space (step before the sort).
    void CollectDrawRecords();
    // Records the draws of one list on the bound pipeline.
    void DrawList(int list, vk::CommandBuffer commandBuffer);

    // The object render pass's description; the translucent one derives from it.
    vk::RenderPassCreateInfo DescribeRenderPass();
    vk::RenderPassCreateInfo DescribeTranslucentRenderPass();

    DrawLists drawLists;
    // This frame's sprite records of both lists; merging off draws one each.
    Rendering::InstanceBatch batch;
    // Sprites on the pixel grid over a texture with a transparent interior
    // draw only the strips around it (InteriorSplit.h); off draws each whole.
    bool splitAroundInteriors = true;
    vk::Pipeline translucentPipeline;
    hv::RenderPass translucentRenderPass;
    std::vector<hv::FrameBuffer> translucentFrameBuffers;

  private:
    // The strips of one sprite into m_strips, or 0 to draw it whole.
    int Strips(const SpriteInstance& sprite, int32_t textureSlot);

    std::array<SpriteInstance, 4> m_strips;
    std::array<vk::AttachmentDescription, 2> m_attachments;
    vk::AttachmentReference m_colourReference;
    vk::AttachmentReference m_depthReference;
    vk::SubpassDescription m_subpass;
    vk::SubpassDependency m_dependency;
    std::array<vk::AttachmentDescription, 2> m_translucentAttachments;
    vk::SubpassDependency m_translucentDependency;
};

// True when the entity goes to the translucent list.
bool IsTranslucentDraw(bool translucentFlag, float alpha);
