#pragma once
// Thrown swords, each an entity of its own with a three-state machine.
//
// Fly: spins, kills players of other teams it crosses (6 points through their
// "Hitbox") and flies on; a block makes it stick, another flying sword or any
// slash knocks it away (Ricochet), after which it changes hands: the sword
// takes the other sword's owner, or the slashing player. Ricochet hangs still
// for one update, then the sword falls away under gravity and drag along the
// reflected direction (Fly again, without the boomerang, and it cannot be
// knocked away again while it falls). Stuck: it lies glowing in the surface
// until a player without a sword walks into it, armed half a second after it
// stuck; the pick-up completes on "PlayerStateMachine_PreUpdate" and fires
// SwordPickedUpEvent, whose listener here removes the sword.
//
// Only the contact of the collision that ended a flight is kept, never the
// collision record itself: the record points at a collider that is only valid
// during the listener call.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/EntityRef.h"
#include "Engine/Source/Physics/ContactInfo.h"
#include "Game/Players/EntityHash.h"
#include "Game/Players/FiniteStateMachine.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <unordered_map>

namespace Physics
{
class CollisionInfo;
}
class SwordStateMachine;

namespace SwordState
{
class Fly : public FiniteState<Fly>
{
  public:
    explicit Fly(SwordStateMachine* owner);
    void Enter() override;
    StateResult Update(float dt) override;
    void Exit() override;

    static void OnAnyHit(Fly* self, const Physics::CollisionInfo& info);
    static void OnTriggerHit(Fly* self, const Physics::CollisionInfo& info);

    std::optional<ContactInfo> lastCollision;
    X::EntityRef newOwner;
    int32_t newOwnerId = -1;
    int32_t newOwnerTeam = 0;
    glm::vec2 lastVelocity{0.0f};
    SwordStateMachine* owner;
    bool hitWall = false;
    bool ricochet = false;
    glm::vec2 launchVelocity{0.0f};
    Delegate::EventHandle anyHitToken;
    Delegate::EventHandle triggerHitToken;
};

class Ricochet : public FiniteState<Ricochet>
{
  public:
    explicit Ricochet(SwordStateMachine* owner) : owner(owner) {}
    StateResult Update(float dt) override;

    static void OnEnterFromFly(Ricochet& entered, FiniteStateInterface& left);

    float timer = 0.0f;
    glm::vec2 velocity{0.0f};
    SwordStateMachine* owner;
};

class Stuck : public FiniteState<Stuck>
{
  public:
    static constexpr float kArmDelay = 0.5f;

    explicit Stuck(SwordStateMachine* owner) : owner(owner) {}
    void Enter() override;
    StateResult Update(float dt) override;
    void Exit() override;

    static void OrientToSurface(Stuck& entered, FiniteStateInterface& left);
    static void OnAnyHit(Stuck* self, const Physics::CollisionInfo& info);

    // The glow's clock, one for every stuck sword of the run: each stuck
    // sword's update advances it, so several glow faster together.
    static inline float glowTime = 0.0f;

    bool pickUpArmed = false;
    uint64_t armTimerId = 0;
    SwordStateMachine* owner;
    uint64_t pickUpTimerId = 0;
    Delegate::EventHandle anyHitToken;
};
} // namespace SwordState

class SwordStateMachine
{
  public:
    // Enters Fly at once.
    explicit SwordStateMachine(const X::EntityRef& sword);
    SwordStateMachine(const SwordStateMachine&) = delete;
    SwordStateMachine& operator=(const SwordStateMachine&) = delete;

    X::EntityRef sword;
    FiniteStateMachine machine;
};

class SwordManager
{
  public:
    static constexpr const char* kPreUpdateQueue = "SwordManager_PreUpdate";
    static constexpr const char* kPostUpdateQueue = "SwordManager_PostUpdate";
    static constexpr float kSpeed = 650.0f;
    static constexpr float kSpin = -900.0f; // degrees per second, times the facing

    SwordManager();
    ~SwordManager();
    SwordManager(const SwordManager&) = delete;
    SwordManager& operator=(const SwordManager&) = delete;

    // The thrower's sword leaves its hand.
    void SpawnSword(const X::EntityRef& thrower);
    // The sword was picked up: its machine goes and its entity is queued for
    // destruction (a handle already stale by then destroys nothing).
    void RemoveSword(const X::EntityRef& player, const X::EntityRef& sword);
    void Update(float dt);

    // Set by the Boomerang modifier; swords thrown afterwards fly twice as
    // fast and turn back.
    bool boomerang = false;
    std::unordered_map<X::Entity, SwordStateMachine, EntityHash> stateMachines;
    Delegate::EventHandle throwToken;
    Delegate::EventHandle pickUpToken;
};
