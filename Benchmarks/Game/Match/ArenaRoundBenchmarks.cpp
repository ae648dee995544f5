// A running round of Classic deathmatch with four fighters, in a game started
// as the program starts it, on lavapipe at 1280 x 720 on an Xvfb display of
// the benchmark's own, beside vkcube on the same display:
//   - the frame: the engine's update (logic) and the renderer's frame
//     (drawing), each timed apart, in milliseconds per frame;
//   - the arena's and the mode's updates of a steady frame, which must not
//     allocate (they run every frame of every round), in Classic and in
//     Oddball (a match of its own, started after the Classic figures);
//   - vkcube, the reference outside this code.
// After the runs the figures and the frame's ratio to vkcube are printed.
//
// The fighters stand at their spawn points with no input, so the round never
// ends; the rain, the animations and the lights run as in play.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/Platform/Clock.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/OddballGameMode.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/Players/RoninPlayer.h"
#include "Support/AllocationCounter.h"
#include "Support/RenderingSession.h"
#include "Support/VkcubeReference.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr float kStep = 1.0f / 60.0f;
constexpr hv::WindowSize kSize{1280, 720};

std::map<std::string, double>& Figures()
{
    static std::map<std::string, double> figures;
    return figures;
}

// The game and a running round of a mode, the game made once for every
// benchmark of the run (the engine is one per program) and shut down at the
// end of main; asking for another mode ends the match and starts a new one.
class ModeRound
{
  public:
    ModeRound()
    {
        m_previous = std::filesystem::current_path();
        m_folder = std::filesystem::temp_directory_path() / ("korvane-round-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        ProgramProbe::CopyAssetTree(std::getenv("KORVANE_SOURCE_DIR"), m_folder);
        std::filesystem::current_path(m_folder);
        setenv("XDG_DATA_HOME", (m_folder / "UserData").c_str(), 1);
        Game::Startup(m_game);
        engine = m_game.engine;
        Frame();
        Frame();
    }

    ~ModeRound()
    {
        if (engine != nullptr)
        {
            EndMatch();
            Game::Shutdown(m_game);
        }
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Four fighters in a round of the mode, past "GO", every pass drawn once
    // (the first frames build pipelines and upload textures).
    void Start(int modeIndex)
    {
        if (mode != nullptr && mode->GetModeIndex() == modeIndex && Running())
            return;
        EndMatch();
        if (CreateGameMode(modeIndex) == nullptr)
            return;
        Frame(); // the holder applies the mode
        mode = dynamic_cast<KorvaneGameMode*>(engine->gameModeHolder->GetCurrentMode());
        if (mode == nullptr)
            return;
        // The mode opened its player select; as the match would, the arena
        // takes the bottom of the stack (the empty scene aside), where the
        // mode looks for it.
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        for (int32_t id = 0; id < 4; ++id)
            AddPlayer(id);
        std::srand(4100);
        SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ArenaScene>());
        Frame();
        IScene* top = engine->sceneManager.GetTopScene();
        if (top == nullptr || top->GetSceneId() != SceneId::Of<ArenaScene>())
            return;
        arena = static_cast<ArenaScene*>(top);
        for (int i = 0; i < 300 && !arena->IsRoundRunning(); ++i)
            Frame();
        for (int i = 0; i < 180; ++i)
        {
            Frame();
            if (i >= 120)
                engine->DrawFrame();
        }
    }

    bool Running() const { return arena != nullptr && arena->IsRoundRunning() && !arena->IsRoundEnding(); }

    // One engine update at the fixed step: the engine takes its step from
    // the clock, so the last reading is moved back by the step.
    void Frame()
    {
        engine->lastTicks = Platform::GetTicks() - static_cast<int64_t>(kStep * 1e7f);
        (void)engine->Update();
    }

    Engine* engine = nullptr;
    KorvaneGameMode* mode = nullptr;
    ArenaScene* arena = nullptr;

  private:
    void EndMatch()
    {
        if (mode == nullptr)
            return;
        SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
        Frame();
        engine->gameModeHolder->DestroyCurrentMode();
        m_textures.clear();
        mode = nullptr;
        arena = nullptr;
    }

    void AddPlayer(int32_t id)
    {
        mode->players.push_back(MakeRoninPlayer(id, id, m_textures));
        PlayerScore& record = mode->scores[id];
        record.id = id;
        record.joinOrder = id;
    }

    Game m_game{};
    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
    std::vector<RecolouredTexture> m_textures;
};

std::unique_ptr<ModeRound>& Round()
{
    static std::unique_ptr<ModeRound> round;
    return round;
}

// A round of the mode, or null with the benchmark skipped and the reason given.
ModeRound* RunningRound(benchmark::State& state, int modeIndex)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return nullptr;
    if (!Round())
        Round() = std::make_unique<ModeRound>();
    Round()->Start(modeIndex);
    if (!Round()->Running())
    {
        state.SkipWithError("the round did not start (the game, its levels or the arena)");
        return nullptr;
    }
    return Round().get();
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_ClassicRoundFrame(benchmark::State& state)
{
    ModeRound* round = RunningRound(state, GameModes::kClassicDeathmatch);
    if (round == nullptr)
        return;
    double logic = 0.0;
    double drawing = 0.0;
    int64_t frames = 0;
    const uint64_t allocationsBefore = BenchmarkSupport::AllocationCount();
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        round->Frame();
        const Clock::time_point updated = Clock::now();
        round->engine->DrawFrame();
        const Clock::time_point drawn = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
        logic += Milliseconds(updated - start);
        drawing += Milliseconds(drawn - updated);
        ++frames;
    }
    if (frames == 0)
        return;
    const double allocations = double(BenchmarkSupport::AllocationCount() - allocationsBefore) / double(frames);
    state.counters["logic ms"] = logic / double(frames);
    state.counters["drawing ms"] = drawing / double(frames);
    state.counters["allocations/frame"] = allocations;
    Figures()["logic"] = logic / double(frames);
    Figures()["drawing"] = drawing / double(frames);
    Figures()["frame"] = (logic + drawing) / double(frames);
    Figures()["allocations per frame"] = allocations;
}

// The mode's and the arena's updates of a steady frame, called as the engine
// calls them, with the rest of the frame run after each; in Oddball with the
// ball carried by a fighter whose hold never runs out.
void BM_ArenaAndModeSteadyUpdate(benchmark::State& state)
{
    const int modeIndex = static_cast<int>(state.range(0));
    ModeRound* round = RunningRound(state, modeIndex);
    if (round == nullptr)
        return;
    if (auto* oddball = dynamic_cast<OddballGameMode*>(round->mode))
    {
        const X::Entity holder = round->arena->GetPlayerManager().GetPlayerEntity(0);
        for (int i = 0; i < 4 && oddball->holder == -1 && !oddball->ballEntity.IsNull(); ++i)
        {
            round->arena->world.GetComponent<CTransform>(oddball->ballEntity)
                .SetPosition(round->arena->world.GetComponent<CTransform>(holder).GetPosition());
            round->Frame();
        }
        if (oddball->holder == -1)
        {
            state.SkipWithError("no fighter took the ball");
            return;
        }
        oddball->holdTimers[oddball->holder] = 1.0e9f;
        round->Frame(); // the counter's text grows to the long time once
    }
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const uint64_t before = BenchmarkSupport::AllocationCount();
        const Clock::time_point start = Clock::now();
        round->mode->Update(kStep);
        round->arena->Update(kStep);
        const Clock::time_point end = Clock::now();
        allocations += BenchmarkSupport::AllocationCount() - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        round->Frame();
        ++frames;
    }
    if (frames == 0)
        return;
    state.counters["allocations"] = double(allocations);
    const std::string name = modeIndex == GameModes::kOddball ? "oddball" : "classic";
    Figures()[name + " arena and mode allocations"] = double(allocations) / double(frames);
    if (allocations != 0)
        state.SkipWithError("the arena's or the mode's update allocated in a steady frame");
}

void BM_VkcubeFrame(benchmark::State& state)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return;
    if (const std::optional<double> ms = BenchmarkSupport::TimeVkcubeFrames(state, kSize))
        Figures()["vkcube"] = *ms;
}

BENCHMARK(BM_ClassicRoundFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaAndModeSteadyUpdate)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Arg(GameModes::kClassicDeathmatch)
    ->Arg(GameModes::kOddball)
    ->ArgName("mode");
BENCHMARK(BM_VkcubeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    const BenchmarkSupport::OwnDisplay display(static_cast<int>(kSize.width), static_cast<int>(kSize.height));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Round().reset();

    const std::map<std::string, double>& figures = Figures();
    if (figures.contains("frame"))
        std::printf("classic round, 4 players: %.3f ms per frame (logic %.3f ms, drawing %.3f ms), %.1f allocations "
                    "per frame\n",
                    figures.at("frame"), figures.at("logic"), figures.at("drawing"),
                    figures.at("allocations per frame"));
    for (const char* name : {"classic", "oddball"})
        if (const std::string key = std::string(name) + " arena and mode allocations"; figures.contains(key))
            std::printf("%s arena and mode update: %.1f allocations per steady frame\n", name, figures.at(key));
    if (figures.contains("vkcube"))
    {
        std::printf("vkcube: %.3f ms per frame\n", figures.at("vkcube"));
        if (figures.contains("frame") && figures.at("vkcube") > 0.0)
            std::printf("classic round frame / vkcube %6.2f\n", figures.at("frame") / figures.at("vkcube"));
    }
    return 0;
}
