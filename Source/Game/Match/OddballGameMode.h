#pragma once
// Oddball: each round a ball waits on an oddball tile until "GO"; touching it
// picks it up, and every player has 25 s of holding per round that run only
// while they carry it. The first whose time runs out wins the round (1
// point); three round wins win the match. Killing the holder knocks the ball
// loose, away from the killer. Dead players come back after 2 s.
//
// The pick-up runs inside the physics step's collision callbacks, where a
// pair of boxes may be reported twice and two players may touch the ball in
// the same step: `ballHeld` is set by the first touch and turns every later
// one away until the ball is free again. The death handler runs inside the
// damage decision; the ball it drops is a new entity, the carried one dies
// with the holder.
//
// The ball and the panels live in the arena's spaces; the mode keeps only
// their handles and finds the arena at the bottom of the stack each time.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/EntityRef.h"
#include "Game/Match/KorvaneGameMode.h"
#include "Game/Match/OddballRules.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <unordered_map>

namespace Physics
{
class CollisionInfo;
}

class OddballGameMode : public KorvaneGameMode
{
  public:
    // SpawnBall's position for "a random oddball tile".
    static constexpr glm::vec2 kRandomTile{-1.0f, -1.0f};
    static constexpr uint64_t kBallLayer = 128;
    static constexpr uint64_t kBallMask = 6;

    explicit OddballGameMode(SceneManager* sceneManager);

    void Start() override;
    void Stop() override;
    void Update(float dt) override;
    int GetModeIndex() const override { return 2; }

    // A free ball in the arena's world, paused until the round runs; at a
    // random oddball tile for kRandomTile. Nothing without an arena.
    void SpawnBall(glm::vec2 position, glm::vec2 velocity);
    void OnBallTouched(const Physics::CollisionInfo& info);
    void OnHolderKilled(X::EntityRef killer, X::EntityRef victim, int32_t killerId);

    bool ballHeld = false;
    std::unordered_map<int32_t, X::Entity> hudRoots{8};
    std::unordered_map<int32_t, float> holdTimers{8};
    int32_t holder = -1;
    X::Entity holderEntity;
    float roundHoldTime = 30.0f;
    float respawnDelay = OddballRules::kRespawnDelay;
    X::Entity ballEntity;
    // The match's winner as the last tally found it, -1 for none.
    int32_t tallyWinner = -1;

  protected:
    void OnSceneEntered(IScene* scene);

  private:
    void OnSceneLeft(IScene* scene);
    void OnRoundStarted();
    void BuildPanels(ArenaScene& arena);
    void UpdatePanels(ArenaScene& arena);
    void UpdateHolder(ArenaScene& arena, float dt);

    Delegate::EventHandle m_kills;
    Delegate::EventHandle m_roundStart;
    Delegate::EventHandle m_scenePopped;
    Delegate::EventHandle m_scenePushed;
    Delegate::EventHandle m_ballTouch;
};
