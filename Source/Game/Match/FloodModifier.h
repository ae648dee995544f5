#pragma once
// Sludge rises from below the level at 5 units a second of running round
// time, its top starting at y = 8 whatever the level's height. Its trigger
// covers the lower 90 % of the sprite, so the deadly surface lies 0.05 H below
// the visible one; a touched hit box takes the heavy hit. It has no side, so
// it hurts everyone, and a kill by it is the victim's own.

#include "Engine/Source/ECS/Entity.h"
#include "Game/Match/IModifier.h"
#include "Game/Match/NeoRules.h"

namespace Physics
{
class CollisionInfo;
}

class FloodModifier final : public IModifier
{
  public:
    static constexpr const char* kTexture = "NeoTextures:Water:Texture";
    static constexpr float kRiseSpeed = 5.0f;
    static constexpr float kStartTop = 8.0f;

    explicit FloodModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kFlood, mode) {}
    ~FloodModifier() override;

    void Apply(ArenaScene* arena) override;
    void Update(float dt) override;
    void OnFloodHit(const Physics::CollisionInfo& info);

    X::Entity flood;
};
