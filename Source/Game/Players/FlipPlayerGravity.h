#pragma once
// Turns a player upside down, or back. Gravity flips for its body, the states
// read JumpInv and CrouchInv and reverse their vertical speeds, and the player
// is mirrored about the line 7 units below its origin (local y = -7): its
// colliders' offsets y become -y - 14 and the entity moves 7 units toward its
// new floor, so the mirrored body keeps its place against floor or ceiling.
// Flipping twice restores the player exactly.
//
// The sprites: a negative y scale already mirrors each sprite about the
// entity's origin, not about y = -7. The second sprite shift (the z and w of
// the sprite offset, which neither the animation nor the flips overwrite) of
// the player and of its direct children is set to 14/65 of a quad while
// flipped, which moves the picture back onto the mirror line.

#include "Engine/Source/ECS/Entity.h"

namespace X
{
class Space;
}

// Ignores an entity that is not live or lacks any of CTransform, CPlayer,
// CPhysics, AABBCollider, CColliderCollection and CHierarchy.
void FlipPlayerGravity(X::Space& space, X::Entity player);

namespace PlayerState
{
// The sprite shift (quad units of the player's 65-unit sprite) that puts a
// flipped player's pictures back onto the mirror line.
inline constexpr float kFlippedSpriteShift = 14.0f / 65.0f;
} // namespace PlayerState
