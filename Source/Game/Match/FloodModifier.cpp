/*
 * Raises one level-sized trigger sprite through the arena and damages the players it touches.
 * Apply builds the sprite anew for each arena and stores its handle in flood; Update moves it
 * while the round runs, and the collider's callback passes touches to OnFloodHit.
 */
#include "Game/Match/FloodModifier.h"

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/CollisionInfo.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/HazardEntity.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/PlayerHitHandlers.h"

namespace
{
constexpr uint64_t kTriggerLayer = 32;
constexpr uint64_t kHazardTag = 4;
} // namespace

FloodModifier::~FloodModifier()
{
    // Apply may never have run, or its arena may be gone, hence the chain of checks. The collider
    // is switched off because its callback captured this.
    if (ArenaScene* arena = GetArenaScene(); arena != nullptr && !flood.IsNull() && arena->world.IsValid(flood) &&
                                             arena->world.HasComponent<AABBCollider>(flood))
        arena->world.GetComponent<AABBCollider>(flood).SetEnabled(false);
}

void FloodModifier::Apply(ArenaScene* arena)
{
    X::Space& world = arena->world;
    const glm::vec2 size = Hazards::LevelSize(arena->GetTileMap());
    // The position is the sprite's centre, so half the height is taken off the wanted top. A level
    // 320 high puts the centre at y = -152 and the top at 8.
    flood = Hazards::CreateSprite(world, "Flood", kTexture, {0.5f * size.x, kStartTop - 0.5f * size.y}, size, 0.2f,
                                  true);
    world.AddComponent<CPhysics>(flood);
    AABBCollider& collider =
        world.AddComponent<AABBCollider>(flood, TransformHandle::Make(world, flood), kTriggerLayer, Collider::kHitter);
    collider.SetTrigger(true);
    collider.SetTag(kHazardTag);
    // For a level 320 high the trigger is 288 high, and the surface that hurts lies 16 units under
    // the visible one.
    collider.SetRelativeSize({1.0f, 0.9f});
    collider.GetTriggerHitEvent().Subscribe([this](void*, const Physics::CollisionInfo& info) { OnFloodHit(info); });
}

void FloodModifier::Update(float dt)
{
    ArenaScene* arena = GetRunningArena();
    if (arena == nullptr || flood.IsNull() || !arena->world.IsValid(flood))
        return;
    CTransform& transform = arena->world.GetComponent<CTransform>(flood);
    // The step scales with dt, so the pace does not depend on the frame rate: 20 seconds of
    // running round lift the sprite by 100 units.
    transform.SetPosition(transform.GetPosition() + glm::vec2(0.0f, kRiseSpeed * dt));
}

void FloodModifier::OnFloodHit(const Physics::CollisionInfo& info)
{
    if (info.space == nullptr)
        return;
    const X::Entity victim = PlayerHitHandlers::FindHitVictim(*info.space, info);
    // Unlike a piece of debris, the flood is not used up by a hit and stays in the world for
    // further victims.
    if (!victim.IsNull())
        CHealth::Damage(*info.space, flood, victim);
}
