// What one frame costs at 1280 x 720 on lavapipe, three ways on one Xvfb
// display (started here, so every figure sees the same X server):
//   - the game's chain: the GameRenderingContext with every pass that exists,
//     through hv::Renderer::DrawFrame;
//   - a bare loop of the same renderer: one context that clears the
//     swapchain image and presents it, the least a frame can do;
//   - vkcube (vulkan-tools), the reference outside this code: the time of a run
//     of 80 frames less a run of 20, per frame, so start-up cancels out.
// After the runs the ratios of the chain to the other two are printed. Later
// rendering work adds its passes to the chain and reads the same ratios.
//
// The game scene is the chain drawing a busy frame: 1,000 sprites over 4
// spaces (a tenth of them translucent), 10 emitters at full capacity (10,000
// particles) and 40 text boxes in both fonts. Every figure also counts the
// heap allocations (operator new) per frame once the scene has grown.
//
// The arena frame is a match's frame: that busy scene, a level's platforms
// (sprites and shadow casters), four shadow-casting lights and four more, and
// the shockwave and the aberration running. Its variants leave one part out,
// so the differences give each part's share; one clears the whole light atlas
// every frame instead of the tiles the lights use. The platforms-and-lights
// frame is the arena with nothing else: no busy load and both effects idle,
// as a round is between its hits. The process's resident
// memory is read during the arena frame.
//
// With KORVANE_PASS_TIMINGS=1 in the environment every chain's frames are
// also timed on the GPU pass by pass (timestamps around each pass), and a
// table of each benchmark's mean milliseconds per pass is printed at the end.
// The timestamps add a little to every frame, so the ratios are read from a
// run without them.
#include "Engine/Core/ProgramProbe.h"
#include "Support/RenderingSession.h"
#include "Support/RunningGame.h"
#include "Support/VkcubeReference.h"
#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/Image.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Renderer/CommandPool.h"
#include "Engine/Source/Renderer/Renderer.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Engine/Source/Renderer/Window.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CParticleEmitter.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/Rendering/CTextureRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/Lighting/LightPipeline.h"
#include "Game/Rendering/Lighting/ShadowGeometry.h"
#include "Game/Rendering/Lighting/ShadowPipeline.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/Shockwave.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// Every operator new of the process, for the allocations per frame. GCC
// pairs the inlined replacement delete with the library's new and warns of a
// mismatch that the replacement pair below does not have.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
std::atomic<uint64_t> g_allocations{0};

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace
{
using Clock = std::chrono::steady_clock;
constexpr hv::WindowSize kSize{1280, 720};

// Milliseconds per frame of each benchmark's last run, for the ratios.
std::map<std::string, double>& FrameTimes()
{
    static std::map<std::string, double> times;
    return times;
}

// Heap allocations per frame of each benchmark's last run.
std::map<std::string, double>& FrameAllocations()
{
    static std::map<std::string, double> counts;
    return counts;
}

// Mean GPU milliseconds per pass of each benchmark's last run, in pass order.
std::map<std::string, std::vector<std::pair<std::string, double>>>& PassTimes()
{
    static std::map<std::string, std::vector<std::pair<std::string, double>>> times;
    return times;
}

bool PassTimingsWanted()
{
    const char* wanted = std::getenv("KORVANE_PASS_TIMINGS");
    return wanted != nullptr && std::strcmp(wanted, "1") == 0;
}

// The least a context can add to a frame: one render pass that clears the
// acquired image and leaves it ready to present.
class ClearAndPresent : public hv::IRenderingContext
{
  public:
    explicit ClearAndPresent(hv::Renderer& renderer) : IRenderingContext(&renderer)
    {
        Link(&renderer.GetDevice());
        Build();
    }
    ~ClearAndPresent() override { Destroy(); }

    void Resize() override
    {
        Destroy();
        Build();
    }

    std::vector<vk::SubmitInfo> Record() override
    {
        std::vector<vk::SubmitInfo> records;
        RecordInto(records);
        return records;
    }

    void RecordInto(std::vector<vk::SubmitInfo>& records) override
    {
        const int32_t frame = m_renderer->GetFrameIndex();
        const uint32_t image = m_renderer->GetImageIndex();
        vk::CommandBuffer cmd = m_commandBuffers[image];
        cmd.begin(vk::CommandBufferBeginInfo());
        const vk::ClearValue clear(vk::ClearColorValue(std::array<float, 4>{0.039f, 0.035f, 0.054f, 1.0f}));
        cmd.beginRenderPass(vk::RenderPassBeginInfo(m_renderPass, m_frameBuffers[image],
                                                    vk::Rect2D({0, 0}, m_renderer->GetSwapchain()->extent), clear),
                            vk::SubpassContents::eInline);
        cmd.endRenderPass();
        cmd.end();
        records.push_back(vk::SubmitInfo(frameStartSemaphores[frame].Get(), waitStage, m_commandBuffers[image],
                                         frameEndSemaphores[frame].Get()));
    }

  private:
    void Build()
    {
        vk::Device device = m_renderer->GetDevice().Get();
        const hv::Swapchain& swapchain = *m_renderer->GetSwapchain();
        const vk::AttachmentDescription attachment({}, swapchain.format, vk::SampleCountFlagBits::e1,
                                                   vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eStore,
                                                   vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
                                                   vk::ImageLayout::eUndefined, vk::ImageLayout::ePresentSrcKHR);
        const vk::AttachmentReference colour(0, vk::ImageLayout::eColorAttachmentOptimal);
        const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, colour);
        const vk::SubpassDependency dependency(
            VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eColorAttachmentOutput,
            vk::PipelineStageFlagBits::eColorAttachmentOutput, {}, vk::AccessFlagBits::eColorAttachmentWrite);
        m_renderPass = device.createRenderPass(vk::RenderPassCreateInfo({}, attachment, subpass, dependency));
        for (const hv::ImageView& view : swapchain.imageViews)
            m_frameBuffers.push_back(device.createFramebuffer(vk::FramebufferCreateInfo(
                {}, m_renderPass, view.Get(), swapchain.extent.width, swapchain.extent.height, 1)));
        m_commandBuffers = device.allocateCommandBuffers(
            vk::CommandBufferAllocateInfo(m_renderer->GetCommandPool().Get(), vk::CommandBufferLevel::ePrimary,
                                          static_cast<uint32_t>(swapchain.imageViews.size())));
    }

    void Destroy()
    {
        vk::Device device = m_renderer->GetDevice().Get();
        device.waitIdle();
        if (!m_commandBuffers.empty())
            device.freeCommandBuffers(m_renderer->GetCommandPool().Get(), m_commandBuffers);
        m_commandBuffers.clear();
        for (vk::Framebuffer frameBuffer : m_frameBuffers)
            device.destroyFramebuffer(frameBuffer);
        m_frameBuffers.clear();
        if (m_renderPass)
            device.destroyRenderPass(m_renderPass);
        m_renderPass = nullptr;
    }

    vk::RenderPass m_renderPass;
    std::vector<vk::Framebuffer> m_frameBuffers;
    std::vector<vk::CommandBuffer> m_commandBuffers;
};

// A shown 1280 x 720 window and a renderer on it.
struct Session : BenchmarkSupport::RenderingSession
{
    Session() : RenderingSession(kSize, "Korvane rendering benchmark") {}
};

// Frames through the renderer, each timed from the engine's update to the end of DrawFrame.
void TimeFrames(benchmark::State& state, hv::Renderer& renderer, const std::string& name)
{
    GameRenderingContext* context = renderer.GetRenderingContext<GameRenderingContext>();
    const bool timePasses = context != nullptr && PassTimingsWanted();
    if (timePasses)
        context->SetPassTimings(true);
    for (int warm = 0; warm < 5; ++warm)
    {
        renderer.Update(1.0f / 60.0f);
        renderer.DrawFrame();
    }
    double total = 0.0;
    int64_t frames = 0;
    std::vector<double> passTotals;
    std::vector<double> passFrame;
    if (timePasses)
        passTotals.assign(context->GetPasses().size(), 0.0);
    const uint64_t allocationsBefore = g_allocations.load();
    for (auto _ : state)
    {
        SDL_PumpEvents();
        const Clock::time_point start = Clock::now();
        renderer.Update(1.0f / 60.0f);
        renderer.DrawFrame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++frames;
        if (timePasses && context->ReadPassTimings(passFrame))
            for (size_t pass = 0; pass < passTotals.size(); ++pass)
                passTotals[pass] += passFrame[pass];
    }
    if (timePasses && frames > 0)
    {
        std::vector<std::pair<std::string, double>>& table = PassTimes()[name];
        table.clear();
        for (size_t pass = 0; pass < passTotals.size(); ++pass)
            table.emplace_back(PassSlotName(context->GetPasses()[pass].slot), passTotals[pass] / double(frames));
        context->SetPassTimings(false);
    }
    if (frames > 0)
    {
        FrameTimes()[name] = total * 1000.0 / double(frames);
        FrameAllocations()[name] = double(g_allocations.load() - allocationsBefore) / double(frames);
        state.counters["allocations/frame"] = FrameAllocations()[name];
    }
}

using BenchmarkSupport::HaveDisplay;

void BM_GameChainFrame(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::getenv("KORVANE_SOURCE_DIR")); // the registry reads Assets from here
    {
        Session session;
        TextureWrapper::SetDefaultDevice(&session.renderer->GetDevice());
        session.renderer->AddRenderingContext(new GameRenderingContext(*session.renderer))->Initialise();
        TimeFrames(state, *session.renderer, "game chain");
        session.renderer->GetDevice().Get().waitIdle();
        AssetRegistry::Shutdown();
        TextureWrapper::SetDefaultDevice(nullptr);
    }
    std::filesystem::current_path(previous);
}

// The busy frame's entities; made after the context (its particle pool).
struct GameScene
{
    static constexpr int kSpaces = 4;
    static constexpr int kSpritesPerSpace = 250;
    static constexpr int kEmitters = 10;
    static constexpr int kTextBoxes = 40;

    // What the scene holds: any of the three parts, so each one's cost shows.
    enum Part : int64_t
    {
        kSprites = 1,
        kParticles = 2,
        kText = 4,
        kEverything = 7,
    };

    explicit GameScene(int64_t parts)
    {
        for (int s = 0; s < kSpaces && (parts & kSprites); ++s)
        {
            X::Space& space = spaces[static_cast<size_t>(s)];
            for (int i = 0; i < kSpritesPerSpace; ++i)
            {
                const X::Entity entity = space.CreateEntity();
                const float x = float((i * 37 + s * 11) % 640);
                const float y = float((i * 53 + s * 7) % 360);
                space.AddComponent<CTransform>(entity, glm::vec2(x, y), glm::vec2(12.0f, 12.0f), float(i % 8) * 0.1f);
                space.AddComponent<CRender>(entity, SharedMeshes::Quad);
                CUniformsForward& uniforms = space.AddComponent<CUniformsForward>(entity);
                uniforms.colour = glm::vec4(1.0f, 1.0f, 1.0f, i % 10 == 0 ? 0.5f : 1.0f);
            }
        }
        for (int e = 0; e < kEmitters && (parts & kParticles); ++e)
        {
            X::Space& space = spaces[static_cast<size_t>(e % kSpaces)];
            const X::Entity entity = space.CreateEntity();
            space.AddComponent<CTransform>(entity, glm::vec2(64.0f * float(e), 300.0f), glm::vec2(1.0f), 0.5f);
            space.AddComponent<CTextureRender>(entity, SharedMeshes::ScreenQuad);
            CParticleEmitter& emitter = CParticleEmitter::Add(
                space, entity, 1e9f, 100000,
                [](const int* slots, int count, ParticleData& data, ParticleArchetype&, CParticleEmitter::Info& info)
                {
                    for (int i = 0; i < count; ++i)
                    {
                        const int slot = slots[i];
                        data.position[slot] = {info.position.x + float(slot % 64), info.position.y - float(slot / 4),
                                               0.2f, 0.0f};
                        data.size[slot] = {2.0f, 2.0f};
                        data.velocity[static_cast<size_t>(slot)] = {0.0f, -10.0f};
                    }
                },
                [](const int* slots, int count, ParticleData& data, ParticleArchetype&, CParticleEmitter::Info&,
                   float dt)
                {
                    for (int i = 0; i < count; ++i)
                    {
                        const int slot = slots[i];
                        data.position[slot].y += data.velocity[static_cast<size_t>(slot)].y * dt;
                    }
                });
            emitter.Update(1.0f, {}); // full at once: 1,000 particles
        }
        for (int t = 0; t < kTextBoxes && (parts & kText); ++t)
        {
            X::Space& space = spaces[static_cast<size_t>(t % kSpaces)];
            const X::Entity entity = space.CreateEntity();
            space.AddComponent<CTransform>(entity, glm::vec2(80.0f + 160.0f * float(t % 4), 20.0f + 8.0f * float(t)),
                                           glm::vec2(150.0f, 12.0f), 1.0f);
            space.AddComponent<CRender>(entity, SharedMeshes::Quad);
            space.AddComponent<CTextBox>(entity,
                                         t % 2 ? "Fonts:Vector:SourceCodePro" : "Fonts:Vector:OperationalAmplifier",
                                         "PLAYER " + std::to_string(t) + "  SCORE 12345", 1);
        }
    }

    std::array<X::Space, kSpaces> spaces;
};

void BM_GameSceneFrame(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::getenv("KORVANE_SOURCE_DIR"));
    {
        Session session;
        TextureWrapper::SetDefaultDevice(&session.renderer->GetDevice());
        session.renderer->AddRenderingContext(new GameRenderingContext(*session.renderer))->Initialise();
        {
            const int64_t parts = state.range(0);
            GameScene scene(parts);
            const std::string name = parts == GameScene::kEverything  ? "game scene"
                                     : parts == GameScene::kSprites   ? "sprites only"
                                     : parts == GameScene::kParticles ? "particles only"
                                                                      : "text only";
            TimeFrames(state, *session.renderer, name);
            session.renderer->GetDevice().Get().waitIdle();
        }
        AssetRegistry::Shutdown();
        TextureWrapper::SetDefaultDevice(nullptr);
    }
    std::filesystem::current_path(previous);
}

// Resident memory of this process in MB (VmRSS), 0 when it cannot be read.
double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

double& ArenaResidentMegabytes()
{
    static double megabytes = 0.0;
    return megabytes;
}

// What a round of a match puts in front of the passes, less what a variant leaves out.
struct ArenaScene
{
    enum Variant : int64_t
    {
        kEverything = 0,
        kNoLights = 1,
        kNoSpriteLoad = 2,    // without the busy scene's sprites, particles and text; the platforms stay
        kWholeAtlasClear = 3, // everything, the light pass clearing all of the 64 MB atlas
        kPlatformsAndLights = 4, // the platforms and the 8 lights only, the effects idle
    };

    ArenaScene(hv::Device& device, GameRenderingContext& context, int64_t variant)
        : load(variant == kNoSpriteLoad || variant == kPlatformsAndLights ? int64_t{0} : int64_t{GameScene::kEverything})
    {
        white = Image::CreateBlank(4, 4, 4);
        std::memset(white.GetPixels(), 255, 4 * 4 * 4);
        whiteTexture = std::make_unique<TextureWrapper>(white, device);

        // Rows of 16 x 16 platform tiles, as a level lays them out.
        std::vector<Lighting::BoxCorners> casters;
        for (const auto& [row, from, to] :
             {std::tuple{60.0f, 4, 14}, std::tuple{60.0f, 25, 35}, std::tuple{140.0f, 12, 27}, std::tuple{220.0f, 2, 8},
              std::tuple{220.0f, 31, 37}})
            for (int column = from; column <= to; ++column)
            {
                const glm::vec2 centre(16.0f * float(column) + 8.0f, row);
                const X::Entity tile = space.CreateEntity();
                space.AddComponent<CTransform>(tile, centre, glm::vec2(16.0f), 1.0f);
                space.AddComponent<CRender>(tile, SharedMeshes::Quad);
                CUniformsForward& uniforms = space.AddComponent<CUniformsForward>(tile);
                uniforms.colour = glm::vec4(0.353f, 0.337f, 0.42f, 1.0f);
                uniforms.textureIndex = whiteTexture->slot;
                casters.push_back(Lighting::WorldCorners(centre, glm::vec2(16.0f)));
            }
        context.GetPipeline<Lighting::ShadowPipeline>()->BuildShadowGeometry(casters);
        context.GetPipeline<Lighting::LightPipeline>()->clearWholeAtlas = variant == kWholeAtlasClear;

        for (int i = 0; i < 8 && variant != kNoLights; ++i)
        {
            const X::Entity light = space.CreateEntity();
            space.AddComponent<CTransform>(light).SetPosition({60.0f + 75.0f * float(i), 90.0f + 60.0f * (i % 3)});
            const glm::vec4 colour = i % 2 ? glm::vec4(0.25f, 0.45f, 0.95f, 1.0f) : glm::vec4(1.0f, 0.8f, 0.45f, 1.0f);
            space.AddComponent<CLight>(light, colour, i < 4 ? 110.0f : 60.0f, i < 4 ? 1 : 0);
        }

        // Both effects running for the whole measurement.
        if (variant == kPlatformsAndLights)
            return;
        context.GetPipeline<PostFX::Shockwave>()->SpawnAt(0, 1.0e6f, {200.0f, 120.0f});
        PostFX::ChromaticAberration& aberration = *context.GetPipeline<PostFX::ChromaticAberration>();
        aberration.duration = aberration.remaining = 1.0e6f;
        aberration.strength = 0.5f;
    }

    Image white;
    std::unique_ptr<TextureWrapper> whiteTexture;
    X::Space space;
    GameScene load;
};

void BM_ArenaFrame(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    const int64_t variant = state.range(0);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::getenv("KORVANE_SOURCE_DIR"));
    {
        Session session;
        TextureWrapper::SetDefaultDevice(&session.renderer->GetDevice());
        auto* context = new GameRenderingContext(*session.renderer);
        session.renderer->AddRenderingContext(context)->Initialise();
        {
            ArenaScene scene(session.renderer->GetDevice(), *context, variant);
            const std::map<int64_t, std::string> names = {{ArenaScene::kEverything, "arena"},
                                                          {ArenaScene::kNoLights, "arena, no lights"},
                                                          {ArenaScene::kNoSpriteLoad, "arena, no sprite load"},
                                                          {ArenaScene::kWholeAtlasClear, "arena, whole atlas"},
                                                          {ArenaScene::kPlatformsAndLights, "platforms and lights"}};
            TimeFrames(state, *session.renderer, names.at(variant));
            if (variant == ArenaScene::kEverything)
                ArenaResidentMegabytes() = ResidentMegabytes();
            session.renderer->GetDevice().Get().waitIdle();
        }
        AssetRegistry::Shutdown();
        TextureWrapper::SetDefaultDevice(nullptr);
    }
    std::filesystem::current_path(previous);
}

void BM_ClearAndPresentFrame(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    Session session;
    session.renderer->AddRenderingContext(new ClearAndPresent(*session.renderer));
    TimeFrames(state, *session.renderer, "clear and present");
}

void BM_VkcubeFrame(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    if (const std::optional<double> ms = BenchmarkSupport::TimeVkcubeFrames(state, kSize))
        FrameTimes()["vkcube"] = *ms;
}

BENCHMARK(BM_GameChainFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSceneFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(GameScene::kEverything)
    ->Arg(GameScene::kSprites)
    ->Arg(GameScene::kParticles)
    ->Arg(GameScene::kText);
BENCHMARK(BM_ArenaFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(ArenaScene::kEverything)
    ->Arg(ArenaScene::kNoLights)
    ->Arg(ArenaScene::kNoSpriteLoad)
    ->Arg(ArenaScene::kWholeAtlasClear)
    ->Arg(ArenaScene::kPlatformsAndLights);
BENCHMARK(BM_ClearAndPresentFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VkcubeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    // One display of our own, so that the three see the same X server and no other load.
    const BenchmarkSupport::OwnDisplay display(static_cast<int>(kSize.width), static_cast<int>(kSize.height));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchmarkSupport::RunningGame::StopIfStarted();

    const std::map<std::string, double>& times = FrameTimes();
    for (const auto& [name, ms] : times)
        std::printf("%-18s %8.3f ms per frame, %8.1f allocations per frame\n", name.c_str(), ms,
                    FrameAllocations().contains(name) ? FrameAllocations().at(name) : 0.0);
    for (const auto& [name, table] : PassTimes())
    {
        std::printf("GPU ms per pass (and share of all passes), %s:\n", name.c_str());
        double sum = 0.0;
        for (const auto& [pass, ms] : table)
            sum += ms;
        for (const auto& [pass, ms] : table)
            std::printf("  %-20s %8.3f %6.1f %%\n", pass.c_str(), ms, sum > 0.0 ? 100.0 * ms / sum : 0.0);
        std::printf("  %-20s %8.3f\n", "all passes", sum);
    }
    for (const char* chain : {"game chain", "platforms and lights", "game scene", "arena"})
        if (times.contains(chain))
            for (const char* anchor : {"clear and present", "vkcube"})
                if (times.contains(anchor))
                    std::printf("%s / %-17s %6.2f\n", chain, anchor, times.at(chain) / times.at(anchor));
    if (times.contains("arena"))
    {
        // Each part's share of the arena frame: what the frame loses without it.
        const double arena = times.at("arena");
        for (const auto& [variant, part] : {std::pair{"arena, no lights", "the lights and shadows"},
                                            std::pair{"arena, no sprite load", "the sprite, particle and text load"}})
            if (times.contains(variant))
                std::printf("share of %-36s %5.1f %%\n", part, 100.0 * (arena - times.at(variant)) / arena);
        if (times.contains("game chain"))
            std::printf("share of %-36s %5.1f %%\n", "the chain with nothing to draw",
                        100.0 * times.at("game chain") / arena);
        if (times.contains("arena, whole atlas"))
            std::printf("whole-atlas clear / used tiles only  %6.2f\n", times.at("arena, whole atlas") / arena);
        std::printf("resident memory in the arena frame: %.1f MB\n", ArenaResidentMegabytes());
    }
    return 0;
}
