#pragma once
// What a fighter's colliders do when they touch something: the three hurt
// boxes (slash, down attack, momentum) and the body. Each runs inside the
// physics step's collision callback with the player's space and entity, and
// reaches the damage path only through CHealth.
//
// A hurt box counts a touch only on a player's "Hitbox" (layer 32, tag 2);
// its victim is the first entity up the touched collider's parents that has
// a CHealth.

#include "Engine/Source/ECS/Entity.h"

namespace X
{
class Space;
}
namespace Physics
{
class CollisionInfo;
}
struct CPlayer;
struct CPhysics;

namespace PlayerHitHandlers
{
using Handler = void (*)(X::Space& space, X::Entity player, const Physics::CollisionInfo& info);

// The horizontal speed above which a momentum player's body hurts.
inline constexpr float kMomentumSpeed = 585.0f;

void OnSlashHit(X::Space& space, X::Entity player, const Physics::CollisionInfo& info);
void OnDownAttackHit(X::Space& space, X::Entity player, const Physics::CollisionInfo& info);
void OnMomentumHit(X::Space& space, X::Entity player, const Physics::CollisionInfo& info);
// Level blocks only: a momentum player bounces off walls, and a player being
// pushed into a wall by an obstacle is crushed.
void OnBodyContact(X::Space& space, X::Entity player, const Physics::CollisionInfo& info);

// The victim of a touch on a hit box, or NullEntity when it is not one.
X::Entity FindHitVictim(X::Space& space, const Physics::CollisionInfo& info);
} // namespace PlayerHitHandlers

// A momentum player whose body runs faster than kMomentumSpeed sideways: its
// body hurts, and under Momentum it shows afterimages.
bool IsMomentumMissile(const CPlayer& player, const CPhysics& body);
