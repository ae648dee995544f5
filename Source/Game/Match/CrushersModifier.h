#pragma once
// Two walls as wide and tall as the level close in from the sides at 5 units
// a second of running round time each, and never stop: they meet in the
// middle after W / 10 s and cross. They are level blocks (layer 2): players
// stand on them and weapons stick in them; a player pushed into a wall by one
// dies by the players' crushing rule, not by the crusher's collider.

#include "Engine/Source/ECS/Entity.h"
#include "Game/Match/IModifier.h"
#include "Game/Match/NeoRules.h"

#include <glm/vec2.hpp>

namespace Physics
{
class CollisionInfo;
}

class CrushersModifier final : public IModifier
{
  public:
    static constexpr const char* kTexture = "NeoTextures:Crusher";

    explicit CrushersModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kCrushers, mode) {}
    ~CrushersModifier() override;

    void Apply(ArenaScene* arena) override;
    void Update(float dt) override;
    X::Entity SpawnCrusher(ArenaScene* arena, glm::vec2 position);
    void OnCrusherHit(X::Entity crusher, const Physics::CollisionInfo& info);

    X::Entity left;
    X::Entity right;
    float speed = 5.0f;
};
