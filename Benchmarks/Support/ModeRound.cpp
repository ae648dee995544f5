/*
 * Keeps one running match of a chosen game mode so that benchmarks can time its frames. Running
 * fetches or builds the shared round and has Start bring up the mode, four players and the arena,
 * then warm it up. TimeFrames splits each frame into logic and drawing. Steps in Start return
 * early on failure and leave arena null, which Running() const reports as not running. TendHazards
 * tops up and rewinds the hazards, so a Neo match keeps a similar load.
 */
#include "Support/ModeRound.h"

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/Platform/Clock.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/CrushersModifier.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/FloodModifier.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/HazardEntity.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/LastResortModifier.h"
#include "Game/Match/NeoRules.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Players/RoninPlayer.h"
#include "Support/AllocationCounter.h"
#include "Support/RenderingSession.h"
#include "Support/RunningGame.h"

#include <chrono>
#include <cstdlib>
#include <memory>

namespace BenchmarkSupport
{
namespace
{
constexpr float kStep = 1.0f / 60.0f;
constexpr int kNeoHazards[] = {NeoRules::kCrushers, NeoRules::kFlood, NeoRules::kFallingDebris,
                               NeoRules::kLastResort};
// Target for live and pending bombs together, and also the number of columns LayBomb cycles
// through.
constexpr size_t kBombCount = 4;

// Holds the shared round; empty until the first request and again after StopIfStarted.
std::unique_ptr<ModeRound>& Instance()
{
    static std::unique_ptr<ModeRound> round;
    return round;
}
} // namespace

ModeRound* ModeRound::Running(benchmark::State& state, int modeIndex, bool fightersPresent)
{
    if (!HaveDisplay(state))
        return nullptr;
    if (!Instance())
        Instance() = std::make_unique<ModeRound>();
    // Must be set before Start, because AddPlayer copies it into each player.
    Instance()->fightersPresent = fightersPresent;
    Instance()->Start(modeIndex);
    if (!Instance()->Running())
    {
        state.SkipWithError("the round did not start (the game, its levels or the arena)");
        return nullptr;
    }
    return Instance().get();
}

// Destroys the round through its destructor, which ends the match, instead of leaving that to
// static destruction at exit. Does nothing when no round exists.
void ModeRound::StopIfStarted()
{
    Instance().reset();
}

ModeRound::ModeRound() : engine(RunningGame::Get().game.engine)
{
    Frame();
    Frame();
}

ModeRound::~ModeRound()
{
    if (engine != nullptr)
        EndMatch();
}

void ModeRound::Start(int modeIndex)
{
    // A round of the same mode that is still going is reused, which skips the whole setup and
    // warm-up.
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
    // A fixed seed, set before the arena is pushed, makes std::rand give the same sequence for
    // every round started.
    std::srand(4100);
    SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ArenaScene>());
    Frame();
    IScene* top = engine->sceneManager.GetTopScene();
    // The identity check is what makes the static_cast below valid; on a mismatch arena stays
    // null.
    if (top == nullptr || top->GetSceneId() != SceneId::Of<ArenaScene>())
        return;
    arena = static_cast<ArenaScene*>(top);
    // Waits at most 300 frames, 5 seconds of game time at 1/60 s each. If the round is still not
    // running, the caller's Running() check catches it.
    for (int i = 0; i < 300 && !arena->IsRoundRunning(); ++i)
        Frame();
    // Needs arena set, since TendHazards returns at once without it.
    if (auto* neo = dynamic_cast<DeathmatchNeoGameMode*>(mode))
        ArmHazards(*neo);
    // Three seconds of warm-up: 180 updates, of which the last 60 are drawn too.
    for (int i = 0; i < 180; ++i)
    {
        Frame();
        TendHazards();
        if (i >= 120)
            engine->DrawFrame();
    }
}

// Null when the mode is not the Neo one, so TendHazards leaves other modes alone.
IModifier* ModeRound::Hazard(int index) const
{
    auto* neo = dynamic_cast<DeathmatchNeoGameMode*>(mode);
    return neo != nullptr ? neo->GetModifier(index) : nullptr;
}

void ModeRound::TendHazards()
{
    auto* bombs = static_cast<LastResortModifier*>(Hazard(NeoRules::kLastResort));
    if (arena == nullptr || bombs == nullptr)
        return;
    // Invulnerable fighters cannot be killed by the hazards through health, which would otherwise
    // threaten to end the round mid-run.
    X::Space& world = arena->world;
    X::Internal::Query<CPlayer, CHealth>::ForEach(world, [](X::Entity, CPlayer&, CHealth& health)
                                                  { health.invulnerable = true; });
    const glm::vec2 size = Hazards::LevelSize(arena->GetTileMap());
    // Once the left crusher passes 1.5 level widths, both go back to their sides: for a width of
    // 20, past x = 30 the left returns to -10 and the right to 30.
    if (auto* crushers = static_cast<CrushersModifier*>(Hazard(NeoRules::kCrushers));
        crushers != nullptr && world.IsValid(crushers->left) &&
        world.GetComponent<CTransform>(crushers->left).GetPosition().x > 1.5f * size.x)
    {
        world.GetComponent<CTransform>(crushers->left).SetX(-0.5f * size.x);
        world.GetComponent<CTransform>(crushers->right).SetX(1.5f * size.x);
    }
    if (auto* flood = static_cast<FloodModifier*>(Hazard(NeoRules::kFlood));
        flood != nullptr && world.IsValid(flood->flood) &&
        world.GetComponent<CTransform>(flood->flood).GetPosition().y > 1.5f * size.y)
        world.GetComponent<CTransform>(flood->flood).SetY(FloodModifier::kStartTop - 0.5f * size.y);
    // Pending bombs count too; with 2 live and 1 pending, one more is laid. LayBomb adds one to
    // the live list per call, so the loop ends.
    while (bombs->bombs.size() + bombs->GetPendingBombs().size() < kBombCount)
        LayBomb(*bombs, size);
}

// A bomb in the upper half of the level, owned by fighter 0, its fuse lit.
void ModeRound::LayBomb(LastResortModifier& bombs, glm::vec2 size)
{
    X::Space& world = arena->world;
    // Columns at 0.2, 0.4, 0.6 and 0.8 of the width, then round again.
    const float x = size.x * (0.2f + 0.2f * static_cast<float>(m_bombsLaid++ % kBombCount));
    const CBomb owner(X::EntityRef{&world, arena->GetPlayerManager().GetPlayerEntity(0)});
    bombs.bombs.push_back({bombs.SpawnBomb(world, {x, 0.6f * size.y}, owner), LastResortModifier::kFuse,
                           LastResortModifier::kFuse, &world});
}

bool ModeRound::Running() const
{
    return arena != nullptr && arena->IsRoundRunning() && !arena->IsRoundEnding();
}

void ModeRound::Frame()
{
    // Ticks are 100 ns, so the last tick is set about 166,666 back; the step then hardly depends
    // on how long the previous frame really took.
    engine->lastTicks = Platform::GetTicks() - static_cast<int64_t>(kStep * 1e7f);
    (void)engine->Update();
}

// Adds milliseconds to both running totals, but returns the whole frame in seconds, the unit
// SetIterationTime takes.
double ModeRound::TimedFrame(double& logicMs, double& drawingMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Frame();
    const Clock::time_point updated = Clock::now();
    engine->DrawFrame();
    const Clock::time_point drawn = Clock::now();
    logicMs += std::chrono::duration<double, std::milli>(updated - start).count();
    drawingMs += std::chrono::duration<double, std::milli>(drawn - updated).count();
    return std::chrono::duration<double>(drawn - start).count();
}

std::optional<ModeRound::FrameFigures> ModeRound::TimeFrames(benchmark::State& state,
                                                             const std::function<void()>& before,
                                                             const std::function<void()>& after)
{
    double logic = 0.0;
    double drawing = 0.0;
    int64_t frames = 0;
    // Read once around the whole loop, so allocations made by before and after count as well,
    // although their time does not.
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state)
    {
        before();
        state.SetIterationTime(TimedFrame(logic, drawing));
        ++frames;
        after();
    }
    // Without a frame there is nothing to average, and the divisions below would be by zero.
    if (frames == 0)
        return std::nullopt;
    if (!Running())
    {
        state.SkipWithError("the round ended during the run");
        return std::nullopt;
    }
    FrameFigures figures;
    figures.logic = logic / double(frames);
    figures.drawing = drawing / double(frames);
    figures.frame = figures.logic + figures.drawing;
    figures.allocations = double(AllocationCount() - allocationsBefore) / double(frames);
    state.counters["logic ms"] = figures.logic;
    state.counters["drawing ms"] = figures.drawing;
    state.counters["allocations/frame"] = figures.allocations;
    return figures;
}

void ModeRound::ArmHazards(DeathmatchNeoGameMode& neo)
{
    for (const int index : kNeoHazards)
        (void)neo.ApplyModifier(index);
    TendHazards();
    m_bombsLaid = 0;
}

// Takes the scenes off and runs a frame before the mode is destroyed, then drops the textures the
// players were made with. Clearing both pointers makes a second call harmless.
void ModeRound::EndMatch()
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

void ModeRound::AddPlayer(int32_t id)
{
    mode->players.push_back(MakeRoninPlayer(id, id, m_textures));
    mode->players.back().present = fightersPresent;
    PlayerScore& record = mode->scores[id];
    record.id = id;
    record.joinOrder = id;
}
} // namespace BenchmarkSupport
