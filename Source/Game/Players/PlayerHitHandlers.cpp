/*
 * Turns collider hits into damage. The three attack handlers ask FindHitVictim who was hit and do
 * nothing on a null entity; the body handler looks only at level colliders, to bounce a player
 * with momentum or to hurt one pushed into a wall.
 */
#include "Game/Players/PlayerHitHandlers.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/Collider.h"
#include "Engine/Source/Physics/CollisionInfo.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"

#include <cmath>

namespace PlayerHitHandlers
{
namespace
{
// Must agree with the layer and tag given to the "Hitbox" row in PlayerCreation.cpp.
constexpr uint64_t kHitBoxLayer = 32;
constexpr uint64_t kHitBoxTag = 2;
constexpr uint64_t kLevelLayer = 2;
} // namespace

// Climbs from the touched entity through its parents and returns the first with CHealth, so a hit
// on a child counts for its owner. A null or invalid entity, or one without CHierarchy, ends the
// climb with no victim.
X::Entity FindHitVictim(X::Space& space, const Physics::CollisionInfo& info)
{
    if (info.collider == nullptr || (info.collider->GetMask() & kHitBoxLayer) == 0 ||
        (info.collider->GetTag() & kHitBoxTag) == 0)
        return X::NullEntity;
    X::Entity entity = info.entity;
    while (!entity.IsNull() && space.IsValid(entity))
    {
        if (space.HasComponent<CHealth>(entity))
            return entity;
        if (!space.HasComponent<CHierarchy>(entity))
            break;
        entity = space.GetComponent<CHierarchy>(entity).GetParent();
    }
    return X::NullEntity;
}

void OnSlashHit(X::Space& space, X::Entity player, const Physics::CollisionInfo& info)
{
    const X::Entity victim = FindHitVictim(space, info);
    if (!victim.IsNull())
        CHealth::ApplyDamage(space, player, victim);
}

void OnMomentumHit(X::Space& space, X::Entity player, const Physics::CollisionInfo& info)
{
    // The box is enabled from creation, so this check is what keeps a slow player from hurting
    // whoever it touches.
    if (!IsMomentumMissile(space.GetComponent<CPlayer>(player), space.GetComponent<CPhysics>(player)))
        return;
    const X::Entity victim = FindHitVictim(space, info);
    if (!victim.IsNull())
        CHealth::ApplyDamage(space, player, victim);
}

void OnDownAttackHit(X::Space& space, X::Entity player, const Physics::CollisionInfo& info)
{
    const X::Entity victim = FindHitVictim(space, info);
    if (victim.IsNull())
        return;
    const int32_t team = space.GetComponent<CPlayer>(player).team;
    if (space.IsValid(info.entity) && space.HasComponent<CPlayer>(info.entity) &&
        space.GetComponent<CPlayer>(info.entity).team == team)
        return;
    CHealth::Damage(space, player, victim);
}

void OnBodyContact(X::Space& space, X::Entity player, const Physics::CollisionInfo& info)
{
    if (info.collider == nullptr || info.collider->GetLayer() != kLevelLayer)
        return;
    const CPlayer& record = space.GetComponent<CPlayer>(player);
    // Only a contact with a sideways part turns the player round: 500 becomes -500 against a wall,
    // while a flat floor, with normal x 0, changes nothing.
    if (record.momentum && info.GetContact().GetNormal().x != 0.0f)
    {
        CPhysics& body = space.GetComponent<CPhysics>(player);
        body.velocity.x = -body.velocity.x;
    }
    // Zero means nothing is pushing the player. The pusher itself is skipped, since crushing takes
    // a second surface: a push of (1, 0) needs an opposite normal of exactly (-1, 0).
    const glm::vec2 push = record.crushDirection;
    if (push == glm::vec2(0.0f) || info.entity == record.crushSource)
        return;
    // Exact: only a wall that faces the push head-on crushes.
    if (info.GetContact().GetOppositeNormal() == -push)
        CHealth::Damage(space, info.entity, player);
}
} // namespace PlayerHitHandlers

// Counts speed in either direction; exactly kMomentumSpeed is not enough.
bool IsMomentumMissile(const CPlayer& player, const CPhysics& body)
{
    return player.momentum && std::abs(body.GetVelocity().x) > PlayerHitHandlers::kMomentumSpeed;
}
