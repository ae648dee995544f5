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
// The arena frame is the chain drawing what a match draws: a level's
// platforms (sprites and shadow casters), four shadow-casting lights and four
// more, the shockwave and the aberration running, a hundred sprites, a
// particle emitter and the score texts. Its variants leave one part out, so
// the differences give each part's share of the frame; one clears the whole
// light atlas every frame instead of the tiles the lights use. The process's
// resident memory is read during the arena frame.
#include "Engine/Core/ProgramProbe.h"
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
#include "Game/Rendering/ParticleData.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/Shockwave.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
        return {vk::SubmitInfo(frameStartSemaphores[frame].Get(), waitStage, m_commandBuffers[image],
                               frameEndSemaphores[frame].Get())};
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

// A shown 1280 x 720 window and a renderer on it; the renderer goes first.
struct Session
{
    Session()
        : window(std::make_shared<hv::Window>(kSize, "Korvane rendering benchmark", 0, 1, 0, 0,
                                              hv::WindowPosition{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED})),
          renderer(std::make_unique<hv::Renderer>())
    {
        renderer->Initialise(window);
    }
    ~Session()
    {
        renderer.reset();
        window.reset();
        SDL_Quit();
    }

    std::shared_ptr<hv::Window> window;
    std::unique_ptr<hv::Renderer> renderer;
};

// Frames through the renderer, each timed from the engine's update to the end of DrawFrame.
void TimeFrames(benchmark::State& state, hv::Renderer& renderer, const std::string& name)
{
    for (int warm = 0; warm < 5; ++warm)
    {
        renderer.Update(1.0f / 60.0f);
        renderer.DrawFrame();
    }
    double total = 0.0;
    int64_t frames = 0;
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
    }
    if (frames > 0)
        FrameTimes()[name] = total * 1000.0 / double(frames);
}

bool HaveDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr || std::getenv("KORVANE_SOURCE_DIR") == nullptr)
    {
        state.SkipWithError("needs KORVANE_SOURCE_DIR and a working Xvfb");
        return false;
    }
    return true;
}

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

enum ArenaPart : int64_t
{
    kEverything = 0,
    kNoLights = 1,
    kNoSprites = 2,       // no sprites, particles or text; the platforms stay
    kWholeAtlasClear = 4, // the light pass clears all of the 64 MB atlas
};

// What a round of a match puts in front of the passes.
class ArenaScene
{
  public:
    ArenaScene(hv::Device& device, GameRenderingContext& context, int64_t leaveOut)
    {
        white = Image::CreateBlank(4, 4, 4);
        std::memset(white.GetPixels(), 255, 4 * 4 * 4);
        whiteTexture = std::make_unique<TextureWrapper>(white, device);

        // Three rows of platforms of 16 x 16 tiles, as a level lays them out.
        std::vector<Lighting::BoxCorners> casters;
        for (const auto& [row, from, to] :
             {std::tuple{60.0f, 4, 14}, std::tuple{60.0f, 25, 35}, std::tuple{140.0f, 12, 27}, std::tuple{220.0f, 2, 8},
              std::tuple{220.0f, 31, 37}})
            for (int column = from; column <= to; ++column)
            {
                const glm::vec2 centre(16.0f * float(column) + 8.0f, row);
                Sprite(centre, glm::vec2(16.0f), 1.0f, glm::vec4(0.353f, 0.337f, 0.42f, 1.0f));
                casters.push_back(Lighting::WorldCorners(centre, glm::vec2(16.0f)));
            }
        context.GetPipeline<Lighting::ShadowPipeline>()->BuildShadowGeometry(casters);
        context.GetPipeline<Lighting::LightPipeline>()->clearWholeAtlas = (leaveOut & kWholeAtlasClear) != 0;

        if (!(leaveOut & kNoLights))
            for (int i = 0; i < 8; ++i)
            {
                const X::Entity light = space.CreateEntity();
                space.AddComponent<CTransform>(light).SetPosition({60.0f + 75.0f * float(i), 90.0f + 60.0f * (i % 3)});
                const glm::vec4 colour =
                    i % 2 ? glm::vec4(0.25f, 0.45f, 0.95f, 1.0f) : glm::vec4(1.0f, 0.8f, 0.45f, 1.0f);
                space.AddComponent<CLight>(light, colour, i < 4 ? 110.0f : 60.0f, i < 4 ? 1 : 0);
            }

        auto& shockwave = *context.GetPipeline<PostFX::Shockwave>();
        shockwave.SpawnAt(0, 1.0e6f, {200.0f, 120.0f});
        auto& aberration = *context.GetPipeline<PostFX::ChromaticAberration>();
        aberration.duration = aberration.remaining = 1.0e6f;
        aberration.strength = 0.5f;

        if (leaveOut & kNoSprites)
            return;
        for (int i = 0; i < 100; ++i)
            Sprite({12.0f + 6.2f * float(i), 40.0f + 2.8f * float(i)}, {16.0f, 24.0f}, 2.0f,
                   glm::vec4(0.93f, 0.89f, 0.8f, 1.0f));
        const X::Entity emitter = space.CreateEntity();
        space.AddComponent<CTransform>(emitter, glm::vec2(0.0f), glm::vec2(1.0f), 0.0f);
        space.AddComponent<CTextureRender>(emitter, SharedMeshes::ScreenQuad);
        const int slot = whiteTexture->slot;
        auto spawned = std::make_shared<int>(0);
        CParticleEmitter::Add(space, emitter, 1.0f, 300,
                              [slot, spawned](const int* slots, int count, ParticleData& data, ParticleArchetype&,
                                              CParticleEmitter::Info&)
                              {
                                  for (int i = 0; i < count; ++i)
                                  {
                                      const int n = (*spawned)++;
                                      data.position[slots[i]] = {float(n * 37 % 640), float(n * 53 % 360), 0.0f, 0.0f};
                                      data.size[slots[i]] = {3.0f, 3.0f};
                                      data.colour[slots[i]] = {1.0f, 0.6f, 0.2f, 1.0f};
                                      data.textureIndex[slots[i]] = slot;
                                  }
                              },
                              {});
        for (int player = 0; player < 4; ++player)
        {
            const X::Entity text = space.CreateEntity();
            space.AddComponent<CTransform>(text, glm::vec2(80.0f + 160.0f * float(player), 340.0f),
                                           glm::vec2(120.0f, 16.0f), 3.0f);
            space.AddComponent<CRender>(text, SharedMeshes::Quad);
            space.AddComponent<CTextBox>(text, "Fonts:Vector:SourceCodePro", "P" + std::to_string(player + 1) + " 0",
                                         1);
        }
    }

    void Sprite(glm::vec2 position, glm::vec2 scale, float layer, glm::vec4 colour)
    {
        const X::Entity entity = space.CreateEntity();
        space.AddComponent<CTransform>(entity, position, scale, layer);
        space.AddComponent<CRender>(entity, SharedMeshes::Quad);
        CUniformsForward& uniforms = space.AddComponent<CUniformsForward>(entity);
        uniforms.colour = colour;
        uniforms.textureIndex = whiteTexture->slot;
    }

    Image white;
    std::unique_ptr<TextureWrapper> whiteTexture;
    X::Space space;
};

void BM_ArenaFrame(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    const int64_t leaveOut = state.range(0);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::getenv("KORVANE_SOURCE_DIR"));
    {
        Session session;
        TextureWrapper::SetDefaultDevice(&session.renderer->GetDevice());
        auto* context = new GameRenderingContext(*session.renderer);
        session.renderer->AddRenderingContext(context)->Initialise();
        {
            ArenaScene scene(session.renderer->GetDevice(), *context, leaveOut);
            const std::map<int64_t, std::string> names = {{kEverything, "arena"},
                                                          {kNoLights, "arena, no lights"},
                                                          {kNoSprites, "arena, no sprites"},
                                                          {kWholeAtlasClear, "arena, whole atlas"}};
            TimeFrames(state, *session.renderer, names.at(leaveOut));
            if (leaveOut == kEverything)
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

// Seconds of one vkcube run of `frames` frames at the benchmark's size, from
// its start to its exit; nothing when it did not run cleanly.
std::optional<double> RunVkcube(int frames)
{
    const Clock::time_point start = Clock::now();
    ProgramProbe::Process process("/usr/bin/vkcube", std::filesystem::temp_directory_path(), {}, "/dev/null",
                                  "/dev/null",
                                  {"--c", std::to_string(frames), "--width", std::to_string(kSize.width), "--height",
                                   std::to_string(kSize.height)});
    if (process.WaitForExit(start + std::chrono::seconds(120)) != 0)
        return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_VkcubeFrame(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    if (!std::filesystem::exists("/usr/bin/vkcube"))
    {
        state.SkipWithError("needs vkcube (the package vulkan-tools)");
        return;
    }
    constexpr int kShort = 20;
    constexpr int kLong = 80;
    double total = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const std::optional<double> shortRun = RunVkcube(kShort);
        const std::optional<double> longRun = RunVkcube(kLong);
        if (!shortRun || !longRun)
        {
            state.SkipWithError("vkcube did not run to its frame count");
            return;
        }
        const double perFrame = (*longRun - *shortRun) / double(kLong - kShort);
        state.SetIterationTime(perFrame);
        total += perFrame;
        ++runs;
    }
    if (runs > 0)
        FrameTimes()["vkcube"] = total * 1000.0 / double(runs);
}

BENCHMARK(BM_GameChainFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaFrame)
    ->Arg(kEverything)
    ->Arg(kNoLights)
    ->Arg(kNoSprites)
    ->Arg(kWholeAtlasClear)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearAndPresentFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VkcubeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    // One display of our own, so that the three see the same X server and no other load.
    ProgramProbe::VirtualDisplay display(static_cast<int>(kSize.width), static_cast<int>(kSize.height));
    if (!display.Name().empty())
        setenv("DISPLAY", display.Name().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const std::map<std::string, double>& times = FrameTimes();
    for (const auto& [name, ms] : times)
        std::printf("%-18s %8.3f ms per frame\n", name.c_str(), ms);
    for (const char* frame : {"game chain", "arena"})
        if (times.contains(frame))
            for (const char* anchor : {"clear and present", "vkcube"})
                if (times.contains(anchor))
                    std::printf("%s / %-17s %6.2f\n", frame, anchor, times.at(frame) / times.at(anchor));
    if (times.contains("arena"))
    {
        // Each part's share: what the frame loses without it.
        const double arena = times.at("arena");
        for (const auto& [variant, part] : {std::pair{"arena, no lights", "the lights and shadows"},
                                            std::pair{"arena, no sprites", "sprites, particles and text"}})
            if (times.contains(variant))
                std::printf("share of %-28s %5.1f %%\n", part, 100.0 * (arena - times.at(variant)) / arena);
        if (times.contains("game chain"))
            std::printf("share of %-28s %5.1f %%\n", "the chain with nothing to draw",
                        100.0 * times.at("game chain") / arena);
        if (times.contains("arena, whole atlas"))
            std::printf("whole-atlas clear / used tiles  %6.2f\n", times.at("arena, whole atlas") / arena);
        std::printf("resident memory in the arena frame: %.1f MB\n", ArenaResidentMegabytes());
    }
    return 0;
}
