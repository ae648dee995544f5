#pragma once
// One debris per camera falls from above the level every second of running
// round time, straight down at 120 units a second through the blocks. A
// touched hit box takes the melee hit (3 points) and the debris is spent: the
// physics step may report the same touch twice, so a debris no longer in the
// list is ignored. The x range has the level's width but starts at the
// camera's left edge, so with a scrolled view debris may fall past the
// level's right side; a level under one unit wide drops none.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/Entity.h"
#include "Game/Match/IModifier.h"
#include "Game/Match/NeoRules.h"

#include <glm/vec2.hpp>
#include <vector>

class IScene;
namespace Physics
{
class CollisionInfo;
}

class FallingDebrisModifier final : public IModifier
{
  public:
    static constexpr const char* kTexture = "NeoTextures:Debris";
    static constexpr float kFallSpeed = 120.0f;
    static constexpr float kDropAbove = 32.0f;
    static constexpr float kGoneBelow = -50.0f;

    explicit FallingDebrisModifier(DeathmatchNeoGameMode* mode);
    ~FallingDebrisModifier() override;

    void Update(float dt) override;
    void DropDebris(ArenaScene* arena);
    X::Entity SpawnDebris(ArenaScene* arena, glm::vec2 position);
    void OnDebrisHit(X::Entity debris, const Physics::CollisionInfo& info);
    void OnScenePopped(IScene* scene);

    std::vector<X::Entity> debris;
    float timer = 1.0f;
    float interval = 1.0f;

  private:
    Delegate::EventHandle m_popped;
};
