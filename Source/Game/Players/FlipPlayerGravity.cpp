/*
 * Mirrors a player by changing its scale, record, body, colliders, sprite shift and position in
 * one call. The required components are checked before the first write, so a refused call changes
 * nothing. Scale, flags and collider offsets undo themselves on a second call, while the sprite
 * shift and the move are chosen from the new flag.
 */
#include "Game/Players/FlipPlayerGravity.h"

#include "Game/Players/CPlayer.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CColliderCollection.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Game/Rendering/CUniformsForward.h"

#include <variant>

namespace
{
constexpr float kMirrorShift = 14.0f;
constexpr float kFloorShift = 7.0f;

void Mirror(Collider& collider)
{
    // An offset y of -3 becomes 3 - 14 = -11, and a second pass gives 11 - 14 = -3 again.
    const glm::vec2 offset = collider.GetOffset();
    collider.SetOffset({offset.x, -offset.y - kMirrorShift});
}
} // namespace

void FlipPlayerGravity(X::Space& space, X::Entity player)
{
    if (!space.IsValid(player) || !space.HasComponent<CTransform>(player) || !space.HasComponent<CPlayer>(player) ||
        !space.HasComponent<CPhysics>(player) || !space.HasComponent<AABBCollider>(player) ||
        !space.HasComponent<CColliderCollection>(player) || !space.HasComponent<CHierarchy>(player))
        return;

    CTransform& transform = space.GetComponent<CTransform>(player);
    const glm::vec2 scale = transform.GetScale();
    transform.SetScale({scale.x, -scale.y});

    CPlayer& record = space.GetComponent<CPlayer>(player);
    record.gravityFlipped = !record.gravityFlipped;
    // Read after the toggle, so the steps below follow the new orientation.
    const bool flipped = record.gravityFlipped;

    CPhysics& body = space.GetComponent<CPhysics>(player);
    body.SetGravityFlipped(!body.IsGravityFlipped());
    // The surface it stood on is no longer its floor, so ground contact has to be found again.
    body.SetGrounded(false);

    Mirror(space.GetComponent<AABBCollider>(player));
    for (CColliderCollection::NamedCollider& entry : space.GetComponent<CColliderCollection>(player).colliders)
    {
        if (AABBCollider* box = std::get_if<AABBCollider>(&entry.collider))
            Mirror(*box);
    }

    // The shift is assigned, not added, so repeated flips cannot pile it up.
    const float shift = flipped ? PlayerState::kFlippedSpriteShift : 0.0f;
    if (space.HasComponent<CUniformsForward>(player))
        space.GetComponent<CUniformsForward>(player).spriteOffset.w = shift;
    for (const X::Entity child : space.GetComponent<CHierarchy>(player).GetChildren())
    {
        if (space.IsValid(child) && space.HasComponent<CUniformsForward>(child))
            space.GetComponent<CUniformsForward>(child).spriteOffset.w = shift;
    }

    // A player at y = 100 moves to 107 when flipped and back to 100 when restored.
    const glm::vec2 position = transform.GetPosition();
    transform.SetPosition({position.x, position.y + (flipped ? kFloorShift : -kFloorShift)});
}
