/*
 * Spawns two level-sized walls outside the left and right edges of the arena and moves them
 * inwards while a round runs. Apply makes the pair and stores it in left and right, Update shifts
 * both, and each wall's collider reports its contacts to OnCrusherHit. That handler marks and
 * pushes players and carries swords along. The hit subscriptions hold a pointer to this modifier,
 * so its destructor switches the colliders off.
 */
#include "Game/Match/CrushersModifier.h"

#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/CollisionInfo.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/HazardEntity.h"
#include "Game/Players/CPlayer.h"

namespace
{
constexpr uint64_t kBlockLayer = 2;
constexpr uint64_t kBodyLayer = 4;
constexpr uint64_t kSwordLayer = 8;

// Does nothing for a wall that was not spawned yet or is gone from this world, so Update may call
// it without checks of its own.
void MoveBy(X::Space& world, X::Entity crusher, float dx)
{
    if (crusher.IsNull() || !world.IsValid(crusher) || !world.HasComponent<CTransform>(crusher))
        return;
    CTransform& transform = world.GetComponent<CTransform>(crusher);
    transform.SetPosition(transform.GetPosition() + glm::vec2(dx, 0.0f));
}
} // namespace

CrushersModifier::~CrushersModifier()
{
    // The walls may outlive the match by a frame; they must not call back.
    if (ArenaScene* arena = GetArenaScene())
        for (const X::Entity crusher : {left, right})
            if (!crusher.IsNull() && arena->world.IsValid(crusher) && arena->world.HasComponent<AABBCollider>(crusher))
                arena->world.GetComponent<AABBCollider>(crusher).SetEnabled(false);
}

void CrushersModifier::Apply(ArenaScene* arena)
{
    // For a level 100 wide the centres start at -50 and 150, which puts the inner edges at 0 and
    // 100, just touching the level. A later call overwrites left and right with the new arena's
    // walls.
    const glm::vec2 size = Hazards::LevelSize(arena->GetTileMap());
    left = SpawnCrusher(arena, {-0.5f * size.x, 0.5f * size.y});
    right = SpawnCrusher(arena, {1.5f * size.x, 0.5f * size.y});
}

X::Entity CrushersModifier::SpawnCrusher(ArenaScene* arena, glm::vec2 position)
{
    X::Space& world = arena->world;
    const glm::vec2 size = Hazards::LevelSize(arena->GetTileMap());
    const X::Entity crusher = Hazards::CreateSprite(world, "Crusher", kTexture, position, size, 0.15f, false);
    AABBCollider& collider = world.AddComponent<AABBCollider>(crusher, TransformHandle::Make(world, crusher),
                                                              kBlockLayer, Collider::kHittable | Collider::kHitter);
    collider.SetRelativeSize({1.0f, 1.0f});
    // The wall's own entity is captured because both walls share one handler, which needs to know
    // which of them hit.
    collider.GetHitEvent().Subscribe([this, crusher](void*, const Physics::CollisionInfo& info)
                                     { OnCrusherHit(crusher, info); });
    return crusher;
}

void CrushersModifier::Update(float dt)
{
    ArenaScene* arena = GetRunningArena();
    if (arena == nullptr)
        return;
    MoveBy(arena->world, left, speed * dt);
    MoveBy(arena->world, right, -speed * dt);
}

void CrushersModifier::OnCrusherHit(X::Entity crusher, const Physics::CollisionInfo& info)
{
    if (info.space == nullptr || info.collider == nullptr || !info.space->IsValid(info.entity))
        return;
    X::Space& world = *info.space;
    // The direction in which this wall moves: the right one goes towards smaller x.
    const float d = crusher == right ? -1.0f : 1.0f;
    const uint64_t layer = info.collider->GetLayer();
    if ((layer & kBodyLayer) != 0 && world.HasComponent<CPlayer>(info.entity))
    {
        CPlayer& player = world.GetComponent<CPlayer>(info.entity);
        // Only recorded here, for the players' crushing rule to judge; this handler kills nobody.
        player.crushDirection = info.GetContact().GetNormal();
        player.crushSource = crusher;
        CTransform& transform = world.GetComponent<CTransform>(info.entity);
        // Moves the player out of the wall along its path: a penetration of 0.2 from the right
        // wall changes x by -0.2.
        transform.SetX(transform.GetPosition().x + info.GetContact().GetPenetration() * d);
    }
    // The sword takes over the wall's own velocity, which also wipes out any vertical speed it
    // had.
    if ((layer & kSwordLayer) != 0 && world.HasComponent<CPhysics>(info.entity))
        world.GetComponent<CPhysics>(info.entity).SetVelocity({d * speed, 0.0f});
}
