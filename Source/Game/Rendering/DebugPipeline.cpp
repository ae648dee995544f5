/*
 * Records the debug line pass for one swapchain image per call. Record first turns queued shapes
 * into entities, then writes and uploads the colours, draws every space's shapes inside the render
 * pass, and finally queues the temporary entities for destruction. If there is nothing to draw and
 * an earlier pass has drawn the picture, a single image barrier replaces the render pass.
 * CreatePipeline and Rebuild both describe their attachment through MakeTarget, so the two agree
 * on load operation and layouts.
 */
#include "Game/Rendering/DebugPipeline.h"

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/GameContextOf.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/PassFrame.h"
#include "Game/Rendering/QueryCount.h"

#include <stdexcept>

namespace
{
// Built on the first call and kept until the program ends, so the reference stays valid. Its one
// value belongs to attachment 0.
const std::vector<vk::ClearValue>& ClearValues()
{
    static const std::vector<vk::ClearValue> values = {vk::ClearColorValue(DebugPipeline::kClearColour)};
    return values;
}
} // namespace

// The colour is only stored here; it reaches the buffer when Write runs. If no index is free,
// unwinding destroys the set created so far.
CUniformsDebug::CUniformsDebug(hv::Device& device, glm::vec4 shapeColour)
    : uniforms(std::make_unique<Uniforms>()), colour(shapeColour)
{
    uniforms->Create(device);
    uniforms->AddBinding(0);
    uniforms->AcquireIndex();
}

void CUniformsDebug::Write()
{
    if (uniforms)
        uniforms->WriteBuffer(0, &colour, sizeof(colour));
}

// The list is static, so the pointer is reset for Record's null check and for other users of the
// list.
DebugPipeline::~DebugPipeline()
{
    delete pendingShapes;
    pendingShapes = nullptr;
}

void DebugPipeline::Initialise(hv::Device& device)
{
    Rendering::InitialisePass(*this, typeid(DebugPipeline), device, kShaderPackage);
    // A repeated call drops shapes still queued and starts an empty list.
    delete pendingShapes;
    pendingShapes = new std::vector<DebugShape>();
}

// A space given through SetShapeSpace wins over the engine's, which lets the pass queue shapes
// without an engine.
X::Space& DebugPipeline::ShapeSpace() const
{
    if (m_shapeSpace != nullptr)
        return *m_shapeSpace;
    if (Engine* engine = Engine::Get())
        return engine->space;
    throw std::logic_error("DebugPipeline: queued shapes need a space, and there is no engine");
}

Rendering::PassTarget DebugPipeline::MakeTarget()
{
    hv::Renderer& renderer = *GetRenderer();
    GameRenderingContext* context = renderer.GetRenderingContext<GameRenderingContext>();
    if (context == nullptr)
        throw std::logic_error("DebugPipeline: the renderer has no GameRenderingContext to draw into");
    // Without an earlier pass on the scene colour this pass opens the frame's
    // picture: from an undefined layout, cleared.
    const bool first = !context->SceneColourDrawnBefore(PassSlot::Debug);
    // Load operation and initial layout must change together: eLoad needs the layout the earlier
    // pass left, while a clear discards the contents and may start from an undefined layout.
    m_attachment = vk::AttachmentDescription(
        {}, renderer.GetSwapchain()->format, vk::SampleCountFlagBits::e1,
        first ? vk::AttachmentLoadOp::eClear : vk::AttachmentLoadOp::eLoad, vk::AttachmentStoreOp::eStore,
        vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
        first ? vk::ImageLayout::eUndefined : vk::ImageLayout::eColorAttachmentOptimal,
        vk::ImageLayout::eShaderReadOnlyOptimal);
    // These descriptions are members because the Vulkan structures store pointers to them, and the
    // returned target is used after this method ends. The next MakeTarget call overwrites them.
    m_colourReference = vk::AttachmentReference(0, vk::ImageLayout::eColorAttachmentOptimal);
    m_subpass = vk::SubpassDescription({}, vk::PipelineBindPoint::eGraphics, {}, m_colourReference);
    // Makes this pass's colour writes wait for the colour writes recorded before it.
    m_dependency =
        vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                              vk::PipelineStageFlagBits::eColorAttachmentOutput,
                              vk::AccessFlagBits::eColorAttachmentWrite, vk::AccessFlagBits::eColorAttachmentWrite);
    const vk::ImageView view = context->GetTarget(GameRenderingContext::SceneColour).view.Get();
    // The scene colour is one image, so each framebuffer gets the same view: three swapchain
    // images give three equal entries, and Record can still index by image.
    return {vk::RenderPassCreateInfo({}, m_attachment, m_subpass, m_dependency),
            std::vector<vk::ImageView>(GetOwner()->GetSwapchainImageCount(), view),
            renderer.GetSwapchain()->extent,
            ClearValues(),
            {}};
}

void DebugPipeline::CreatePipeline()
{
    hv::Device& device = *GetOwner();
    Rendering::WritePassSets(device, typeid(DebugPipeline));

    // Stage and size must match the push in DrawShapes, which sends one whole matrix.
    pushConstants = vk::PushConstantRange(vk::ShaderStageFlagBits::eVertex, 0, sizeof(glm::mat4));
    const Rendering::PassTarget target = MakeTarget();
    Rendering::PipelineState state(target.extent, sizeof(hv::PosVertex),
                                   device.GetDescriptors().GetPipeline(typeid(DebugPipeline)).vertexAttributes);
    // A strip joins successive vertices, so four vertices give three segments.
    state.assembly.topology = vk::PrimitiveTopology::eLineStrip;
    state.hasDepthStencil = true; // test and writes off
    state.blend.blendEnable = VK_TRUE;
    // With a dynamic width, lineWidth can change between frames without a new pipeline, but Record
    // must set it before drawing.
    state.dynamicStates.push_back(vk::DynamicState::eLineWidth);
    Rendering::BuildPass(*this, typeid(DebugPipeline), kShaderPackage, state, target);
}

void DebugPipeline::Rebuild()
{
    Rendering::RebuildPassTarget(*this, MakeTarget());
}

// Has to run before the uploads are recorded, because Write only flags the image's buffer for
// them.
void DebugPipeline::WriteShapeUniforms()
{
    X::Internal::Query<CUniformsDebug>::ForEach(
        [](X::Entity, CUniformsDebug& shape)
        {
            if (!shape.uniforms)
                return;
            shape.uniforms->WritePending();
            shape.Write();
        });
}

// The old layout is valid only if an earlier pass left the picture as a colour attachment, so
// Record takes this path only when this pass does not open the picture. The barrier makes those
// colour writes visible to later sampling and transfers.
void DebugPipeline::RecordSceneColourToShaderRead(vk::CommandBuffer cmd)
{
    GameRenderingContext& context = GameContextOf(*this);
    const vk::ImageMemoryBarrier toRead(
        vk::AccessFlagBits::eColorAttachmentWrite, vk::AccessFlagBits::eShaderRead | vk::AccessFlagBits::eTransferRead,
        vk::ImageLayout::eColorAttachmentOptimal, vk::ImageLayout::eShaderReadOnlyOptimal, VK_QUEUE_FAMILY_IGNORED,
        VK_QUEUE_FAMILY_IGNORED,
        context.GetTarget(GameRenderingContext::SceneColour).image.Get(),
        vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1));
    cmd.pipelineBarrier(vk::PipelineStageFlagBits::eColorAttachmentOutput,
                        vk::PipelineStageFlagBits::eFragmentShader | vk::PipelineStageFlagBits::eTransfer, {}, {}, {},
                        toRead);
}

void DebugPipeline::DrawShapes(vk::CommandBuffer cmd, uint32_t image)
{
    std::vector<X::Space*>& spaces = X::Internal::GetSpaces();
    for (size_t i = 0; i < spaces.size(); ++i)
    {
        X::Space& space = *spaces[i];
        const glm::mat4 camera = SpaceCameraMatrix(space);
        X::Internal::Query<CTransform, CRenderDebug, CUniformsDebug>::ForEach(
            space,
            [&](X::Entity entity, CTransform&, CRenderDebug& render, CUniformsDebug& shape)
            {
                // A default-constructed component has no set, and the binding below would
                // dereference it.
                if (render.mesh == nullptr || !shape.uniforms)
                    return;
                const hv::Mesh<hv::PosVertex>& mesh = *render.mesh;
                Rendering::BindMesh(cmd, mesh);
                // Set 3 is bound again for each shape because it carries that shape's colour; it
                // is picked by swapchain image and then by the shape's own index.
                cmd.bindDescriptorSets(vk::PipelineBindPoint::eGraphics, pipelineLayout.Get(), 3,
                                       shape.uniforms->set->descriptorSets.at(image).at(shape.uniforms->index), {});
                // The camera is folded into the one matrix the shaders take.
                const glm::mat4 model = camera * TransformHandle::Make(space, entity).GetModelMatrix();
                // The values are copied into the command buffer at this call, so each draw keeps
                // its own matrix although model is a local.
                cmd.pushConstants(pipelineLayout.Get(), vk::ShaderStageFlagBits::eVertex, 0, sizeof(model), &model);
                Rendering::DrawMesh(cmd, mesh);
            });
    }
}

vk::CommandBuffer* DebugPipeline::Record()
{
    hv::Device& device = *GetOwner();
    hv::Descriptors& descriptors = device.GetDescriptors();
    const uint32_t image = device.GetImageIndex();
    vk::CommandBuffer cmd = BeginCommandBuffer();

    // Remembers which entities came from the queue, so that only those are destroyed after
    // drawing.
    std::vector<X::Entity> queued;
    if (pendingShapes != nullptr && !pendingShapes->empty())
    {
        X::Space& space = ShapeSpace();
        for (DebugShape& shape : *pendingShapes)
        {
            const X::Entity entity = space.CreateEntity();
            queued.push_back(entity);
            space.AddComponent<CTransform>(entity, shape.transform);
            space.AddComponent<CRenderDebug>(entity, shape.render);
            // The uniforms can only be moved, so the queued shape gives up its index to the entity
            // here.
            space.AddComponent<CUniformsDebug>(entity, std::move(shape.uniforms));
        }
        pendingShapes->clear();
    }

    // Counted after the queue has become entities, so a lone queued shape is still drawn. A pass
    // that opens the picture goes on even with no shapes, since its render pass does the clearing.
    if (Rendering::CountInLiveSpaces<CTransform, CRenderDebug, CUniformsDebug>() == 0 &&
        !Rendering::OpensScenePicture(*this, PassSlot::Debug))
    {
        // Nothing to draw: of the render pass only its move of the picture
        // into the layout the output pass reads remains.
        RecordSceneColourToShaderRead(cmd);
        cmd.end();
        return GetCommandBuffer();
    }

    WriteShapeUniforms();
    // Recorded before the render pass begins, as Vulkan does not allow buffer copies inside one.
    Rendering::RecordUniformUploads(cmd, descriptors, typeid(DebugPipeline), image);

    descriptors.BindGlobalSet(image, cmd, pipelineLayout.Get());
    cmd.beginRenderPass(renderPass.BeginInfo(frameBuffers.at(image).Get()), vk::SubpassContents::eInline);
    cmd.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline);
    Rendering::SetViewportAndScissor(cmd, GetRenderer()->GetSwapchain()->extent);
    // Widths other than 1.0 need the device's wideLines feature.
    cmd.setLineWidth(lineWidth);
    DrawShapes(cmd, image);
    cmd.endRenderPass();

    if (!queued.empty())
    {
        // This must be the same space as above, because the entities were created in it.
        X::Space& space = ShapeSpace();
        for (X::Entity entity : queued)
            space.DestroyEntity(entity);
    }
    cmd.end();
    return GetCommandBuffer();
}
