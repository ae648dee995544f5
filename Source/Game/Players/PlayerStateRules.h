#pragma once
// The conventions every player state shares: the gravity sign, the approach
// rule, the actions that Jump and Crouch mean for the player's gravity, the
// attack choice, the movement constants (normal and with momentum) and the
// switching of the player's named boxes.
//
// The world's y axis points up: a normal jump has a positive vertical speed,
// and "down" speeds are multiplied by the gravity sign (-1 while flipped).

#include "Game/Players/PlayerAction.h"

#include <optional>
#include <string_view>
#include <typeindex>

struct AABBCollider;
struct CColliderCollection;
struct CPlayer;
class TransformHandle;

namespace PlayerState
{
// Below this a speed counts as zero (the float epsilon).
inline constexpr float kStillSpeed = 1.1920929e-07f;

// The collider names and tags the states look for.
inline constexpr std::string_view kHitboxName = "Hitbox";
inline constexpr std::string_view kSlashHurtBoxName = "Slash HurtBox";
inline constexpr std::string_view kDownAttackHurtBoxName = "Down Attack HurtBox";
inline constexpr uint64_t kHitboxTag = 2;
inline constexpr uint64_t kHurtBoxTag = 4;

// The queues of the states' timers.
inline constexpr std::string_view kAttackQueue = "PlayerManager_PostUpdate";
inline constexpr std::string_view kProtectionQueue = "PlayerStateMachine_PostUpdate";

// Moves v toward target by step, never past it.
float Approach(float v, float target, float step);

// +1, or -1 while the player's gravity is flipped.
float GravitySign(const CPlayer& player);

// Jump and Crouch, or JumpInv and CrouchInv while gravity is flipped.
const PlayerActionInput& JumpInput(const CPlayer& player);
const PlayerActionInput& CrouchInput(const CPlayer& player);
bool MoveHeld(const CPlayer& player);

// The attack the player's input asks for (ThrowSword, AttackSlash or
// AttackShuriken), or none while attacking, locked, or with no attack press.
std::optional<std::type_index> ChooseAttack(const CPlayer& player);

// The movement constants of one set (normal or with momentum), unscaled.
struct MovementConstants
{
    float standingFriction;
    float runTopSpeed;
    float runAcceleration;
    float runBraking;
    float airTopSpeed;
    float airAcceleration;
    float airBraking;
    float slashFriction;
};
const MovementConstants& Movement(const CPlayer& player);

inline constexpr float kCrouchFriction = 6750.0f;
inline constexpr float kJumpSpeed = 457.03125f;
inline constexpr float kJumpCut = 0.4f;
inline constexpr float kJetpackTopSpeed = 288.35623f;
inline constexpr float kJetpackAcceleration = 2970.0f;
inline constexpr float kDiveSpeed = 443.625f;
inline constexpr float kDiveStep = 3600.0f;
inline constexpr float kDiveStartLimit = -60.0f;
inline constexpr float kFuelMax = 90.0f;
inline constexpr float kFuelBurn = 60.0f;
inline constexpr float kFuelRefillIdle = 48.0f;
inline constexpr float kFuelRefillRun = 60.0f;
inline constexpr float kFuelRefillAir = 40.02f;

// The player's "Hitbox" when it is an axis-aligned trigger tagged as a hit
// box, else null.
AABBCollider* FindHitbox(CColliderCollection& colliders);
// Switches the named attack box when it is an axis-aligned trigger tagged as
// a hurt box; anything else is left alone.
void SetHurtBoxEnabled(CColliderCollection& colliders, std::string_view name, bool enabled);
} // namespace PlayerState
