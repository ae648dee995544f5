/*
 * Drops hazard sprites into the running arena and turns a player's touch into damage. Update
 * counts down, has DropDebris spawn a piece per camera and destroys pieces that have sunk out of
 * the level, while the collision callback leads to OnDebrisHit. The debris list ties these paths
 * together: a piece can hurt only while its entity is listed. The arena's world owns the entities,
 * so the list is emptied when that scene is popped.
 */
#include "Game/Match/FallingDebrisModifier.h"

#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/CollisionInfo.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/HazardEntity.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/PlayerHitHandlers.h"
#include "Game/Rendering/CCamera.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr uint64_t kTriggerLayer = 32;
constexpr uint64_t kHazardTag = 4;
} // namespace

FallingDebrisModifier::FallingDebrisModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kFallingDebris, mode)
{
    debris.reserve(16);
    m_popped = mode->GetSceneManager()->onScenePopping.Subscribe(
        this, +[](FallingDebrisModifier* self, IScene* scene) { self->OnScenePopped(scene); }, 2);
}

FallingDebrisModifier::~FallingDebrisModifier()
{
    // The subscription holds a raw pointer to this modifier, so it has to end here.
    gameMode->GetSceneManager()->onScenePopping.Unsubscribe(m_popped);
    // Pieces can stay in the arena after the modifier is gone, and their hit callbacks captured
    // this. Their colliders are switched off so that no further touch leads back to the deleted
    // object.
    if (ArenaScene* arena = GetArenaScene())
        for (const X::Entity entity : debris)
            if (arena->world.IsValid(entity) && arena->world.HasComponent<AABBCollider>(entity))
                arena->world.GetComponent<AABBCollider>(entity).SetEnabled(false);
}

void FallingDebrisModifier::Update(float dt)
{
    ArenaScene* arena = GetRunningArena();
    if (arena == nullptr)
        return;
    timer -= dt;
    // The timer restarts at the full interval and drops the overshoot, so a frame of 2.5 seconds
    // still spawns one wave, not two.
    if (timer <= 0.0f)
    {
        DropDebris(arena);
        timer = interval;
    }
    X::Space& world = arena->world;
    for (size_t i = 0; i < debris.size();)
    {
        const X::Entity entity = debris[i];
        if (world.IsValid(entity) && world.GetComponent<CTransform>(entity).GetPosition().y < kGoneBelow)
        {
            world.DestroyEntity(entity);
            debris.erase(debris.begin() + static_cast<std::ptrdiff_t>(i));
            // The erase moved the next piece into slot i, so the index must not advance.
            continue;
        }
        ++i;
    }
}

void FallingDebrisModifier::DropDebris(ArenaScene* arena)
{
    const glm::vec2 size = Hazards::LevelSize(arena->GetTileMap());
    const int width = static_cast<int>(size.x);
    // This also keeps the modulo below from dividing by zero. A width of 640.5 is cut to 640,
    // which gives offsets 0 to 639.
    if (width < 1)
        return;
    // Spawning adds entities; the cameras' places are read first.
    glm::vec2 corners[8];
    size_t cameras = 0;
    // Cameras beyond the eighth are passed over, which keeps the writes inside the array.
    X::Internal::Query<CCamera>::ForEach(arena->world,
                                         [&](X::Entity, CCamera& camera)
                                         {
                                             if (cameras < std::size(corners))
                                                 corners[cameras++] = {camera.position.x, camera.position.y};
                                         });
    for (size_t c = 0; c < cameras; ++c)
    {
        // With a width of 640 and a camera at x = 100, pieces start between 100 and 739.
        const float x = static_cast<float>(std::rand() % width) + corners[c].x;
        debris.push_back(SpawnDebris(arena, {x, size.y + kDropAbove}));
    }
}

X::Entity FallingDebrisModifier::SpawnDebris(ArenaScene* arena, glm::vec2 position)
{
    X::Space& world = arena->world;
    const X::Entity entity = Hazards::CreateSprite(world, "Debris", kTexture, position, {16.0f, 16.0f}, 0.4f, false);
    world.AddComponent<CPhysics>(entity, glm::vec2(0.0f, -kFallSpeed));
    AABBCollider& collider =
        world.AddComponent<AABBCollider>(entity, TransformHandle::Make(world, entity), kTriggerLayer, Collider::kHitter);
    collider.SetTrigger(true);
    collider.SetTag(kHazardTag);
    collider.SetRelativeSize({1.0f, 1.0f});
    // The entity is captured by value because the callback outlives this call; OnDebrisHit needs
    // it to find the piece in the list.
    collider.GetTriggerHitEvent().Subscribe([this, entity](void*, const Physics::CollisionInfo& info)
                                            { OnDebrisHit(entity, info); });
    return entity;
}

void FallingDebrisModifier::OnDebrisHit(X::Entity entity, const Physics::CollisionInfo& info)
{
    const auto found = std::find(debris.begin(), debris.end(), entity);
    if (found == debris.end() || info.space == nullptr)
        return;
    // A touch that yields no victim leaves the piece listed and falling.
    const X::Entity victim = PlayerHitHandlers::FindHitVictim(*info.space, info);
    if (victim.IsNull())
        return;
    // Delisting comes first, so a touch reported again during the damage call finds nothing. The
    // entity itself is destroyed last because ApplyDamage still takes it as the source.
    debris.erase(found);
    CHealth::ApplyDamage(*info.space, entity, victim);
    info.space->DestroyEntity(entity);
}

void FallingDebrisModifier::OnScenePopped(IScene* scene)
{
    // The handles mean nothing without the arena's world. Popping another scene, such as a pause
    // above the arena, leaves the pieces in place.
    if (scene->GetSceneId() == SceneId::Of<ArenaScene>())
        debris.clear();
}
