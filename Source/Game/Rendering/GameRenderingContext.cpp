/*
 * Runs the game's frame as a sorted list of passes over shared images. Initialise makes the
 * images, adds and initialises the passes, builds the global set from what their shaders declare,
 * and only then creates the pipelines. In a frame, Update advances state, UpdateGlobalUniforms
 * publishes the projection, and RecordInto gathers what each pass recorded and links it through
 * ChainSubmissions. The resulting records point at semaphores owned by the passes and this
 * context, so both must outlive the submission. Teardown works once: it leaves m_renderer null,
 * which turns later calls into no-ops.
 */
#include "Game/Rendering/GameRenderingContext.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Renderer/CommandLabel.h"
#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/UniformSet.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/DebugPipeline.h"
#include "Game/Rendering/ForwardInstancedPipeline.h"
#include "Game/Rendering/ForwardPipeline.h"
#include "Game/Rendering/Lighting/CompositePipeline.h"
#include "Game/Rendering/Lighting/LightPipeline.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"
#include "Game/Rendering/OutputPipeline.h"
#include "Game/Rendering/ParticleData.h"
#include "Game/Rendering/PostFX/PostFXController.h"
#include "Game/Rendering/TextPipeline.h"
#include "Game/Rendering/TranslucentPipeline.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>
#include <string>

namespace
{
// Nearest filtering returns exact texels, and clamping keeps a lookup past the edge on the border
// texel instead of wrapping to the opposite side. The target images have one mip level, so the
// linear mipmap mode has nothing to blend.
vk::SamplerCreateInfo TargetSamplerInfo()
{
    return vk::SamplerCreateInfo({}, vk::Filter::eNearest, vk::Filter::eNearest, vk::SamplerMipmapMode::eLinear,
                                 vk::SamplerAddressMode::eClampToEdge, vk::SamplerAddressMode::eClampToEdge,
                                 vk::SamplerAddressMode::eClampToEdge, 0.0f, VK_FALSE, 1.0f, VK_FALSE,
                                 vk::CompareOp::eNever, 0.0f, 1.0f, vk::BorderColor::eFloatOpaqueWhite, VK_FALSE);
}

// One mip level, one layer, one sample. The image starts in UNDEFINED, so it needs a layout
// transition before its first use, and usage must name every use up front because Vulkan fixes it
// at creation.
vk::ImageCreateInfo TargetImageInfo(vk::Format format, vk::Extent2D extent, vk::ImageUsageFlags usage)
{
    return vk::ImageCreateInfo({}, vk::ImageType::e2D, format, vk::Extent3D(extent.width, extent.height, 1), 1, 1,
                               vk::SampleCountFlagBits::e1, vk::ImageTiling::eOptimal, usage,
                               vk::SharingMode::eExclusive, {}, vk::ImageLayout::eUndefined);
}

// The passes that render into the scene colour attachment.
bool DrawsSceneColour(PassSlot slot)
{
    // Light, ShadowGeometry, Shockwave, PixelExplosion and Output reach the default. A new slot
    // would too, so one that draws scene colour must be listed here; otherwise the next drawing
    // pass could take itself for the first and clear the image.
    switch (slot)
    {
    case PassSlot::Object:
    case PassSlot::Particles:
    case PassSlot::LightCompositing:
    case PassSlot::Translucent:
    case PassSlot::ChromaticAberration:
    case PassSlot::Text:
    case PassSlot::Debug:
        return true;
    default:
        return false;
    }
}

// Sixteen 4-byte floats, so 64 bytes.
constexpr uint32_t kProjectionBytes = sizeof(glm::mat4);
} // namespace

GameRenderingContext::GameRenderingContext(hv::Renderer& renderer) : hv::IRenderingContext(&renderer)
{
    Link(&renderer.GetDevice());
}

GameRenderingContext::~GameRenderingContext()
{
    // Covers a context dropped without an explicit Teardown; after an explicit one this returns at
    // once.
    Teardown();
}

// The order of these lines matters even though InsertPass sorts: the translucent pass is handed
// the result of GetPipeline<ForwardPipeline>() in its constructor, which would be null if the
// object pass were added later. That pointer owns nothing, so the object pass must stay in the
// list as long as the translucent one uses it.
void GameRenderingContext::AddGamePasses(GameRenderingContext& context)
{
    // One line per slot; see the top of GameRenderingContext.h.
    // Slot 1, Object:
    context.AddPass<ForwardPipeline>(PassSlot::Object);
    // Slot 2, Particles:
    context.AddPass<ForwardInstancedPipeline>(PassSlot::Particles);
    // Slot 3, Light:
    context.AddPass<Lighting::LightPipeline>(PassSlot::Light);
    // Slot 4, ShadowGeometry:
    context.AddPass<Lighting::ShadowPipeline>(PassSlot::ShadowGeometry);
    // Slot 5, LightCompositing:
    context.AddPass<Lighting::CompositePipeline>(PassSlot::LightCompositing);
    // Slot 6, Translucent:
    context.AddPass<TranslucentPipeline>(PassSlot::Translucent, context.GetPipeline<ForwardPipeline>());
    // Slots 7 to 9, the post effects (their controller registers them):
    PostFXController::RegisterPasses(context);
    // Slot 10, Text:
    context.AddPass<TextPipeline>(PassSlot::Text);
    // Slot 11, Debug:
    context.AddPass<DebugPipeline>(PassSlot::Debug);
    // Slot 12, Output:
    context.AddPass<OutputPipeline>(PassSlot::Output);
}

void GameRenderingContext::InsertPass(PassEntry entry)
{
    // upper_bound finds the first entry with a greater slot, so passes sharing a slot keep the
    // order they were added in. Adding slot 3 to a list of 1, 3, 5 puts it between the old 3 and
    // the 5.
    const auto after = std::upper_bound(passes.begin(), passes.end(), entry.slot,
                                        [](PassSlot slot, const PassEntry& other) { return slot < other.slot; });
    passes.insert(after, std::move(entry));
}

bool GameRenderingContext::SceneColourDrawnBefore(PassSlot slot) const
{
    // The comparison is strict, so a pass does not count itself. With only Light, LightCompositing
    // and Text in the list, LightCompositing gets false, since Light does not draw scene colour,
    // and Text gets true. The answer covers the passes added so far, so it is final only once the
    // list is complete.
    return std::any_of(passes.begin(), passes.end(),
                       [&](const PassEntry& entry) { return entry.slot < slot && DrawsSceneColour(entry.slot); });
}

glm::mat4 GameRenderingContext::ScreenProjection()
{
    // Bottom is 360 and top 0 because Vulkan's clip y points down: y = 0 maps to +1, the lower
    // edge, and y = 360 to -1. Depth is (2.5 - z) / 7.5, so z = 0 lands at one third.
    return glm::orthoRH_ZO(0.0f, 640.0f, 360.0f, 0.0f, -2.5f, 5.0f);
}

void GameRenderingContext::Initialise()
{
    Initialise(&GameRenderingContext::AddGamePasses);
}

void GameRenderingContext::Initialise(const std::function<void(GameRenderingContext&)>& addPasses)
{
    // The passes are set up after the images, so they can look them up while being initialised.
    // The particle pool comes last: until CreatePasses has returned, ParticleDataPool::instance is
    // not this context's pool, and a pass must not rely on it during its own setup.
    CreateAttachments();
    CreateLightAtlas();
    CreatePasses(addPasses);
    pendingProjection = ScreenProjection();
    m_particlePool = std::make_unique<ParticleDataPool>(&m_renderer->GetDevice());
    ParticleDataPool::instance = m_particlePool.get();
}

void GameRenderingContext::CreateAttachments()
{
    hv::Device& device = m_renderer->GetDevice();
    // Resize comes through here as well, so the old images go first. On the first call nothing has
    // been created yet, and Destroy has to accept such an empty attachment.
    for (hv::FrameBufferAttachment& target : renderTargets)
        target.Destroy();

    const hv::Swapchain& swapchain = *m_renderer->GetSwapchain();
    // Sampled as well as attachment usage, because passes read these images in shaders after
    // others have drawn them.
    const vk::ImageUsageFlags colourUsage = vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eSampled;
    const vk::Format depthFormat = m_renderer->FindDepthFormat();
    const auto createColour = [&](Target target)
    {
        renderTargets[target].Create(swapchain.format, vk::ImageAspectFlagBits::eColor,
                                     TargetImageInfo(swapchain.format, swapchain.extent, colourUsage),
                                     TargetSamplerInfo(), device);
    };
    createColour(SceneColour);
    renderTargets[SceneDepth].Create(
        depthFormat, vk::ImageAspectFlagBits::eDepth,
        TargetImageInfo(depthFormat, swapchain.extent,
                        vk::ImageUsageFlagBits::eDepthStencilAttachment | vk::ImageUsageFlagBits::eSampled),
        TargetSamplerInfo(), device);
    createColour(ColorSwap);

    // The first post effect of a frame expects the ColorSwap buffer readable.
    hv::RunSingleTimeCommands(
        m_renderer->GetCommandPool(),
        [&](vk::CommandBuffer cmd)
        {
            hv::BeginCommandLabel(cmd, "Game ColorSwap buffer layout transition", {0.961f, 0.957f, 0.059f, 1.0f});
            // A new image is back in UNDEFINED, so this runs on every creation, including after a
            // resize, and not just at startup.
            renderTargets[ColorSwap].image.RecordUndefinedToShaderRead(cmd);
            hv::EndCommandLabel(cmd);
        });
    createColour(FourthColour);
    // Taken from the same swapchain extent as the images, so GetTargetExtent agrees with them; it
    // is 0 by 0 before the first creation.
    m_targetExtent = swapchain.extent;
}

void GameRenderingContext::CreateLightAtlas()
{
    // The atlas has a fixed size, so it is made once and survives Resize. At 4096 by 4096 with 4
    // bytes per texel it holds 64 MiB.
    const vk::SamplerCreateInfo sampler({}, vk::Filter::eNearest, vk::Filter::eNearest, vk::SamplerMipmapMode::eNearest,
                                        vk::SamplerAddressMode::eClampToEdge, vk::SamplerAddressMode::eClampToEdge,
                                        vk::SamplerAddressMode::eClampToEdge, 0.0f, VK_FALSE, 0.0f, VK_FALSE,
                                        vk::CompareOp::eNever, 0.0f, 0.0f, vk::BorderColor::eFloatOpaqueBlack,
                                        VK_FALSE);
    lightAtlas.Create(vk::Format::eR8G8B8A8Unorm, vk::ImageAspectFlagBits::eColor,
                      TargetImageInfo(vk::Format::eR8G8B8A8Unorm, {kLightAtlasSize, kLightAtlasSize},
                                      vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eSampled),
                      sampler, m_renderer->GetDevice());
}

void GameRenderingContext::CreatePasses(const std::function<void(GameRenderingContext&)>& addPasses)
{
    addPasses(*this);
    hv::Device& device = m_renderer->GetDevice();
    // Two separate loops, because set 0 is put together from the shaders of all passes: a pipeline
    // created before the last pass had been initialised would be made without the finished global
    // set.
    for (PassEntry& entry : passes)
        entry.pass->Initialise(device);
    BuildGlobalSet();
    for (PassEntry& entry : passes)
        entry.pass->CreatePipeline();
}

void GameRenderingContext::BuildGlobalSet()
{
    hv::Device& device = m_renderer->GetDevice();
    hv::Descriptors& descriptors = device.GetDescriptors();
    descriptors.BuildGlobalSet();

    // Checked before anything is written to the set, so a wrong declaration stops Initialise here,
    // before any pipeline exists.
    CheckProjectionBinding(descriptors.globalSet);

    // Texture slot 0 is the missing texture, and every unused slot shows it;
    // it must take the slot before any descriptor of the array is written.
    if (descriptors.globalSet.bindings.contains(2))
        m_missingTexture = AssetRegistry::GetAsset<TextureAsset>(TextureAsset::kMissingTextureName).lock();
    descriptors.globalSet.WriteAll(device);
}

void GameRenderingContext::CheckProjectionBinding(const hv::Descriptors::SetDescriptors& globalSet)
{
    // A larger block passes the check, but only its first 64 bytes are written by
    // UpdateGlobalUniforms, so the matrix has to be its first member.
    const auto projection = globalSet.bindings.find(0);
    if (projection == globalSet.bindings.end())
        throw std::runtime_error("The global set has no binding 0: no pass's shaders declare the uniform block of the "
                                 "screen projection (set 0, binding 0)");
    const hv::Descriptors::Binding& binding = projection->second;
    if (binding.reflection.descriptorType != VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER ||
        binding.reflection.blockSize < kProjectionBytes)
        throw std::runtime_error("The global set's binding 0 (\"" + binding.name + "\", declared by " +
                                 binding.declaredBy + ") must be a uniform block of at least " +
                                 std::to_string(kProjectionBytes) +
                                 " bytes for the screen projection; it is of "
                                 "descriptor type " +
                                 std::to_string(binding.reflection.descriptorType) + " with " +
                                 std::to_string(binding.reflection.blockSize) + " bytes");
}

void GameRenderingContext::Resize()
{
    // The images must be new before any Rebuild, since a pass that refers to them would otherwise
    // pick up destroyed ones. The pass list and the global set are kept.
    CreateAttachments();
    for (PassEntry& entry : passes)
        entry.pass->Rebuild();
}

void GameRenderingContext::UpdateCameraShakes(float dt)
{
    X::Internal::Query<CCamera>::ForEach([dt](X::Entity, CCamera& camera) { camera.StepShake(dt); });
}

void GameRenderingContext::Update(float dt)
{
    // Before the passes, so that they see the cameras as they stand after this step.
    UpdateCameraShakes(dt);
    for (PassEntry& entry : passes)
        entry.pass->Update(dt);
}

void GameRenderingContext::UpdateGlobalUniforms(hv::UniformSet<hv::Descriptors, 0>& globalSet)
{
    // A change to pendingProjection takes effect here and not when it is assigned, so
    // currentProjection matches what was last written to the buffer.
    currentProjection = pendingProjection;
    globalSet.WriteBuffer(0, &currentProjection, sizeof(currentProjection));
}

std::vector<vk::SubmitInfo> GameRenderingContext::ChainSubmissions(int32_t frame, const SemaphorePair& start,
                                                                   const SemaphorePair& finish,
                                                                   const vk::PipelineStageFlags& waitStage,
                                                                   std::span<const PassSubmission> passes)
{
    // The records keep the address of waitStage, so the caller must pass an object that lives
    // until the submission, not a temporary.
    std::vector<vk::SubmitInfo> chain;
    ChainSubmissions(frame, start, finish, waitStage, passes, chain);
    return chain;
}

void GameRenderingContext::ChainSubmissions(int32_t frame, const SemaphorePair& start, const SemaphorePair& finish,
                                            const vk::PipelineStageFlags& waitStage,
                                            std::span<const PassSubmission> passes, std::vector<vk::SubmitInfo>& chain)
{
    if (passes.empty())
    {
        // Even an empty frame has to consume the start semaphore and signal the finish one, or a
        // wait on finish would never end.
        chain.emplace_back(1, start[frame], &waitStage, 0, nullptr, 1, finish[frame]);
        return;
    }
    chain.reserve(chain.size() + passes.size());
    for (size_t i = 0; i < passes.size(); ++i)
    {
        // With passes A, B and C in frame 1, A waits on start[1] and signals A.signal[1], B waits
        // on that and signals B.signal[1], and C waits on B.signal[1] and signals finish[1]. The
        // last pass's own semaphore is not used.
        const vk::Semaphore* wait = i == 0 ? start[frame] : passes[i - 1].signal[frame];
        const vk::Semaphore* signal = i + 1 == passes.size() ? finish[frame] : passes[i].signal[frame];
        const vk::CommandBuffer* commands = passes[i].commandBuffer;
        // A null command buffer gives a count of 0, which keeps the semaphore link intact for a
        // pass that recorded nothing.
        chain.emplace_back(1, wait, &waitStage, commands ? 1u : 0u, commands, 1, signal);
    }
}

std::vector<vk::SubmitInfo> GameRenderingContext::Record()
{
    std::vector<vk::SubmitInfo> records;
    RecordInto(records);
    return records;
}

void GameRenderingContext::RecordInto(std::vector<vk::SubmitInfo>& records)
{
    // The controller is a global that may belong to another context, so it is used only when it is
    // tied to this one. It binds its images before any pass updates its uniforms or records.
    if (PostFXController::instance != nullptr && PostFXController::instance->context == this)
        PostFXController::instance->BindSourceImages();
    for (PassEntry& entry : passes)
        entry.pass->UpdateUniforms();
    m_submissions.clear();
    for (PassEntry& entry : passes)
    {
        PassSubmission submission;
        // The semaphores of every frame in flight are gathered, though ChainSubmissions picks only
        // those of the current frame index.
        for (int32_t f = 0; f < hv::FramesInFlight; ++f)
            submission.signal[f] = &entry.pass->semaphores[f].Get();
        submission.commandBuffer = entry.pass->Record();
        m_submissions.push_back(submission);
    }
    for (int32_t f = 0; f < hv::FramesInFlight; ++f)
    {
        m_start[f] = &frameStartSemaphores[f].Get();
        m_finish[f] = &frameEndSemaphores[f].Get();
    }
    ChainSubmissions(m_renderer->GetFrameIndex(), m_start, m_finish, waitStage, m_submissions, records);
}

void GameRenderingContext::Teardown()
{
    if (m_renderer == nullptr)
        return;
    // The GPU may still be using what is released below, so it has to finish first. A renderer
    // that is not initialised is not asked to wait.
    if (m_renderer->IsInitialised())
        m_renderer->GetDevice().Get().waitIdle();
    // Later passes may use earlier ones (the translucent pass records through
    // the object pass), so they go last to first.
    while (!passes.empty())
        passes.pop_back();
    // Another context (or a test) may have installed its own pool since: only
    // this context's pool is released, and the instance cleared only when it
    // is that pool.
    if (ParticleDataPool::instance == m_particlePool.get())
        ParticleDataPool::instance = nullptr;
    m_particlePool.reset();
    // Runs after the pass list has been emptied, and before the images are destroyed.
    PostFXController::Release(*this);
    m_missingTexture.reset();
    lightAtlas.Destroy();
    for (hv::FrameBufferAttachment& target : renderTargets)
        target.Destroy();
    m_renderer = nullptr;
}
