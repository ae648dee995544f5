#pragma once
// One fighter's state machine: nine states (PlayerState::Idle, Run, Crouch,
// Air, AttackSlash, AttackDown, Damaged, AttackShuriken, ThrowSword) over the
// state-machine kit. The player manager builds one per player, updates it once
// a frame after the player's input is read, forces Damaged through it and
// destroys it before the player's entity.
//
// States hold no component pointers across frames: they reach the player's
// components through the references here at every use, since the store moves
// components between archetype rows. The machine is neither copied nor moved:
// its states point at it.

#include "Game/Players/FiniteStateMachine.h"

#include "Engine/Source/ECS/EntityRef.h"
#include "Engine/Source/ECS/TransformHandle.h"

struct CColliderCollection;
struct CPhysics;
struct CPlayer;

class PlayerStateMachine
{
  public:
    // Builds the nine states and their entry handlers and enters Idle, which
    // fires AnyStateEnteredEvent and IdleEnteredEvent before any other state
    // exists.
    explicit PlayerStateMachine(const X::EntityRef& player);
    PlayerStateMachine(const PlayerStateMachine&) = delete;
    PlayerStateMachine& operator=(const PlayerStateMachine&) = delete;
    // The current state's Exit runs, then every state is deleted.
    ~PlayerStateMachine() = default;

    void Update(float dt) { machine.Update(dt); }
    FiniteStateMachine& GetMachine() { return machine; }
    const FiniteStateMachine& GetMachine() const { return machine; }

    CPlayer& Player() const;
    CPhysics& Body() const;
    CColliderCollection& Colliders() const;
    TransformHandle Transform() const { return TransformHandle::MakeFromEntityRef(colliderRef); }

    X::EntityRef colliderRef;
    X::EntityRef playerRef;
    X::EntityRef physicsRef;
    FiniteStateMachine machine;
};

namespace PlayerState
{
// The part every player state shares: its owner and the player it drives.
template <typename T> class PlayerStateBase : public FiniteState<T>
{
  public:
    explicit PlayerStateBase(PlayerStateMachine& owner) : owner(&owner) {}

    CPlayer& Player() const { return owner->Player(); }
    CPhysics& Body() const { return owner->Body(); }
    const X::EntityRef& Self() const { return owner->playerRef; }
    // Fires one of the player's state events with the player's entity.
    template <typename Event> void Fire(Event& event) const { event.Invoke(owner->playerRef); }

    PlayerStateMachine* owner;
};
} // namespace PlayerState
