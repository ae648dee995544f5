// A running round of Classic deathmatch with four fighters, in a game started
// as the program starts it, on lavapipe at 1280 x 720 on an Xvfb display of
// the benchmark's own, beside vkcube on the same display:
//   - the frame: the engine's update (logic) and the renderer's frame
//     (drawing), each timed apart, in milliseconds per frame;
//   - the arena's and the mode's updates of a steady frame, which must not
//     allocate (they run every frame of every round), in Classic and in
//     Oddball (a match of its own, started after the Classic figures);
//   - the same frame in a round of Neo deathmatch with every hazard live
//     (two crushers, the flood, debris each second, four bombs), and the
//     hazard modifiers' updates of a steady frame, which must not allocate;
//   - vkcube, the reference outside this code.
// After the runs the figures and the frame's ratio to vkcube are printed.
//
// The fighters stand at their spawn points with no input, so the round never
// ends; the rain, the animations and the lights run as in play. In Neo the
// fighters are kept invulnerable so the hazards hit them without ending the
// round, the crushers and the flood are put back at their start once they
// have crossed the level, and a bomb whose clip has ended is laid again, all
// between the timed parts.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Platform/Clock.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/CrushersModifier.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/FallingDebrisModifier.h"
#include "Game/Match/FloodModifier.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/HazardEntity.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/LastResortModifier.h"
#include "Game/Match/NeoRules.h"
#include "Game/Match/OddballGameMode.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/RecolouredTexture.h"
#include "Game/Players/RoninPlayer.h"
#include "Support/AllocationCounter.h"
#include "Support/ModeRound.h"
#include "Support/RenderingSession.h"
#include "Support/RunningGame.h"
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
constexpr int kNeoHazards[] = {NeoRules::kCrushers, NeoRules::kFlood, NeoRules::kFallingDebris,
                               NeoRules::kLastResort};

std::map<std::string, double>& Figures()
{
    static std::map<std::string, double> figures;
    return figures;
}

using BenchmarkSupport::ModeRound;

// A round of the mode, or null with the benchmark skipped and the reason given.
ModeRound* RunningRound(benchmark::State& state, int modeIndex)
{
    return ModeRound::Running(state, modeIndex);
}

std::string ModeName(int modeIndex)
{
    switch (modeIndex)
    {
    case GameModes::kNeoDeathmatch:
        return "neo";
    case GameModes::kOddball:
        return "oddball";
    default:
        return "classic";
    }
}

// A frame of a running round of the mode: Classic, or Neo with its hazards.
void BM_RoundFrame(benchmark::State& state)
{
    const int modeIndex = static_cast<int>(state.range(0));
    ModeRound* round = RunningRound(state, modeIndex);
    if (round == nullptr)
        return;
    const std::optional<ModeRound::FrameFigures> figures =
        round->TimeFrames(state, [] {}, [round] { round->TendHazards(); });
    if (!figures)
        return;
    const std::string name = ModeName(modeIndex) + " ";
    Figures()[name + "logic"] = figures->logic;
    Figures()[name + "drawing"] = figures->drawing;
    Figures()[name + "frame"] = figures->frame;
    Figures()[name + "allocations per frame"] = figures->allocations;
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
        round->TendHazards();
        ++frames;
    }
    if (frames == 0)
        return;
    state.counters["allocations"] = double(allocations);
    const std::string name = ModeName(modeIndex);
    Figures()[name + " arena and mode allocations"] = double(allocations) / double(frames);
    if (allocations != 0)
        state.SkipWithError("the arena's or the mode's update allocated in a steady frame");
}

// The hazard modifiers' updates of a steady frame, each called as the mode
// calls it, with the rest of the frame run after them. A frame that drops
// debris makes entities, so it is counted apart and not held to nothing.
void BM_NeoHazardsSteadyUpdate(benchmark::State& state)
{
    ModeRound* round = RunningRound(state, GameModes::kNeoDeathmatch);
    if (round == nullptr)
        return;
    IModifier* hazards[std::size(kNeoHazards)] = {};
    for (size_t i = 0; i < std::size(kNeoHazards); ++i)
        if ((hazards[i] = round->Hazard(kNeoHazards[i])) == nullptr)
        {
            state.SkipWithError("a hazard modifier was not applied");
            return;
        }
    const auto* debris = static_cast<const FallingDebrisModifier*>(round->Hazard(NeoRules::kFallingDebris));
    const auto* crushers = static_cast<const CrushersModifier*>(round->Hazard(NeoRules::kCrushers));
    X::Space& world = round->arena->world;
    const auto crusherX = [&]
    {
        return world.IsValid(crushers->left) && world.HasComponent<CTransform>(crushers->left)
                   ? world.GetComponent<CTransform>(crushers->left).GetPosition().x
                   : 0.0f;
    };
    const float crusherStart = crusherX();
    uint64_t steady = 0;
    uint64_t dropping = 0;
    int64_t steadyFrames = 0;
    int64_t dropFrames = 0;
    for (auto _ : state)
    {
        const bool drop = debris->timer - kStep <= 0.0f;
        const uint64_t before = BenchmarkSupport::AllocationCount();
        const Clock::time_point start = Clock::now();
        for (IModifier* hazard : hazards)
            hazard->Update(kStep);
        const Clock::time_point end = Clock::now();
        const uint64_t made = BenchmarkSupport::AllocationCount() - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (drop)
        {
            dropping += made;
            ++dropFrames;
        }
        else
        {
            steady += made;
            ++steadyFrames;
        }
        round->Frame();
        round->TendHazards();
    }
    if (steadyFrames == 0)
        return;
    // A hazard that stood still would make the figure meaningless.
    if (crusherX() == crusherStart)
    {
        state.SkipWithError("the crushers did not move: the hazards were not running");
        return;
    }
    state.counters["debris drops"] = double(dropFrames);
    state.counters["allocations"] = double(steady);
    state.counters["drop allocations"] = double(dropping);
    Figures()["neo hazards allocations"] = double(steady) / double(steadyFrames);
    if (dropFrames > 0)
        Figures()["neo hazards drop allocations"] = double(dropping) / double(dropFrames);
    if (steady != 0)
        state.SkipWithError("a hazard modifier's update allocated in a steady frame");
}

void BM_VkcubeFrame(benchmark::State& state)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return;
    if (const std::optional<double> ms = BenchmarkSupport::TimeVkcubeFrames(state, kSize))
        Figures()["vkcube"] = *ms;
}

// Neo after Classic: the arena is found as the first scene above NoScene,
// which the end of the Classic match leaves (the first start runs on the
// program's own scenes).
BENCHMARK(BM_RoundFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(GameModes::kClassicDeathmatch)
    ->Arg(GameModes::kNeoDeathmatch)
    ->ArgName("mode");
BENCHMARK(BM_NeoHazardsSteadyUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);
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
    ModeRound::StopIfStarted();
    BenchmarkSupport::RunningGame::StopIfStarted();

    const std::map<std::string, double>& figures = Figures();
    for (const char* name : {"classic", "neo"})
        if (const std::string key = std::string(name) + " "; figures.contains(key + "frame"))
            std::printf("%s round, 4 players: %.3f ms per frame (logic %.3f ms, drawing %.3f ms), %.1f allocations "
                        "per frame\n",
                        name, figures.at(key + "frame"), figures.at(key + "logic"), figures.at(key + "drawing"),
                        figures.at(key + "allocations per frame"));
    if (figures.contains("classic frame") && figures.contains("neo frame") && figures.at("classic frame") > 0.0)
        std::printf("neo round frame / classic round frame %6.2f\n",
                    figures.at("neo frame") / figures.at("classic frame"));
    for (const char* name : {"classic", "oddball"})
        if (const std::string key = std::string(name) + " arena and mode allocations"; figures.contains(key))
            std::printf("%s arena and mode update: %.1f allocations per steady frame\n", name, figures.at(key));
    if (figures.contains("neo hazards allocations"))
        std::printf("neo hazard modifiers' update: %.1f allocations per steady frame\n",
                    figures.at("neo hazards allocations"));
    if (figures.contains("neo hazards drop allocations"))
        std::printf("neo hazard modifiers' update: %.1f allocations per frame that drops debris\n",
                    figures.at("neo hazards drop allocations"));
    if (figures.contains("vkcube"))
    {
        std::printf("vkcube: %.3f ms per frame\n", figures.at("vkcube"));
        if (figures.contains("classic frame") && figures.at("vkcube") > 0.0)
            std::printf("classic round frame / vkcube %6.2f\n", figures.at("classic frame") / figures.at("vkcube"));
    }
    return 0;
}
