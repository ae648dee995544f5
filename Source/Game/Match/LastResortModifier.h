#pragma once
// Every death leaves a bomb where the player fell: it lies 2 s (the fuse),
// then its explosion hurts for 0.1 s of running round time (the blast) and
// plays on harmless until its 12-frame clip ends (as the object pass steps
// it), when bomb and explosion go. The explosion has no side, so it hurts
// the owner's team-mates too, and its CBomb credits a kill to the owner.
//
// Why the bomb is made a little later: most deaths happen inside the physics
// step, and a kill by an explosion would put the new bomb's entities into the
// archetype of the collider that is raising the event, moving it mid-event.
// So the kill only notes the place and the owner's numbers, and an
// "Engine_PostUpdate" entry builds the bomb after the frame. Entries still
// waiting when their arena is popped, or the modifier deleted, are cancelled.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/EntityRef.h"
#include "Game/Match/CBomb.h"
#include "Game/Match/IModifier.h"
#include "Game/Match/NeoRules.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

class IScene;
namespace Physics
{
class CollisionInfo;
}

class LastResortModifier final : public IModifier
{
  public:
    static constexpr const char* kBombTexture = "NeoTextures:Bomb";
    static constexpr const char* kExplosionTexture = "NeoTextures:Particles:Explosion";
    static constexpr float kFuse = 2.0f;
    static constexpr float kBlast = 0.1f;
    static constexpr int32_t kExplosionFrames = 12;
    static constexpr int32_t kExplosionFrameMs = 41;

    struct BombRecord
    {
        X::Entity bomb;
        float timer = kFuse;
        float duration = kFuse;
        X::Space* space = nullptr;
    };

    explicit LastResortModifier(DeathmatchNeoGameMode* mode);
    ~LastResortModifier() override;

    void Update(float dt) override;
    void OnPlayerKilled(X::EntityRef killer, X::EntityRef victim, int32_t killerId);
    // The bomb entity; its explosion (child 0) carries `owner`.
    X::Entity SpawnBomb(X::Space& space, glm::vec2 position, const CBomb& owner);
    void OnExplosionHit(X::Space& space, X::Entity explosion, const Physics::CollisionInfo& info);
    // Erasing a record already gone does nothing.
    void OnExplosionFinished(X::Space& space, X::Entity bomb);
    void OnScenePopped(IScene* scene);

    // Bombs noted at a kill and not yet built: their "Engine_PostUpdate" ids.
    const std::vector<uint64_t>& GetPendingBombs() const { return m_pending; }

    std::vector<BombRecord> bombs;

  private:
    void CancelPending();

    Delegate::EventHandle m_kills;
    Delegate::EventHandle m_popped;
    std::vector<uint64_t> m_pending;
};
