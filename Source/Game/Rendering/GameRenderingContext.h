#pragma once
// The game's one rendering context: its chain of passes, the render targets
// they share and the screen projection every shader finds in set 0.
//
// Pass order. The frame has twelve places, PassSlot below, and the pass list
// is kept sorted by them, whatever order the passes are added in:
//
//    1 Object             ForwardPipeline                 "Shaders:Forward"
//    2 Particles          ForwardInstancedPipeline        "Shaders:ForwardInstanced"
//    3 Light              Lighting::LightPipeline         "Shaders:Lighting:Light"
//    4 ShadowGeometry     Lighting::ShadowPipeline        "Shaders:Lighting:Shadow"
//    5 LightCompositing   Lighting::CompositePipeline     "Shaders:Lighting:Composite"
//    6 Translucent        TranslucentPipeline             (records through the object pass)
//    7 Shockwave          PostFX::Shockwave               "Shaders:Shockwave"
//    8 ChromaticAberration PostFX::ChromaticAberration    "Shaders:ChromaticAberration"
//    9 PixelExplosion     PostFX::PixelExplosion          "Shaders:PixelExplosion"
//   10 Text               TextPipeline                    "Shaders:Text"
//   11 Debug              DebugPipeline                   "Shaders:Debug"
//   12 Output             OutputPipeline                  "Shaders:Output"
//
// A pass that does not exist yet is simply absent; the chain, Resize and
// Teardown work with any subset. To put a new pass in its place, add one line
// to GameRenderingContext::AddGamePasses (GameRenderingContext.cpp), beside the
// comment that names its slot:
//
//     context.AddPass<ForwardPipeline>(PassSlot::Object);
//
// AddPass makes the pass as a shared object (constructor arguments after the
// slot) and inserts it after every pass of a lower or equal slot. A pass that
// needs another one finds it with GetPipeline<T>() when it is made, since the
// passes are added in slot order. Nothing is added after Initialise. A pass's
// own operations follow the common frame of PassFrame.h.
//
// The scene colour's layout through the frame: the first pass of the list that
// draws into it starts from UNDEFINED and clears it; every later one loads it
// in COLOR_ATTACHMENT_OPTIMAL and leaves it so; the debug pass leaves it in
// SHADER_READ_ONLY_OPTIMAL for the output pass. SceneColourDrawnBefore tells a
// pass which of these it is.
//
// Initialise, in order: the render targets and the light atlas; the pass list;
// Initialise of every pass (each reflects its shaders, so set 0 is known);
// the global set is built and checked (binding 0 must be the uniform block of
// at least one 4 by 4 matrix), "Debug:Textures:Missing" takes texture slot 0,
// the global set is written; CreatePipeline of every pass.
//
// Every frame: Update (camera shakes, then every pass); UpdateGlobalUniforms
// (the projection into binding 0 of set 0); Record (UpdateUniforms of every
// pass, then every pass's Record, chained by semaphores: pass i waits for pass
// i - 1, the first for the context's frame-start semaphore, the last signals
// its frame-end semaphore; a pass that records nothing still waits and
// signals). Every render target is one image shared by all swapchain images,
// which is sound because the renderer lets no two frames overlap on the GPU.

#include "Engine/Source/Renderer/Descriptors.h"
#include "Engine/Source/Renderer/FrameBufferAttachment.h"
#include "Engine/Source/Renderer/Pipeline.h"
#include "Engine/Source/Renderer/RenderingContext.h"

#include <array>
#include <cstdint>
#include <functional>
#include <glm/mat4x4.hpp>
#include <memory>
#include <span>
#include <typeindex>
#include <utility>
#include <vector>
#include <vulkan/vulkan.hpp>

class TextureAsset;
class ParticleDataPool;

namespace Rendering
{
class PassTimer;
}

namespace hv
{
class Renderer;
}

enum class PassSlot : uint8_t
{
    Object = 1,
    Particles,
    Light,
    ShadowGeometry,
    LightCompositing,
    Translucent,
    Shockwave,
    ChromaticAberration,
    PixelExplosion,
    Text,
    Debug,
    Output,
};

// The slot's name as the table at the top of this file gives it ("Object").
const char* PassSlotName(PassSlot slot);

class GameRenderingContext : public hv::IRenderingContext
{
  public:
    enum Target : uint8_t
    {
        SceneColour = 0,
        SceneDepth = 1,
        ColorSwap = 2,
        FourthColour = 3,
    };
    static constexpr uint32_t kLightAtlasSize = 4096;

    struct PassEntry
    {
        std::type_index type;
        PassSlot slot;
        std::shared_ptr<hv::IGraphicsPipeline> pass;
    };

    // The base parts only (the renderer's semaphores); nothing else touches the device.
    explicit GameRenderingContext(hv::Renderer& renderer);
    ~GameRenderingContext() override;
    GameRenderingContext(const GameRenderingContext&) = delete;
    GameRenderingContext& operator=(const GameRenderingContext&) = delete;

    // With the game's passes (AddGamePasses).
    void Initialise() override;
    // With the passes that addPasses adds; tests give their own lists.
    void Initialise(const std::function<void(GameRenderingContext&)>& addPasses);
    void Resize() override;
    void Update(float dt) override;
    void UpdateGlobalUniforms(hv::UniformSet<hv::Descriptors, 0>& globalSet) override;
    std::vector<vk::SubmitInfo> Record() override;
    void RecordInto(std::vector<vk::SubmitInfo>& records) override;
    // Waits for the device, then releases the passes, the light atlas and the targets.
    void Teardown();

    // GPU timestamps around every pass (PassTimer.h), for measurement only;
    // off unless switched on. ReadPassTimings gives the last frame's
    // milliseconds in pass-list order; false before a timed frame.
    void SetPassTimings(bool on);
    bool ReadPassTimings(std::vector<double>& milliseconds);

    // One shake step for every camera of every live space, in the order of
    // the global list of spaces.
    static void UpdateCameraShakes(float dt);

    // Every pass of the game that exists, each in its slot.
    static void AddGamePasses(GameRenderingContext& context);

    template <typename T, typename... Args> T& AddPass(PassSlot slot, Args&&... args)
    {
        auto pass = std::make_shared<T>(std::forward<Args>(args)...);
        T& created = *pass;
        InsertPass(PassEntry{typeid(T), slot, std::move(pass)});
        return created;
    }

    // The first pass of exactly type T, or null; the caller gets no ownership.
    template <typename T> T* GetPipeline() const
    {
        for (const PassEntry& entry : passes)
            if (entry.type == typeid(T))
                return static_cast<T*>(entry.pass.get());
        return nullptr;
    }

    // True when a pass before `slot` draws into the scene colour attachment,
    // which the later passes then find in the colour-attachment layout.
    bool SceneColourDrawnBefore(PassSlot slot) const;

    hv::FrameBufferAttachment& GetTarget(Target target) { return renderTargets[target]; }
    // The size the swapchain-sized targets were last made with.
    vk::Extent2D GetTargetExtent() const { return m_targetExtent; }
    const std::vector<PassEntry>& GetPasses() const { return passes; }

    // Screen space (640 by 360, origin bottom left, y up) onto the viewport;
    // z = 2.5 is depth 0 and z = -5 depth 1.
    static glm::mat4 ScreenProjection();

    // What one pass adds to the chain: its signal semaphore of each frame in
    // flight and the command buffers it runs: what its Record returned (null:
    // it recorded nothing), or with pass timings on, that wrapped in timestamps.
    struct PassSubmission
    {
        std::array<const vk::Semaphore*, hv::FramesInFlight> signal{};
        const vk::CommandBuffer* commandBuffer = nullptr;
        uint32_t commandBufferCount = 1; // of commandBuffer's array, when it is not null
    };
    using SemaphorePair = std::array<const vk::Semaphore*, hv::FramesInFlight>;
    // The chain of frame `frame` (see the top of the file); every semaphore
    // is the one of that frame. The records point into the arguments. Without
    // passes one record waits on start and signals finish.
    static std::vector<vk::SubmitInfo> ChainSubmissions(int32_t frame, const SemaphorePair& start,
                                                        const SemaphorePair& finish,
                                                        const vk::PipelineStageFlags& waitStage,
                                                        std::span<const PassSubmission> passes);
    // The same appended to `chain`.
    static void ChainSubmissions(int32_t frame, const SemaphorePair& start, const SemaphorePair& finish,
                                 const vk::PipelineStageFlags& waitStage, std::span<const PassSubmission> passes,
                                 std::vector<vk::SubmitInfo>& chain);

    // Throws std::runtime_error unless binding 0 of the global set is a
    // uniform block that holds the projection.
    static void CheckProjectionBinding(const hv::Descriptors::SetDescriptors& globalSet);

    std::array<hv::FrameBufferAttachment, 4> renderTargets;
    hv::FrameBufferAttachment lightAtlas;
    glm::mat4 currentProjection{1.0f};
    glm::mat4 pendingProjection{1.0f};

  private:
    void InsertPass(PassEntry entry);
    void CreateAttachments();
    void CreateLightAtlas();
    void CreatePasses(const std::function<void(GameRenderingContext&)>& addPasses);
    void BuildGlobalSet();

    std::vector<PassEntry> passes;
    std::vector<PassSubmission> m_submissions; // kept so Record allocates once
    vk::Extent2D m_targetExtent{0, 0};
    SemaphorePair m_start{};
    SemaphorePair m_finish{};
    std::shared_ptr<TextureAsset> m_missingTexture;
    std::unique_ptr<ParticleDataPool> m_particlePool;  // the emitters' blocks, ParticleDataPool::instance
    std::unique_ptr<Rendering::PassTimer> m_passTimer; // null while pass timings are off
};
