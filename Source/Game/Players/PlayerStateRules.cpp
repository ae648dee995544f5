/*
 * Holds the decisions the player states share: which input means jump or crouch under the current
 * gravity, which attack a press selects, which movement constants apply and which collider box to
 * change. The functions keep no state and work from the player or colliders passed in.
 */
#include "Game/Players/PlayerStateRules.h"

#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerMeleeStates.h"
#include "Game/Players/PlayerThrowStates.h"

#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CColliderCollection.h"

#include <algorithm>
#include <variant>

namespace PlayerState
{
namespace
{
// Momentum trades acceleration and friction for top speed; 13500/7, 9000/7 and
// 1350/3.5 as float32.
constexpr MovementConstants kNormal{6750.0f, 292.5f, 4500.0f, 6750.0f, 292.5f, 787.5f, 5.0f * 540.0f, 1350.0f};
constexpr MovementConstants kMomentum{1928.5714f, 731.25f, 1285.7142f, 1350.0f, 731.25f, 787.5f, 540.0f, 385.7143f};

AABBCollider* FindTaggedBox(CColliderCollection& colliders, std::string_view name, uint64_t tag)
{
    for (CColliderCollection::NamedCollider& entry : colliders.colliders)
    {
        // The first entry with the name decides: if it is not a box, not a trigger or shares no
        // bit with tag, the result is null and later entries are not tried.
        if (entry.name != name)
            continue;
        AABBCollider* box = std::get_if<AABBCollider>(&entry.collider);
        if (box && box->IsTrigger() && (box->GetTag() & tag) != 0)
            return box;
        return nullptr;
    }
    return nullptr;
}
} // namespace

// Moves v by at most step and stops on the target: 10 toward 0 by 3 gives 7, and 2 toward 0 by 3
// gives 0. step must not be negative, or v moves away from the target.
float Approach(float v, float target, float step)
{
    return v < target ? std::min(v + step, target) : std::max(v - step, target);
}

// Multiplied with a vertical speed, this makes rising positive either way up: -5 while flipped
// becomes 5.
float GravitySign(const CPlayer& player)
{
    return player.gravityFlipped ? -1.0f : 1.0f;
}

const PlayerActionInput& JumpInput(const CPlayer& player)
{
    return player.Input(player.gravityFlipped ? PlayerAction::JumpInv : PlayerAction::Jump);
}

const PlayerActionInput& CrouchInput(const CPlayer& player)
{
    return player.Input(player.gravityFlipped ? PlayerAction::CrouchInv : PlayerAction::Crouch);
}

bool MoveHeld(const CPlayer& player)
{
    return player.Input(PlayerAction::MoveLeft).held || player.Input(PlayerAction::MoveRight).held;
}

std::optional<std::type_index> ChooseAttack(const CPlayer& player)
{
    if (player.isAttacking || !player.canAttack)
        return std::nullopt;
    const bool throwPressed = player.Input(PlayerAction::ThrowSword).pressed;
    const bool attackPressed = player.Input(PlayerAction::Attack).pressed;
    // With a sword, a throw wins over a slash when both are pressed. Without one, either button
    // throws shurikens. The dive attack is not chosen here; Air::Update tests for it.
    if (player.hasSword)
    {
        if (throwPressed)
            return typeid(ThrowSword);
        if (attackPressed)
            return typeid(AttackSlash);
        return std::nullopt;
    }
    if (throwPressed || attackPressed)
        return typeid(AttackShuriken);
    return std::nullopt;
}

const MovementConstants& Movement(const CPlayer& player)
{
    return player.momentum ? kMomentum : kNormal;
}

AABBCollider* FindHitbox(CColliderCollection& colliders)
{
    return FindTaggedBox(colliders, kHitboxName, kHitboxTag);
}

void SetHurtBoxEnabled(CColliderCollection& colliders, std::string_view name, bool enabled)
{
    // A missing box is ignored, so callers need no check of their own.
    if (AABBCollider* box = FindTaggedBox(colliders, name, kHurtBoxTag))
        box->SetEnabled(enabled);
}
} // namespace PlayerState
