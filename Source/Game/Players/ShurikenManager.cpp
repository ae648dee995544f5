/*
 * Spawns thrown shurikens and runs each one's state machine from flight to removal. A throw event
 * builds the entity and its machine, which starts in Fly and subscribes to the collider's events.
 * Those handlers only set flags or queue a removal; PostUpdate then steps the machines and runs
 * the queue, whose entries raise the event that makes the manager erase the machine and destroy
 * the entity. The map of machines is the shared state, and it must not change while PostUpdate
 * walks it.
 */
#include "Game/Players/ShurikenManager.h"

#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/AudioEmitter.h"
#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/CollisionInfo.h"
#include "Engine/Source/Physics/PhysicsWorld.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/CShuriken.h"
#include "Game/Players/CSword.h"
#include "Game/Players/PlayerColours.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"

#include <memory>
#include <string>

Delegate::Event<X::EntityRef> ShurikenRemovedEvent;

namespace
{
constexpr const char* kSheet = "Textures:Weapons:Shuriken:SpriteSheet";
constexpr uint64_t kSwordLayer = 8;
// Layers are bits, compared whole or by mask; tags are separate values, so kBodyLayer and
// kAttackTag are unrelated although both are 4.
constexpr uint64_t kShurikenLayer = 16;
constexpr uint64_t kBodyLayer = 4;
constexpr uint64_t kBlockLayer = 2;
constexpr uint64_t kAttackTag = 4;

// The space is tested first, so a reference without one counts as dead instead of being followed.
bool IsAlive(const X::EntityRef& ref)
{
    return ref.space != nullptr && ref.space->IsValid(ref.entity);
}

// The queued removal of a shuriken; it runs at the next PostUpdate.
void QueueRemoval(const X::EntityRef& shuriken)
{
    Delegate::AppendCountdown(ShurikenManager::kQueue, std::make_unique<Delegate::FrameCountDown>(0),
                              [shuriken] { ShurikenRemovedEvent.Invoke(shuriken); });
}

// Both clips come from the thrower's sheet: Idle loops over cells 0 to 3, and Spark plays cells 4
// to 17 once.
CAnimation MakePreset(const CPlayer& thrower, int32_t first, int32_t count, bool loop)
{
    CAnimation clip;
    ShurikenManager::SetShurikenSheet(clip, thrower);
    clip.startFrame = first;
    clip.frameCount = count;
    clip.loop = loop;
    clip.frameDurationsMs.fill(0);
    return clip;
}

void ThrowListener(ShurikenManager* manager, X::EntityRef thrower)
{
    manager->SpawnShuriken(thrower);
}

void RemovalListener(ShurikenManager* manager, X::EntityRef shuriken)
{
    manager->RemoveShuriken(shuriken);
}
} // namespace

namespace ShurikenState
{
// Runs from the machine's constructor, so every component read here must already be on the entity.
// Facing falls back to 1 when the thrower is gone. A thrower facing left (-1) gives a velocity of
// -650, a spin of +5 and a flipped sprite.
void Fly::Enter()
{
    const X::EntityRef& self = owner->shuriken;
    X::Space& space = *self.space;
    const CShuriken& shuriken = space.GetComponent<CShuriken>(self.entity);
    const int32_t facing = IsAlive(shuriken.thrower) ? shuriken.thrower.GetComponent<CPlayer>().facing : 1;
    space.GetComponent<CUniformsForward>(self.entity).flipX = facing == -1;
    CPhysics& body = space.GetComponent<CPhysics>(self.entity);
    body.SetVelocity({ShurikenManager::kSpeed * static_cast<float>(facing), 0.0f});
    body.SetAngularVelocity(-5.0f * static_cast<float>(facing));
    space.GetComponent<CAnimation>(self.entity).LoadPreset("Idle");
    AABBCollider& collider = space.GetComponent<AABBCollider>(self.entity);
    anyHitToken = collider.GetHitEvent().Subscribe(this, &Fly::OnAnyHit, 0);
    triggerHitToken = collider.GetTriggerHitEvent().Subscribe(this, &Fly::OnTriggerHit, 0);
}

void Fly::Exit()
{
    const X::EntityRef& self = owner->shuriken;
    // The entity or its collider may already be gone, and then there is nothing left to
    // unsubscribe from.
    if (!IsAlive(self) || !self.space->HasComponent<AABBCollider>(self.entity))
        return;
    AABBCollider& collider = self.space->GetComponent<AABBCollider>(self.entity);
    collider.GetHitEvent().Unsubscribe(anyHitToken);
    collider.GetTriggerHitEvent().Unsubscribe(triggerHitToken);
}

// The contact handler only sets the flag. Changing state here keeps Stuck::Enter, which removes
// the body and the collider, out of the collider's own event.
StateResult Fly::Update(float)
{
    if (stuck)
        return machine->ChangeState<Stuck>();
    return machine->NoChange();
}

void Fly::RequestRemoval()
{
    removed = true;
    QueueRemoval(owner->shuriken);
}

// The order of the tests decides what counts. A slash box removes the shuriken whoever owns it,
// even the thrower, because its tag is tested before the thrower and the team. A sword counts only
// while its throwerId is not -1, the value a stuck sword gets. Players on the thrower's team are
// passed through without a hit.
void Fly::OnTriggerHit(Fly* self, const Physics::CollisionInfo& info)
{
    if (self->stuck || self->removed)
        return;
    X::Space& space = *info.space;
    const X::Entity other = info.entity;
    const Collider& touched = *info.collider;
    if (touched.GetTag() == kAttackTag)
    {
        self->RequestRemoval();
        return;
    }
    if (touched.GetLayer() == kSwordLayer && space.HasComponent<CSword>(other) &&
        space.GetComponent<CSword>(other).throwerId != -1)
    {
        self->RequestRemoval();
        return;
    }
    const CShuriken& shuriken = space.GetComponent<CShuriken>(self->owner->shuriken.entity);
    if (other == shuriken.thrower.entity)
        return;
    if ((touched.GetLayer() & kBodyLayer) == 0 || !space.HasComponent<CPlayer>(other) ||
        !space.HasComponent<CHealth>(other))
        return;
    if (space.GetComponent<CPlayer>(other).team == shuriken.throwerTeam)
        return;
    CHealth::Hit(space, self->owner->shuriken.entity, other, CHealth::ShurikenHit);
    // Marks the shuriken at once, so a second contact in the same step cannot hit again or make it
    // stick.
    self->RequestRemoval();
}

// Only an axis-aligned box on the block layer stops the shuriken. The contact is resolved here,
// with no body passed for the block, before the flag asks Update for the change to Stuck.
void Fly::OnAnyHit(Fly* self, const Physics::CollisionInfo& info)
{
    if (self->stuck || self->removed)
        return;
    X::Space& space = *info.space;
    if (!space.HasComponent<AABBCollider>(info.entity) ||
        (space.GetComponent<AABBCollider>(info.entity).GetLayer() & kBlockLayer) == 0)
        return;
    const X::Entity entity = self->owner->shuriken.entity;
    TransformHandle shuriken(space, entity);
    TransformHandle block(space, info.entity);
    PhysicsWorld::ResolveContact(shuriken, &space.GetComponent<CPhysics>(entity), block, nullptr, info.GetContact());
    self->stuck = true;
}

// Without a body and a collider the shuriken stays where it hit and touches nothing more; only the
// animation, the light and the fade go on.
void Stuck::Enter()
{
    X::EntityRef& self = owner->shuriken;
    X::Space& space = *self.space;
    space.RemoveComponent<CPhysics>(self.entity);
    space.RemoveComponent<AABBCollider>(self.entity);
    space.GetComponent<CAnimation>(self.entity).LoadPreset("Spark");
    space.GetComponent<CShuriken>(self.entity).thrower.entity = X::NullEntity;
    elapsed = 0.0f;
    Audio::PostEvent(PlayerContent::kWeaponStuckEvent);
}

StateResult Stuck::Update(float dt)
{
    const X::EntityRef& self = owner->shuriken;
    X::Space& space = *self.space;
    // The removal is queued rather than done here, because erasing this machine would destroy the
    // state that is running. A repeated request finds no machine and does nothing.
    if (elapsed > ShurikenManager::kStuckLife)
    {
        QueueRemoval(self);
    }
    else
    {
        // Opacity falls by a quarter each second: 0.5 after two seconds and 0 at four, when the
        // removal falls due.
        space.GetComponent<CUniformsForward>(self.entity).colour.a = 1.0f - 0.25f * elapsed;
        const CAnimation& animation = space.GetComponent<CAnimation>(self.entity);
        // The light dims with the animation instead of the clock: with a frameCount of 14, frame 7
        // gives 0.6 * (1 - 7 / 14) = 0.3.
        space.GetComponent<CLight>(self.entity).colour.a =
            0.6f * (1.0f - static_cast<float>(animation.currentFrame) / static_cast<float>(animation.frameCount));
    }
    elapsed += dt;
    return machine->NoChange();
}
} // namespace ShurikenState

// The states keep a pointer to this object, so it must never move; it cannot be copied, and the
// manager's map builds it in place. Stuck can be entered from Fly alone, and no way back is
// registered.
ShurikenStateMachine::ShurikenStateMachine(const X::EntityRef& shuriken) : shuriken(shuriken)
{
    machine.AddState<ShurikenState::Fly>(this);
    machine.Start<ShurikenState::Fly>();
    machine.AddState<ShurikenState::Stuck>(this).AllowEntryFrom<ShurikenState::Fly>();
}

ShurikenManager::ShurikenManager()
{
    stateMachines.max_load_factor(1.0f);
    stateMachines.reserve(8);
    throwToken = ShurikenThrowEvent.Subscribe(this, &ThrowListener, 0);
    removalToken = ShurikenRemovedEvent.Subscribe(this, &RemovalListener, 0);
}

ShurikenManager::~ShurikenManager()
{
    ShurikenThrowEvent.Unsubscribe(throwToken);
    ShurikenRemovedEvent.Unsubscribe(removalToken);
    // Drops removals still waiting, whose event this manager no longer hears. The entities
    // themselves are not destroyed here.
    Delegate::GetCountdownQueue(kQueue).Clear();
    stateMachines.clear();
}

void ShurikenManager::SetShurikenSheet(CAnimation& animation, const CPlayer& thrower)
{
    // The thrower's texture map must already hold this sheet, since at() does not create a missing
    // entry.
    animation.SetSpriteSheet(*thrower.textures.at(kSheet), PlayerContent::kShurikenCells, 1);
}

// Builds the whole entity first and its machine last, because constructing the machine enters Fly,
// which reads the uniforms, body, animation, collider and CShuriken.
void ShurikenManager::SpawnShuriken(const X::EntityRef& thrower)
{
    if (!IsAlive(thrower))
        return;
    X::Space& space = *thrower.space;
    const X::Entity entity = space.CreateEntity();
    const CPlayer& player = space.GetComponent<CPlayer>(thrower.entity);
    space.AddComponent<CName>(entity, "Shuriken {thrown by P" + std::to_string(player.playerId) + "}");
    space.AddComponent<CRender>(entity, SharedMeshes::Quad);
    space.AddComponent<AudioEmitter>(entity);
    space.AddComponent<CUniformsForward>(entity);
    space.AddComponent<CLight>(entity, glm::vec4(PlayerColours::AccentLight(player.palette[3]), 0.6f), 30.0f);
    AnimationLibrary::Add("Spark", MakePreset(space.GetComponent<CPlayer>(thrower.entity), 4, 14, false));
    AnimationLibrary::Add("Idle", MakePreset(space.GetComponent<CPlayer>(thrower.entity), 0, 4, true));
    SetShurikenSheet(space.AddComponent<CAnimation>(entity), space.GetComponent<CPlayer>(thrower.entity));
    space.AddComponent<CPhysics>(entity);
    space.AddComponent<CShuriken>(entity, X::EntityRef{&space, entity}, thrower);
    space.AddComponent<CTransform>(entity);
    TransformHandle handle(space, entity);
    handle.CopyWorldPositionAndScale(TransformHandle(space, thrower.entity));
    // Sized relative to the thrower: a player scaled to 65 throws a shuriken scaled to 26.
    handle.SetWorldScale(handle.GetWorldScale() * 0.4f);
    AABBCollider& collider = space.AddComponent<AABBCollider>(entity, handle, kShurikenLayer, 6);
    collider.SetTrigger(true);
    collider.SetTag(1);
    collider.SetTrackContacts(true);
    collider.SetRelativeSize({0.2f, 0.2f});
    stateMachines.try_emplace(entity, X::EntityRef{&space, entity});
}

void ShurikenManager::RemoveShuriken(const X::EntityRef& shuriken)
{
    if (!IsAlive(shuriken))
        return;
    const auto found = stateMachines.find(shuriken.entity);
    // Two removals can be queued for one shuriken; the second finds no machine and stops here.
    if (found == stateMachines.end())
        return;
    stateMachines.erase(found);
    shuriken.space->DestroyEntity(shuriken.entity);
}

void ShurikenManager::PostUpdate(float dt)
{
    // No machine may be erased inside this loop, as that would invalidate the iterator; removals
    // therefore wait for the queue below.
    for (auto& [entity, machine] : stateMachines)
        machine.machine.Update(dt);
    Delegate::UpdateCountdownGroup(kQueue);
}
