#pragma once
// A running round of a game mode with four fighters, in the game that
// RunningGame starts (one per program), for the benchmarks that time whole
// frames of a match. The round is started once and kept going; asking for
// another mode ends the match and starts a new one. Neo's hazards are kept
// live between the timed parts (TendHazards): the fighters invulnerable, the
// crushers and the flood put back at their start once they have crossed the
// level, a bomb whose clip has ended laid again.

#include "Game/Players/RecolouredTexture.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <glm/vec2.hpp>
#include <vector>

class Engine;
class KorvaneGameMode;
class ArenaScene;
class IModifier;
class LastResortModifier;
class DeathmatchNeoGameMode;

namespace BenchmarkSupport
{
class ModeRound
{
  public:
    // The round of the mode, started on the first call; null with the
    // benchmark skipped and the reason given when there is no display or the
    // round did not start. fightersPresent: see the member.
    static ModeRound* Running(benchmark::State& state, int modeIndex, bool fightersPresent = false);
    // Ends the match, if one was started; before RunningGame::StopIfStarted.
    static void StopIfStarted();

    // Four fighters in a round of the mode, past "GO", every pass drawn once
    // (the first frames build pipelines and upload textures).
    void Start(int modeIndex);
    bool Running() const;

    // One engine update at the fixed step: the engine takes its step from
    // the clock, so the last reading is moved back by the step.
    void Frame();
    // One frame as the program runs it, the engine's update (logic) and the
    // renderer's frame (drawing) timed apart: their milliseconds are added to
    // the totals; returns the whole frame's seconds.
    double TimedFrame(double& logicMs, double& drawingMs);

    // The mean milliseconds of the benchmark's frames and their heap allocations per frame.
    struct FrameFigures
    {
        double logic = 0.0;
        double drawing = 0.0;
        double frame = 0.0;
        double allocations = 0.0;
    };
    // Times each iteration's frame (TimedFrame), `before` and `after` run
    // around it untimed, and puts the figures in the benchmark's counters.
    // Nothing when no frame ran, or when the round ended during the run (the
    // benchmark skipped with that reason).
    std::optional<FrameFigures> TimeFrames(benchmark::State& state, const std::function<void()>& before,
                                           const std::function<void()>& after);

    // Neo's hazard modifiers, applied as the cheat applies them in a running
    // round; null until they are.
    IModifier* Hazard(int index) const;
    // Keeps a Neo round going with every hazard live; nothing in other modes.
    void TendHazards();

    // Fighters of the rounds it starts count as having their pads
    // plugged in, so their state machines run on the actions a script writes
    // into CPlayer::input (no pad overwrites them). Without it they stand
    // frozen, as fighters whose pads are gone.
    bool fightersPresent = false;

    Engine* engine = nullptr;
    KorvaneGameMode* mode = nullptr;
    ArenaScene* arena = nullptr;

    ModeRound();
    ~ModeRound();
    ModeRound(const ModeRound&) = delete;
    ModeRound& operator=(const ModeRound&) = delete;

  private:
    void ArmHazards(DeathmatchNeoGameMode& neo);
    void LayBomb(LastResortModifier& bombs, glm::vec2 size);
    void EndMatch();
    void AddPlayer(int32_t id);

    std::vector<RecolouredTexture> m_textures;
    size_t m_bombsLaid = 0;
};
} // namespace BenchmarkSupport
