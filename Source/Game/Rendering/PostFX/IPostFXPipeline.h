#pragma once
// The frame the three post effects share. Each effect samples one of the
// context's two colour images (set 1, binding 0) and draws the shared screen
// quad into the other, so the three form a ping-pong chain:
//
//   effect                source         target        load       after its pass
//   Shockwave             scene colour   ColorSwap     LOAD       -
//   ChromaticAberration   ColorSwap      scene colour  DONT_CARE  -
//   PixelExplosion        scene colour   ColorSwap     DONT_CARE  scene colour to colour
//                                                                attachment, ColorSwap to
//                                                                shader read
//
// (The two full-screen draws that write every pixel do not clear first.)
//
// Layouts every frame: the scene colour arrives in the colour-attachment
// layout, the ColorSwap buffer in the shader-read layout, and both leave the
// same way, so the text, debug and output passes continue on the scene colour
// and the next frame finds the ColorSwap buffer as it expects. When no pass
// before the effects draws the scene colour (a frame without an object pass),
// the shockwave first clears it to the clear colour, so the chain never reads
// an undefined image.
//
// An idle effect's record makes its shader copy the picture unchanged, so
// idle effects record nothing (PostFXController::SkipsPass) but the opening
// clear below when it is theirs. An effect class gives
// its traits (kShaderPackage, kLabel, kSource, kTarget, kLoadOp,
// kReturnsLayouts) and its uniform record (UniformRecord()); the rest is here.

#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Engine/Source/Renderer/UniformSet.h"
#include "Game/Rendering/GameContextOf.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/PassFrame.h"
#include "Game/Rendering/PostFX/IPauseable.h"
#include "Game/Rendering/PostFX/PostFXController.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>
#include <vulkan/vulkan.hpp>

namespace PostFX
{
inline constexpr std::array<float, 4> kClearColour{0.039f, 0.035f, 0.054f, 1.0f};

// The view of a context target, once per swapchain image.
std::vector<vk::ImageView> GetContextAttachmentViews(GameRenderingContext& context, GameRenderingContext::Target target,
                                                     size_t imageCount);
// True when a pass before `slot` begins every frame's scene colour: the object
// pass always draws it and leaves it in the colour-attachment layout, while the
// light compositing pass, which draws only when there are lights, does not.
bool SceneColourOpenedBefore(const GameRenderingContext& context, PassSlot slot);
// Points binding 0 of an effect's set 1 at a context target in the
// shader-read layout and marks it for rewriting on every image. Throws
// std::bad_variant_access when binding 0 is not an image binding.
void BindSourceImage(hv::Descriptors::Binding& binding, hv::FrameBufferAttachment& source);

// The clear of the scene colour that opens a frame in which no earlier pass drew it.
class SceneColourOpener
{
  public:
    void Create(hv::Device& device, GameRenderingContext& context, vk::Format format, vk::Extent2D extent);
    void Record(vk::CommandBuffer commandBuffer, uint32_t image) const;

    hv::RenderPass renderPass;
    std::vector<hv::FrameBuffer> frameBuffers;
};

template <typename T> class IPostFXPipeline : public hv::IGraphicsPipeline
{
  public:
    ~IPostFXPipeline() override = default;

    virtual const char* GetShaderAssetName() const { return T::kShaderPackage; }

    void Initialise(hv::Device& device) override
    {
        Rendering::InitialisePass(*this, typeid(T), device, GetShaderAssetName());
    }

    void CreatePipeline() override
    {
        hv::Device& device = *GetOwner();
        GameRenderingContext& context = GameContextOf(*this);
        Rendering::WritePassSets(device, typeid(T));
        uniformSet.Create(device);
        uniformSet.AddBinding(0);
        uniformSet.AcquireIndex();
        BindSourceImage(uniformSet.FindBinding(0), context.GetTarget(T::kSource));

        const vk::Extent2D extent = GetRenderer()->GetSwapchain()->extent;
        Rendering::PipelineState state(extent, sizeof(hv::TexVertex),
                                       device.GetDescriptors().GetPipeline(typeid(T)).vertexAttributes);
        Rendering::BuildPass(*this, typeid(T), GetShaderAssetName(), state, Target(context));
        uniformSet.AddBinding(1);
        OpenSceneColourWhenFirst(context);
    }

    void Rebuild() override
    {
        GameRenderingContext& context = GameContextOf(*this);
        Rendering::RebuildPassTarget(*this, Target(context));
        OpenSceneColourWhenFirst(context);
    }

    void UpdateUniforms() override
    {
        uniformSet.WritePending();
        const auto record = static_cast<const T&>(*this).UniformRecord();
        uniformSet.WriteBuffer(1, &record, sizeof(record));
    }

    vk::CommandBuffer* Record() override
    {
        hv::Device& device = *GetOwner();
        GameRenderingContext& context = GameContextOf(*this);
        const uint32_t image = device.GetImageIndex();
        const bool skipped = PostFXController::SkipsPass(context, T::kSlot);
        if (skipped && !m_opener)
            return nullptr;
        const vk::CommandBuffer cmd = BeginCommandBuffer();
        hv::BeginCommandLabel(cmd, T::kLabel, {0.62f, 0.42f, 0.87f, 1.0f});
        if (m_opener)
            m_opener->Record(cmd, image);
        if (skipped)
        {
            hv::EndCommandLabel(cmd);
            cmd.end();
            return GetCommandBuffer();
        }

        context.GetTarget(T::kSource).image.RecordColorAttachmentToShaderRead(cmd);
        context.GetTarget(T::kTarget).image.RecordShaderReadToColorAttachment(cmd);
        Rendering::RecordUniformUploads(cmd, device.GetDescriptors(), typeid(T), image);

        cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers.at(image).Get()), vk::SubpassContents::eInline);
        cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);
        Rendering::SetViewportAndScissor(cmd, GetRenderer()->GetSwapchain()->extent);
        cmd.bindDescriptorSets(vk::PipelineBindPoint::eGraphics, pipelineLayout.Get(), 1,
                               uniformSet.set->descriptorSets.at(image).at(uniformSet.index), {});
        const hv::Mesh<hv::TexVertex>& quad = *SharedMeshes::ScreenQuad;
        Rendering::BindMesh(cmd, quad);
        Rendering::DrawMesh(cmd, quad);
        cmd.endRenderPass();

        if constexpr (T::kReturnsLayouts)
        {
            context.GetTarget(GameRenderingContext::SceneColour).image.RecordShaderReadToColorAttachment(cmd);
            context.GetTarget(GameRenderingContext::ColorSwap).image.RecordColorAttachmentToShaderRead(cmd);
        }
        hv::EndCommandLabel(cmd);
        cmd.end();
        return GetCommandBuffer();
    }

    hv::UniformSet<T, 1> uniformSet;

    struct RenderPassDescription
    {
        vk::AttachmentDescription attachment;
        vk::AttachmentReference colourReference;
        vk::SubpassDescription subpass;
        vk::SubpassDependency dependency;
    } renderPassDescription;

  protected:
    IPostFXPipeline() = default;

    // Fills renderPassDescription; the create information points into it.
    vk::RenderPassCreateInfo DescribeTarget()
    {
        RenderPassDescription& d = renderPassDescription;
        d.attachment = vk::AttachmentDescription(
            {}, GetRenderer()->GetSwapchain()->format, vk::SampleCountFlagBits::e1, T::kLoadOp,
            vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
            vk::ImageLayout::eColorAttachmentOptimal, vk::ImageLayout::eColorAttachmentOptimal);
        d.colourReference = vk::AttachmentReference(0, vk::ImageLayout::eColorAttachmentOptimal);
        d.subpass = vk::SubpassDescription({}, vk::PipelineBindPoint::eGraphics, {}, d.colourReference);
        d.dependency =
            vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                                  vk::PipelineStageFlagBits::eColorAttachmentOutput, {},
                                  vk::AccessFlagBits::eColorAttachmentWrite, vk::DependencyFlagBits::eByRegion);
        return vk::RenderPassCreateInfo({}, d.attachment, d.subpass, d.dependency);
    }

  private:
    Rendering::PassTarget Target(GameRenderingContext& context)
    {
        return Rendering::PassTarget{
            DescribeTarget(),
            GetContextAttachmentViews(context, T::kTarget, GetOwner()->GetSwapchainImageCount()),
            GetRenderer()->GetSwapchain()->extent,
            {vk::ClearColorValue(kClearColour)},
            {},
        };
    }

    void OpenSceneColourWhenFirst(GameRenderingContext& context)
    {
        m_opener.reset();
        if (T::kSource != GameRenderingContext::SceneColour || SceneColourOpenedBefore(context, T::kSlot))
            return;
        m_opener = std::make_unique<SceneColourOpener>();
        m_opener->Create(*GetOwner(), context, GetRenderer()->GetSwapchain()->format,
                         GetRenderer()->GetSwapchain()->extent);
    }

    std::unique_ptr<SceneColourOpener> m_opener;
};

// An effect: the pass frame and the time left of its current run (0 when
// idle, never negative).
template <typename T> class IPostFX : public IPostFXPipeline<T>
{
  public:
    float remaining = 0.0f;
};
} // namespace PostFX
