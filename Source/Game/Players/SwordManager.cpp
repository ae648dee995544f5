/*
 * Spawns thrown swords and runs each through flight, ricochet, sticking and pick-up. A throw event
 * creates the entity and a machine that starts in Fly, whose contact handlers record what was hit;
 * the next Update turns that into Stuck or Ricochet. A ricochet holds the sword briefly, then
 * returns it to Fly with gravity, and that component marks it as falling from then on. A stuck
 * sword waits out a delay, then lets a player claim it, and the queued pick-up event brings
 * control back to the manager, which erases the machine and the entity.
 */
#include "Game/Players/SwordManager.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/AudioEmitter.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CGravity.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/CollisionInfo.h"
#include "Engine/Source/Physics/OBBCollider.h"
#include "Engine/Source/Physics/PhysicsWorld.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/CSword.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/RandomNumber.h"
#include "Game/Players/SwordGeometry.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/UIHelpers.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <string>

namespace
{
constexpr uint64_t kBlockLayer = 2;
constexpr uint64_t kSwordLayer = 8;
constexpr uint64_t kHitLayer = 32;
constexpr uint64_t kAttackTag = 4;
constexpr uint64_t kHitboxTag = 2;
constexpr const char* kPickUpQueue = "PlayerStateMachine_PreUpdate";
// The sword's sprite is 6 x 32 on a player scaled to 65.
constexpr glm::vec2 kScale{6.0f / 65.0f, 32.0f / 65.0f};

bool IsAlive(const X::EntityRef& ref)
{
    return ref.space != nullptr && ref.space->IsValid(ref.entity);
}

// Blocks are recognised by an axis-aligned collider whose layer includes the block bit; other
// collider types do not count.
bool HasBlockBox(X::Space& space, X::Entity entity)
{
    return space.HasComponent<AABBCollider>(entity) &&
           (space.GetComponent<AABBCollider>(entity).GetLayer() & kBlockLayer) != 0;
}

// v moved toward t by at most `step`, never past it.
float Approach(float v, float t, float step)
{
    return v < t ? std::min(v + step, t) : std::max(v - step, t);
}

void ThrowListener(SwordManager* manager, X::EntityRef thrower)
{
    manager->SpawnSword(thrower);
}

void PickUpListener(SwordManager* manager, X::EntityRef player, X::EntityRef sword)
{
    manager->RemoveSword(player, sword);
}
} // namespace

namespace SwordState
{
// The new owner starts as the current thrower. The CSword component must be on the entity before
// the machine is built, since it is read here.
Fly::Fly(SwordStateMachine* owner) : owner(owner)
{
    const CSword& sword = owner->sword.GetComponent<CSword>();
    newOwner = sword.thrower;
    newOwnerId = sword.throwerId;
    newOwnerTeam = sword.throwerTeam;
}

// The same Fly object is entered again after a ricochet, so the marks of the previous flight must
// be cleared or it would change state at once. Launch velocity is read from the body, which
// Ricochet::Update sets before it changes state.
void Fly::Enter()
{
    hitWall = false;
    ricochet = false;
    lastCollision.reset();
    X::Space& space = *owner->sword.space;
    const X::Entity entity = owner->sword.entity;
    OBBCollider& collider = space.GetComponent<OBBCollider>(entity);
    anyHitToken = collider.GetHitEvent().Subscribe(this, &Fly::OnAnyHit, 0);
    triggerHitToken = collider.GetTriggerHitEvent().Subscribe(this, &Fly::OnTriggerHit, 0);
    launchVelocity = space.GetComponent<CPhysics>(entity).velocity;
}

void Fly::Exit()
{
    const X::EntityRef& self = owner->sword;
    if (!IsAlive(self) || !self.space->HasComponent<OBBCollider>(self.entity))
        return;
    OBBCollider& collider = self.space->GetComponent<OBBCollider>(self.entity);
    collider.GetHitEvent().Unsubscribe(anyHitToken);
    collider.GetTriggerHitEvent().Unsubscribe(triggerHitToken);
}

// Resolves the contact at once but leaves the change of state to Update. The contact is kept
// because its normal sets the angle at which the sword sticks.
void Fly::OnAnyHit(Fly* self, const Physics::CollisionInfo& info)
{
    X::Space& space = *info.space;
    if (!HasBlockBox(space, info.entity))
        return;
    const X::Entity entity = self->owner->sword.entity;
    TransformHandle sword(space, entity);
    TransformHandle block(space, info.entity);
    PhysicsWorld::ResolveContact(sword, &space.GetComponent<CPhysics>(entity), block, nullptr, info.GetContact());
    self->hitWall = true;
    self->lastCollision = info.GetContact();
}

void Fly::OnTriggerHit(Fly* self, const Physics::CollisionInfo& info)
{
    X::Space& space = *info.space;
    const X::Entity other = info.entity;
    const X::Entity entity = self->owner->sword.entity;
    const Collider& touched = *info.collider;
    const bool falling = space.HasComponent<CGravity>(entity);

    // A clash needs both swords moving and this one not yet falling. A stuck sword has zero
    // velocity and so cannot cause one.
    if (space.HasComponent<CSword>(other) && !falling && !self->ricochet && space.HasComponent<CPhysics>(other) &&
        space.GetComponent<CPhysics>(other).velocity != glm::vec2(0.0f))
    {
        // The other sword takes this one's owner in turn when it hears the same contact.
        const CSword& clashing = space.GetComponent<CSword>(other);
        // The new owner is stored in this state and not yet in CSword. The other sword can
        // therefore still read the old thrower when it handles the same contact, and the two swap
        // owners, provided neither has entered Ricochet in between.
        self->ricochet = true;
        self->lastCollision = info.GetContact();
        self->newOwner = clashing.thrower;
        self->newOwnerId = clashing.throwerId;
        self->newOwnerTeam = clashing.throwerTeam;
        return;
    }
    // Tested without looking at the ricochet flag, so a slash in the same step overrides the owner
    // taken from a clash.
    if (touched.GetTag() == kAttackTag && touched.GetLayer() == kHitLayer && !falling &&
        space.HasComponent<CPlayer>(other))
    {
        const CPlayer& slasher = space.GetComponent<CPlayer>(other);
        const float facing = static_cast<float>(slasher.facing);
        const ContactInfo& contact = info.GetContact();
        self->ricochet = true;
        self->newOwner = {&space, other};
        self->newOwnerId = slasher.playerId;
        self->newOwnerTeam = slasher.team;
        // The measured directions give way to the slasher's facing, which makes the rebound axis
        // horizontal: a sword arriving with direction (-1, 0) is reflected to (1, 0) before the
        // climb is added.
        self->lastCollision =
            ContactInfo(contact.IsColliding(), {facing, 0.0f}, {-facing, 0.0f}, contact.GetPenetration());
        return;
    }
    if (space.HasComponent<CPlayer>(other) && touched.GetTag() == kHitboxTag && space.HasComponent<CHealth>(other))
    {
        // The team comes from CSword, so a ricochet noted in this step does not yet change whom
        // the sword can hurt. A hit sets no flag, and the sword flies on.
        if (space.GetComponent<CPlayer>(other).team == space.GetComponent<CSword>(entity).throwerTeam)
            return;
        CHealth::Hit(space, entity, other, CHealth::HeavyHit);
    }
}

// Steers the body first, then acts on the contacts recorded since the last update. A wall is
// tested before a ricochet, so when both happened the sword sticks.
StateResult Fly::Update(float dt)
{
    X::Space& space = *owner->sword.space;
    const X::Entity entity = owner->sword.entity;
    CPhysics& body = space.GetComponent<CPhysics>(entity);
    float rotation = 0.0f;
    // A spinning sword keeps its spin; once the angular velocity is zero, as after a ricochet, the
    // blade follows the flight path.
    if (body.angularVelocity == 0.0f && SwordGeometry::FlightRotation(body.velocity, rotation))
        space.GetComponent<CTransform>(entity).SetRotation(rotation);
    const bool falling = space.HasComponent<CGravity>(entity);
    if (falling)
        body.velocity *= 1.0f - 2.0f * dt;
    // A boomerang is pulled toward half its launch speed in the opposite direction. Launched at x
    // = 1000 it heads for -500, a change of 1500 that takes about 0.54 s at 2800 per second.
    if (space.GetComponent<CSword>(entity).boomerang && !falling)
        body.velocity.x = Approach(body.velocity.x, -0.5f * launchVelocity.x, 2800.0f * dt);
    if (hitWall)
        return machine->ChangeState<Stuck>();
    if (ricochet)
        return machine->ChangeState<Ricochet>();
    // Stored only when no change of state follows, so a ricochet starts from the velocity before
    // the contact, not from what the contact left in the body.
    lastVelocity = body.velocity;
    return machine->NoChange();
}

// Works out the rebound from the flight just ended and keeps it in the state, while the body is
// stopped and loses its gravity so that the sword hangs still. The owner noted by the contact
// handler is written to CSword here; from now on hits are judged by the new team.
void Ricochet::OnEnterFromFly(Ricochet& entered, FiniteStateInterface& left)
{
    Fly& fly = static_cast<Fly&>(left);
    X::Space& space = *entered.owner->sword.space;
    const X::Entity entity = entered.owner->sword.entity;
    if (fly.lastCollision)
    {
        // One draw per ricochet, and only when there is a speed to rebound with.
        const float speed = std::min(glm::length(fly.lastVelocity), SwordGeometry::kMaxRicochetSpeed);
        const float q = speed > 0.0f ? RandomFraction() : 0.0f;
        entered.velocity = SwordGeometry::RicochetVelocity(fly.lastCollision->GetNormal(), fly.lastVelocity, q);
    }
    else
    {
        entered.velocity = {0.0f, 0.0f};
    }
    CPhysics& body = space.GetComponent<CPhysics>(entity);
    body.SetVelocity({0.0f, 0.0f});
    body.SetAngularVelocity(0.0f);
    space.RemoveComponent<CGravity>(entity);
    entered.timer = 0.0f;
    CSword& sword = space.GetComponent<CSword>(entity);
    sword.thrower = fly.newOwner;
    sword.throwerId = fly.newOwnerId;
    sword.throwerTeam = fly.newOwnerTeam;
    Audio::PostEvent(PlayerContent::kRicochetEvent);
}

// The first update finds the timer at 0 and only adds dt; the next one with a positive timer
// releases the sword. Gravity goes on before the change to Fly, which from then on applies drag
// and ignores further clashes and slashes.
StateResult Ricochet::Update(float dt)
{
    X::Space& space = *owner->sword.space;
    const X::Entity entity = owner->sword.entity;
    if (timer > 0.0f)
    {
        space.GetComponent<CPhysics>(entity).SetVelocity(velocity);
        if (!space.HasComponent<CGravity>(entity))
            space.AddComponent<CGravity>(entity);
        return machine->ChangeState<Fly>();
    }
    timer += dt;
    return machine->NoChange();
}

// The type test must precede the cast, because Stuck may also be entered from Ricochet, which
// carries no contact. In that case the sword keeps its rotation.
void Stuck::OrientToSurface(Stuck& entered, FiniteStateInterface& left)
{
    if (left.type != typeid(Fly))
        return;
    const Fly& fly = static_cast<const Fly&>(left);
    if (!fly.lastCollision)
        return;
    const float degrees = SwordGeometry::StickAngleDegrees(fly.lastCollision->GetNormal());
    entered.owner->sword.GetComponent<CTransform>().SetRotation(degrees * 0.017453292f);
}

// Unlike a stuck shuriken, the sword keeps its body and collider, since players must still touch
// it to pick it up. Clearing the thrower and setting throwerId to -1 marks it as no longer in
// flight, which the shurikens test.
void Stuck::Enter()
{
    Audio::PostEvent(PlayerContent::kWeaponStuckEvent);
    X::Space& space = *owner->sword.space;
    const X::Entity entity = owner->sword.entity;
    space.RemoveComponent<CGravity>(entity);
    CPhysics& body = space.GetComponent<CPhysics>(entity);
    body.SetAngularVelocity(0.0f);
    body.SetVelocity({0.0f, 0.0f});
    OBBCollider& collider = space.GetComponent<OBBCollider>(entity);
    collider.SetTrackContacts(false);
    CSword& sword = space.GetComponent<CSword>(entity);
    sword.thrower.entity = X::NullEntity;
    sword.throwerId = -1;
    pickUpArmed = false;
    // Until this countdown ends, contacts with players are ignored. The callback captures this
    // state, so Exit has to cancel it.
    armTimerId =
        Delegate::AppendCountdown(SwordManager::kPostUpdateQueue, std::make_unique<Delegate::TimeCountDown>(kArmDelay),
                                  [this] { pickUpArmed = true; });
    anyHitToken = collider.GetHitEvent().Subscribe(this, &Stuck::OnAnyHit, 0);
}

void Stuck::Exit()
{
    Delegate::GetCountdownQueue(SwordManager::kPostUpdateQueue).Cancel(armTimerId);
    armTimerId = 0;
    // An id of 0 means that no pick-up is queued. A queued one also holds a pointer to this state
    // and must not outlive it.
    if (pickUpTimerId != 0)
        Delegate::GetCountdownQueue(kPickUpQueue).Cancel(pickUpTimerId);
    pickUpTimerId = 0;
    const X::EntityRef& self = owner->sword;
    if (IsAlive(self) && self.space->HasComponent<OBBCollider>(self.entity))
        self.space->GetComponent<OBBCollider>(self.entity).GetHitEvent().Unsubscribe(anyHitToken);
}

StateResult Stuck::Update(float dt)
{
    glowTime += dt;
    X::Space& space = *owner->sword.space;
    const X::Entity entity = owner->sword.entity;
    // World height shifts the phase, so swords at different heights pulse out of step; one cycle
    // takes about 1.05 s.
    const float wave = std::cos(6.0f * glowTime + TransformHandle(space, entity).GetWorldPosition().y);
    // The negative half of the wave is cut to 0, so the flash rests for half of each cycle and
    // peaks at 0.35.
    space.GetComponent<CUniformsForward>(entity).flashColour = {1.0f, 1.0f, 1.0f, 0.35f * std::clamp(wave, 0.0f, 1.0f)};
    CLight& light = space.GetComponent<CLight>(entity);
    light.SetRadius(std::clamp(light.GetRadius() + 0.35f * wave, 35.0f, 50.0f));
    return machine->NoChange();
}

void Stuck::OnAnyHit(Stuck* self, const Physics::CollisionInfo& info)
{
    X::Space& space = *info.space;
    const X::Entity other = info.entity;
    if (!self->pickUpArmed || !space.HasComponent<CPlayer>(other))
        return;
    CPlayer& player = space.GetComponent<CPlayer>(other);
    if (player.hasSword || player.isDead)
        return;
    // Both flags change at once, although the event comes later: the player cannot claim a second
    // sword meanwhile, and no other player can claim this one.
    player.hasSword = true;
    self->pickUpArmed = false;
    const X::EntityRef picker{&space, other};
    // Copied by value, because the listener erases the machine that holds the original reference
    // while the event is still running.
    const X::EntityRef sword = self->owner->sword;
    self->pickUpTimerId = Delegate::AppendCountdown(kPickUpQueue, std::make_unique<Delegate::FrameCountDown>(0),
                                                    [self, picker, sword]
                                                    {
                                                        // Must come before the event: RemoveSword destroys
                                                        // this state, so self may not be touched afterwards.
                                                        self->pickUpTimerId = 0;
                                                        SwordPickedUpEvent.Invoke(picker, sword);
                                                    });
}
} // namespace SwordState

// Fly starts first, and its constructor and Enter already read the sword's components. The
// permitted moves are Fly to Ricochet or Stuck, Ricochet to Fly or Stuck, and none out of Stuck.
// The states point back to this object, so its address must stay fixed.
SwordStateMachine::SwordStateMachine(const X::EntityRef& sword) : sword(sword)
{
    using namespace SwordState;
    machine.AddState<Fly>(this);
    machine.Start<Fly>();
    Stuck& stuck = machine.AddState<Stuck>(this);
    Ricochet& ricochet = machine.AddState<Ricochet>(this);
    ricochet.AllowEntryFrom<Fly>(&Ricochet::OnEnterFromFly);
    stuck.AllowEntryFrom<Fly>(&Stuck::OrientToSurface);
    stuck.AllowEntryFrom<Ricochet>(&Stuck::OrientToSurface);
    machine.Get<Fly>().AllowEntryFrom<Ricochet>();
}

SwordManager::SwordManager()
{
    stateMachines.max_load_factor(1.0f);
    stateMachines.reserve(8);
    throwToken = SwordThrownEvent.Subscribe(this, &ThrowListener, 0);
    pickUpToken = SwordPickedUpEvent.Subscribe(this, &PickUpListener, 0);
}

SwordManager::~SwordManager()
{
    SwordThrownEvent.Unsubscribe(throwToken);
    SwordPickedUpEvent.Unsubscribe(pickUpToken);
    // Cleared before the machines, because the arming callbacks point into their Stuck states.
    Delegate::GetCountdownQueue(kPostUpdateQueue).Clear();
    stateMachines.clear();
}

void SwordManager::SpawnSword(const X::EntityRef& thrower)
{
    X::Space& space = *thrower.space;
    const CPlayer& player = thrower.GetComponent<CPlayer>();
    const float facing = static_cast<float>(player.facing);
    const X::Entity entity = space.CreateEntity();
    space.AddComponent<CName>(entity, "Sword {thrown by P" + std::to_string(player.playerId) + "}");
    space.AddComponent<CRender>(entity, SharedMeshes::Quad);
    space.AddComponent<AudioEmitter>(entity);
    CUniformsForward& uniforms = space.AddComponent<CUniformsForward>(entity);
    UI::SetSpriteTexture(uniforms, thrower.GetComponent<CPlayer>().assetPackage, "Textures:Weapons:Sword");
    uniforms.flipX = player.facing == -1;
    // A boomerang leaves at twice the normal speed, and Fly later derives its return speed from
    // this launch velocity.
    const float speed = kSpeed * (boomerang ? 2.0f : 1.0f);
    space.AddComponent<CPhysics>(entity, glm::vec2(speed * facing, 0.0f), kSpin * facing);
    space.AddComponent<CSword>(entity, X::EntityRef{&space, entity}, thrower).boomerang = boomerang;
    space.AddComponent<CLight>(entity, glm::vec4(1.0f, 1.0f, 1.0f, 0.3f), 35.0f);
    space.AddComponent<CTransform>(entity);
    TransformHandle handle(space, entity);
    handle.CopyWorldPositionAndScale(TransformHandle(space, thrower.entity));
    handle.SetWorldScale(handle.GetWorldScale() * kScale);
    OBBCollider& collider = space.AddComponent<OBBCollider>(entity, handle, kSwordLayer, 6);
    collider.SetTrigger(true);
    collider.SetTag(1);
    collider.SetTrackContacts(true);
    collider.SetRelativeSize({0.5f, 0.6f});
    // Comes last: building the machine enters Fly, which reads CSword, the body and the collider.
    stateMachines.try_emplace(entity, X::EntityRef{&space, entity});
}

// The player is not needed, as hasSword was set when the sword was touched. Erasing a sword
// without a machine does nothing.
void SwordManager::RemoveSword(const X::EntityRef&, const X::EntityRef& sword)
{
    stateMachines.erase(sword.entity);
    if (sword.space != nullptr)
        sword.space->DestroyEntity(sword.entity);
}

void SwordManager::Update(float dt)
{
    Delegate::UpdateCountdownGroup(kPreUpdateQueue);
    // Pick-ups are raised from a countdown queue and not by a state's Update, so no machine is
    // erased during this loop. Arming countdowns run after it, so a sword armed now can be claimed
    // from the next contact on.
    for (auto& [entity, machine] : stateMachines)
        machine.machine.Update(dt);
    Delegate::UpdateCountdownGroup(kPostUpdateQueue);
}
