#pragma once
// The speed trail: while a player's `afterimages` flag is set, a darkened,
// frozen copy of its sprite is left behind every 0.025 s and fades out over
// 0.35 s as the square of its remaining life. A copy shows the player's frame
// of the moment (its animation copied and paused) one hundredth of a layer
// behind it; a kill removes the victim's copies in the same frame.
//
// Copies are made during the walk over the players; they carry no player
// component, so the walk's archetypes never change.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/EntityRef.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace X
{
class Space;
}

class PlayerAfterimageSystem
{
  public:
    static constexpr float kInterval = 0.025f;
    static constexpr float kLifetime = 0.35f;
    static constexpr float kLayerBehind = 0.01f;

    struct SpawnTimer
    {
        float remaining = kInterval;
        float interval = kInterval;
    };
    struct Afterimage
    {
        X::Space* space;
        X::Entity source;
        float remaining;
        float lifetime;
        X::Entity entity;
    };

    explicit PlayerAfterimageSystem(X::Space& space);
    ~PlayerAfterimageSystem();
    PlayerAfterimageSystem(const PlayerAfterimageSystem&) = delete;
    PlayerAfterimageSystem& operator=(const PlayerAfterimageSystem&) = delete;

    void Update(float dt);
    void OnPlayerKilled(const X::EntityRef& victim);

    X::Space* space;
    std::unordered_map<int32_t, SpawnTimer> spawnTimers;
    std::vector<Afterimage> afterimages;
    Delegate::EventHandle killedToken;

  private:
    void Spawn(X::Entity player);
};
