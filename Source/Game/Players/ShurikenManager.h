#pragma once
// Thrown shurikens: each is an entity of its own with a two-state machine.
// In flight it goes straight ahead until it sticks in a block (Stuck: it
// sparks, fades over four seconds and goes) or is removed by a hit: a player
// of another team (one point through the body collider, so crouching does not
// dodge it), any slash box, or a flying sword.
//
// Removal is deferred: a hit inside the physics step marks the shuriken and
// queues ShurikenRemovedEvent on "ShurikenManager_PostUpdate", which the next
// PostUpdate runs after every machine has stepped; the handler erases the
// machine and queues the entity for the end-of-frame destruction. A removed
// shuriken so stays visible one more frame and ignores every contact.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/EntityRef.h"
#include "Game/Players/EntityHash.h"
#include "Game/Players/FiniteStateMachine.h"

#include <unordered_map>

namespace Physics
{
class CollisionInfo;
}
struct CAnimation;
struct CPlayer;
class ShurikenStateMachine;

// The shuriken to remove; raised only by the removal entries of the queue.
extern Delegate::Event<X::EntityRef> ShurikenRemovedEvent;

namespace ShurikenState
{
class Fly : public FiniteState<Fly>
{
  public:
    explicit Fly(ShurikenStateMachine* owner) : owner(owner) {}
    void Enter() override;
    StateResult Update(float dt) override;
    void Exit() override;

    static void OnTriggerHit(Fly* self, const Physics::CollisionInfo& info);
    static void OnAnyHit(Fly* self, const Physics::CollisionInfo& info);
    void RequestRemoval();

    ShurikenStateMachine* owner;
    bool stuck = false;
    bool removed = false;
    Delegate::EventHandle anyHitToken;
    Delegate::EventHandle triggerHitToken;
};

class Stuck : public FiniteState<Stuck>
{
  public:
    explicit Stuck(ShurikenStateMachine* owner) : owner(owner) {}
    void Enter() override;
    StateResult Update(float dt) override;

    ShurikenStateMachine* owner;
    float elapsed = 0.0f;
};
} // namespace ShurikenState

class ShurikenStateMachine
{
  public:
    // Enters Fly at once.
    explicit ShurikenStateMachine(const X::EntityRef& shuriken);
    ShurikenStateMachine(const ShurikenStateMachine&) = delete;
    ShurikenStateMachine& operator=(const ShurikenStateMachine&) = delete;

    X::EntityRef shuriken;
    FiniteStateMachine machine;
};

class ShurikenManager
{
  public:
    static constexpr const char* kQueue = "ShurikenManager_PostUpdate";
    static constexpr float kSpeed = 650.0f;
    static constexpr float kStuckLife = 4.0f;

    ShurikenManager();
    ~ShurikenManager();
    ShurikenManager(const ShurikenManager&) = delete;
    ShurikenManager& operator=(const ShurikenManager&) = delete;

    // One shuriken for the thrower, unless the thrower is gone.
    void SpawnShuriken(const X::EntityRef& thrower);
    // Erases the machine and queues the entity's destruction; a shuriken
    // without a machine (already removed) is left alone.
    void RemoveShuriken(const X::EntityRef& shuriken);
    void PostUpdate(float dt);

    static void SetShurikenSheet(CAnimation& animation, const CPlayer& thrower);

    std::unordered_map<X::Entity, ShurikenStateMachine, EntityHash> stateMachines;
    Delegate::EventHandle throwToken;
    Delegate::EventHandle removalToken;
};
