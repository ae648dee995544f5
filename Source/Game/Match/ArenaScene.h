#pragma once
// Where a round is fought: "READY?" for 2 s after the enter slide, "GO" for
// 0.5 s as the fighters start, the player systems, camera and out-of-bounds
// damage every frame, then the exit slide once the mode declares the round
// over, and the finished event (onNext) on which the mode moves on.
//
// The countdown queues "DeathmatchRoundStart" and "DestroyGOSign" are global,
// so at most one arena lives at a time and its destructor empties both.
//
// Pausing: every request, from a device's "ACTION_Pause" or the mode's
// focus-loss handler (device -1), goes through RequestPause. A pause is only
// queued while this arena is the top scene, before its exit has begun, and
// once per frame: the scene queue's push is not visible on the stack until it
// runs, so the arena remembers its own queued push until then.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/SceneInputListener.h"
#include "Game/Match/ArenaRules.h"
#include "Game/Players/ArenaCameraFraming.h"
#include "Game/Players/PlayerManager.h"
#include "Game/UI/SceneTransition.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

struct PlayerInfo;
namespace Tiles
{
class Tilemap;
}

// Raised each time a round starts (Oddball listens).
extern Delegate::Event<> RoundStartEvent;

// True when the scene on top of the engine's stack is a PauseScene.
bool IsTopSceneOfType();

class ArenaScene : public Scene<ArenaScene>
{
  public:
    static constexpr const char* kRoundStartQueue = "DeathmatchRoundStart";
    static constexpr const char* kGoSignQueue = "DestroyGOSign";
    static constexpr float kTransitionDepth = 0.2f;

    ArenaScene();
    ~ArenaScene() override;

    void Update(float dt) override;
    // The arena reads no input of its own: the binding keeps "ArenaContext"
    // on every device for the player manager.
    void HandleInput(const Input::MappedInput&) {}

    void SetTileMap(Tiles::Tilemap* map);
    void SpawnPlayers(const std::vector<PlayerInfo>& players);
    void SetTimeLimit(float delay) { m_end.SetTimeLimit(delay); }
    // "DeathmatchRoundStart"'s action.
    void StartRound();
    // Queues one PauseScene for the device (-1: no one in particular); false
    // when refused (not on top, leaving, or a pause already queued).
    bool RequestPause(int32_t device);

    bool IsRoundRunning() const { return m_roundRunning; }
    bool IsRoundEnding() const { return m_end.ending; }
    bool IsLeaving() const { return m_exit.active; }
    bool IsOutsideLevel(glm::vec2 position) const;
    // Columns x tile width, rows x tile height; zero without a level.
    glm::vec2 GetLevelSize() const;
    PlayerManager& GetPlayerManager() { return m_players; }
    int32_t GetPausingDevice() const { return m_pausingDevice; }
    Tiles::Tilemap* GetTileMap() const { return m_map; }
    X::Entity GetReadyText() const { return m_readyText; }
    X::Entity GetGoText() const { return m_goText; }
    float GetEndCountdown() const { return m_end.countdown; }

    void DamagePlayersOutOfBounds();

  private:
    void CreateBorder();
    void CreateRain();
    X::Entity CreateSign(const char* text, const char* name);
    void PollPauseActions();

    // The manager and the framing hold references into the world space.
    PlayerManager m_players{world};
    ArenaCameraFraming m_framing{world};
    SceneInputListener<ArenaScene> m_input{this, "ArenaContext"};
    Tiles::Tilemap* m_map = nullptr;
    ArenaRules::RoundEnd m_end;
    SceneTransitionEnter m_enter{ui, kTransitionDepth};
    SceneTransitionExit m_exit{ui, kTransitionDepth};
    bool m_roundRunning = false;
    bool m_finished = false;
    X::Entity m_readyText;
    X::Entity m_goText;
    int32_t m_pausingDevice = -1;
    // The scene-queue entry that clears the pending pause once the push ran.
    uint64_t m_pauseQueued = 0;
};
