// The live frame of a four-player Classic round on the largest official level
// (ties broken by the most platform tiles), at 1280 x 720 on
// lavapipe, on an Xvfb display of the benchmark's own, in one run beside:
//   - the empty frame chain: the same game with an empty scene stack, every
//     pass of the chain recorded with nothing to draw;
//   - vkcube, the reference outside this code.
// The fighters run back and forth across the level, jump and slash (a script
// writes their actions each frame, as their pads would), so the round has
// moving robots, their lights and shadows, hit sparks and dust, and the score
// text. They are kept invulnerable, so hits land but the round never ends.
//
// Beside the frame (logic and drawing timed apart): the player update, the
// match update (the mode's) and the physics step of the running round, each
// called as the engine calls it once per iteration, with the rest of the
// frame run after them (so the game advances two steps per iteration there);
// and each pass's GPU milliseconds (timestamps around each pass, a run of its
// own since they add to every frame; its shares are of that run's frame). After the runs every figure is printed
// with its share of the live frame and the frame's ratios to vkcube and to the
// empty chain.

#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Game/Levels/LevelRegistry.h"
#include "Game/Levels/PlatformTile.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerManager.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Support/AllocationCounter.h"
#include "Support/ModeRound.h"
#include "Support/RenderingSession.h"
#include "Support/RunningGame.h"
#include "Support/VkcubeReference.h"

#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <glm/geometric.hpp>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using BenchmarkSupport::ModeRound;
using Clock = std::chrono::steady_clock;
constexpr float kStep = 1.0f / 60.0f;
constexpr hv::WindowSize kSize{1280, 720};

std::map<std::string, double>& Figures()
{
    static std::map<std::string, double> figures;
    return figures;
}

// Mean GPU milliseconds per pass of the live frame, in pass order.
std::vector<std::pair<std::string, double>>& PassTimes()
{
    static std::vector<std::pair<std::string, double>> times;
    return times;
}

std::string& LevelName()
{
    static std::string name;
    return name;
}

size_t PlatformCount(Tiles::Tilemap& map)
{
    size_t count = 0;
    for (const auto* tiles : map.GetLayerTiles<PlatformTile>())
        count += tiles->size();
    return count;
}

// Classic's list of levels narrowed to the largest official one, so every
// round of this program plays on it.
void PlayOnLargestLevel(Engine& engine)
{
    LevelRegistry* levels = engine.levelRegistry.get();
    if (levels == nullptr || !levels->categories.contains("Official"))
        return;
    std::tuple<int, size_t, std::string> best{-1, 0, ""};
    for (auto& [name, map] : levels->categories.at("Official"))
    {
        if ((map.gameModes & (1u << GameModes::kClassicDeathmatch)) == 0)
            continue;
        const glm::ivec2 grid = map.GetGridSize();
        const std::tuple<int, size_t, std::string> candidate{grid.x * grid.y, PlatformCount(map), name};
        // Larger first; among equals the name decides, so the pick never depends on hash order.
        if (std::get<0>(candidate) > std::get<0>(best) ||
            (std::get<0>(candidate) == std::get<0>(best) &&
             (std::get<1>(candidate) > std::get<1>(best) ||
              (std::get<1>(candidate) == std::get<1>(best) && std::get<2>(candidate) < std::get<2>(best)))))
            best = candidate;
    }
    if (std::get<0>(best) < 0)
        return;
    LevelName() = std::get<2>(best);
    const size_t classic = static_cast<size_t>(GameModes::kClassicDeathmatch);
    if (levels->gameModeLevels.size() > classic)
        levels->gameModeLevels[classic] = {{"Official", LevelName()}};
}

// The running Classic round, on the largest level.
ModeRound* LiveRound(benchmark::State& state)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return nullptr;
    PlayOnLargestLevel(*BenchmarkSupport::RunningGame::Get().game.engine);
    return ModeRound::Running(state, GameModes::kClassicDeathmatch, true);
}

// The fighters' pads, scripted: each runs one way for 45 frames and back (the
// four out of step, so they cross and meet), jumps every 50 frames and
// slashes every 20. Every fighter is kept invulnerable.
class FighterScript
{
  public:
    void Step(ArenaScene& arena)
    {
        const int64_t frame = m_frame++;
        X::Internal::Query<CPlayer, CHealth>::ForEach(
            arena.world,
            [frame](X::Entity, CPlayer& player, CHealth& health)
            {
                health.invulnerable = true;
                const int64_t id = player.playerId;
                const bool right = ((frame / 45 + id) % 2) == 0;
                Set(player.Input(PlayerAction::MoveRight), right);
                Set(player.Input(PlayerAction::MoveLeft), !right);
                Set(player.Input(PlayerAction::Jump), (frame + 13 * id) % 50 < 8);
                Set(player.Input(PlayerAction::Attack), (frame + 7 * id) % 20 == 0);
            });
    }

  private:
    static void Set(PlayerActionInput& input, bool held)
    {
        input.pressed = held && !input.held;
        input.released = !held && input.held;
        input.held = held;
    }

    int64_t m_frame = 0;
};

// The summed distance the fighters have walked, flown and been knocked, kept
// frame by frame, so a fighter running back and forth counts every step.
class FighterTravel
{
  public:
    void Sample(ArenaScene& arena)
    {
        X::Internal::Query<CPlayer, CTransform>::ForEach(arena.world,
                                                         [this](X::Entity, CPlayer& player, CTransform& transform)
                                                         {
                                                             const size_t id = static_cast<size_t>(player.playerId) % 4;
                                                             const glm::vec2 at = transform.GetPosition();
                                                             if (m_seen[id])
                                                                 distance += glm::length(at - m_last[id]);
                                                             m_last[id] = at;
                                                             m_seen[id] = true;
                                                         });
    }

    double distance = 0.0;

  private:
    std::array<glm::vec2, 4> m_last{};
    std::array<bool, 4> m_seen{};
};

FighterScript& Script()
{
    static FighterScript script;
    return script;
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_LiveRoundFrame(benchmark::State& state)
{
    ModeRound* round = LiveRound(state);
    if (round == nullptr)
        return;
    for (int warm = 0; warm < 60; ++warm)
    {
        Script().Step(*round->arena);
        round->Frame();
        round->engine->DrawFrame();
    }
    FighterTravel travel;
    travel.Sample(*round->arena);
    const std::optional<ModeRound::FrameFigures> figures = round->TimeFrames(
        state, [round] { Script().Step(*round->arena); }, [round, &travel] { travel.Sample(*round->arena); });
    if (!figures)
        return;
    state.counters["fighter travel"] = travel.distance;
    // Fighters standing still would make the figure a quiet round's.
    if (travel.distance <= 0.0)
    {
        state.SkipWithError("the fighters did not move: the script reached none of them");
        return;
    }
    Figures()["logic"] = figures->logic;
    Figures()["drawing"] = figures->drawing;
    Figures()["frame"] = figures->frame;
    Figures()["allocations"] = figures->allocations;
}

// The player update, the mode's update and the physics step, each timed as
// the engine runs it in a frame, then the frame itself.
void BM_LiveRoundUpdates(benchmark::State& state)
{
    ModeRound* round = LiveRound(state);
    if (round == nullptr)
        return;
    double players = 0.0;
    double match = 0.0;
    double physics = 0.0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        Script().Step(*round->arena);
        const Clock::time_point start = Clock::now();
        round->arena->GetPlayerManager().Update(kStep);
        const Clock::time_point playersDone = Clock::now();
        round->mode->Update(kStep);
        const Clock::time_point matchDone = Clock::now();
        round->engine->physicsWorld.Step(round->arena->world, kStep);
        const Clock::time_point physicsDone = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(physicsDone - start).count());
        players += Milliseconds(playersDone - start);
        match += Milliseconds(matchDone - playersDone);
        physics += Milliseconds(physicsDone - matchDone);
        ++frames;
        round->Frame();
        round->engine->DrawFrame();
    }
    if (frames == 0)
        return;
    state.counters["player ms"] = players / double(frames);
    state.counters["match ms"] = match / double(frames);
    state.counters["physics ms"] = physics / double(frames);
    Figures()["player update"] = players / double(frames);
    Figures()["match update"] = match / double(frames);
    Figures()["physics step"] = physics / double(frames);
}

// The live frame with a GPU timestamp around every pass.
void BM_LiveRoundPasses(benchmark::State& state)
{
    ModeRound* round = LiveRound(state);
    if (round == nullptr)
        return;
    auto* context = round->engine->GetRenderingContext<GameRenderingContext>();
    if (context == nullptr)
    {
        state.SkipWithError("the game has no GameRenderingContext");
        return;
    }
    context->SetPassTimings(true);
    std::vector<double> totals(context->GetPasses().size(), 0.0);
    std::vector<double> frame;
    int64_t timed = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        Script().Step(*round->arena);
        const Clock::time_point start = Clock::now();
        round->Frame();
        round->engine->DrawFrame();
        const double frameSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(frameSeconds);
        seconds += frameSeconds;
        if (context->ReadPassTimings(frame))
        {
            for (size_t pass = 0; pass < totals.size(); ++pass)
                totals[pass] += frame[pass];
            ++timed;
        }
    }
    if (timed > 0)
    {
        Figures()["timed frame"] = 1000.0 * seconds / double(state.iterations());
        PassTimes().clear();
        for (size_t pass = 0; pass < totals.size(); ++pass)
            PassTimes().emplace_back(PassSlotName(context->GetPasses()[pass].slot), totals[pass] / double(timed));
    }
    context->SetPassTimings(false);
}

// The same game with nothing on its scene stack; ends the round.
void BM_EmptyChainFrame(benchmark::State& state)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return;
    ModeRound::StopIfStarted();
    BenchmarkSupport::RunningGame& game = BenchmarkSupport::RunningGame::Get();
    SceneManager::ReplaceScenes(&game.game.engine->sceneManager, SceneId::Of<NoScene>());
    game.Settle();
    double total = 0.0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        game.Frame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++frames;
    }
    if (frames > 0)
        Figures()["empty chain"] = 1000.0 * total / double(frames);
}

void BM_VkcubeFrame(benchmark::State& state)
{
    if (!BenchmarkSupport::HaveDisplay(state))
        return;
    if (const std::optional<double> ms = BenchmarkSupport::TimeVkcubeFrames(state, kSize))
        Figures()["vkcube"] = *ms;
}

BENCHMARK(BM_LiveRoundFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveRoundUpdates)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveRoundPasses)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyChainFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VkcubeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintFigures()
{
    const std::map<std::string, double>& figures = Figures();
    if (!figures.contains("frame"))
        return;
    const double frame = figures.at("frame");
    std::printf("live Classic round, 4 players, level %s: %.3f ms per frame (logic %.3f ms, drawing %.3f ms), "
                "%.1f allocations per frame\n",
                LevelName().c_str(), frame, figures.at("logic"), figures.at("drawing"), figures.at("allocations"));
    for (const char* part : {"player update", "match update", "physics step"})
        if (figures.contains(part))
            std::printf("  %-22s %8.3f ms %6.1f %% of the live frame\n", part, figures.at(part),
                        100.0 * figures.at(part) / frame);
    if (!PassTimes().empty())
    {
        double sum = 0.0;
        for (const auto& [pass, ms] : PassTimes())
            sum += ms;
        // The timestamps lengthen every frame, so a pass's share is of the frame they were taken in.
        const double timedFrame = figures.contains("timed frame") ? figures.at("timed frame") : frame;
        std::printf("GPU ms per pass of the live frame (share of all passes, share of the %.3f ms frame with "
                    "timestamps):\n",
                    timedFrame);
        for (const auto& [pass, ms] : PassTimes())
            std::printf("  %-22s %8.3f ms %6.1f %% %6.1f %%\n", pass.c_str(), ms, sum > 0.0 ? 100.0 * ms / sum : 0.0,
                        100.0 * ms / timedFrame);
        std::printf("  %-22s %8.3f ms %6.1f %% of the frame with timestamps\n", "all passes", sum,
                    100.0 * sum / timedFrame);
    }
    for (const char* anchor : {"empty chain", "vkcube"})
        if (figures.contains(anchor) && figures.at(anchor) > 0.0)
            std::printf("%s: %.3f ms per frame; live round frame / %s %6.2f\n", anchor, figures.at(anchor), anchor,
                        frame / figures.at(anchor));
}
} // namespace

int main(int argc, char** argv)
{
    const BenchmarkSupport::OwnDisplay display(static_cast<int>(kSize.width), static_cast<int>(kSize.height));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ModeRound::StopIfStarted();
    BenchmarkSupport::RunningGame::StopIfStarted();
    PrintFigures();
    return 0;
}
