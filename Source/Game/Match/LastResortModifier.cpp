#include "Game/Match/LastResortModifier.h"

#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/AABBCollider.h"
#include "Engine/Source/Physics/CGravity.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Physics/CircleCollider.h"
#include "Engine/Source/Physics/CollisionInfo.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/HazardEntity.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerHitHandlers.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr uint64_t kBombLayer = 64;
constexpr uint64_t kTriggerLayer = 32;
constexpr uint64_t kHazardTag = 4;

X::Entity ExplosionOf(X::Space& space, X::Entity bomb)
{
    if (bomb.IsNull() || !space.IsValid(bomb) || !space.HasComponent<CHierarchy>(bomb))
        return X::NullEntity;
    const X::Entity explosion = space.GetComponent<CHierarchy>(bomb).GetChild(0);
    return !explosion.IsNull() && space.IsValid(explosion) && space.HasComponent<CircleCollider>(explosion)
               ? explosion
               : X::NullEntity;
}
} // namespace

LastResortModifier::LastResortModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kLastResort, mode)
{
    bombs.reserve(8);
    m_pending.reserve(8);
    m_kills = PlayerKilledEvent.Subscribe(
        this,
        +[](LastResortModifier* self, X::EntityRef killer, X::EntityRef victim, int32_t id)
        { self->OnPlayerKilled(killer, victim, id); },
        1);
    m_popped = mode->GetSceneManager()->onScenePopping.Subscribe(
        this, +[](LastResortModifier* self, IScene* scene) { self->OnScenePopped(scene); }, 1);
}

LastResortModifier::~LastResortModifier()
{
    PlayerKilledEvent.Unsubscribe(m_kills);
    gameMode->GetSceneManager()->onScenePopping.Unsubscribe(m_popped);
    CancelPending();
    // Bombs still lying in a live arena play out without calling back here.
    for (const BombRecord& record : bombs)
    {
        const X::Entity explosion = record.space != nullptr ? ExplosionOf(*record.space, record.bomb) : X::NullEntity;
        if (explosion.IsNull())
            continue;
        X::Space* space = record.space;
        const X::Entity bomb = record.bomb;
        space->GetComponent<CircleCollider>(explosion).SetEnabled(false);
        if (space->HasComponent<CAnimation>(explosion))
            space->GetComponent<CAnimation>(explosion).onFinished = [space, bomb](CAnimation&)
            { space->DestroyEntity(bomb); };
    }
}

void LastResortModifier::CancelPending()
{
    Delegate::CountdownQueue& queue = Delegate::GetCountdownQueue(Engine::kPostUpdateQueue);
    for (const uint64_t id : m_pending)
        (void)queue.Cancel(id);
    m_pending.clear();
}

void LastResortModifier::OnPlayerKilled(X::EntityRef, X::EntityRef victim, int32_t)
{
    if (victim.space == nullptr || !victim.space->IsValid(victim.entity) ||
        !victim.space->HasComponent<CTransform>(victim.entity) || !victim.space->HasComponent<CPlayer>(victim.entity))
        return;
    X::Space* space = victim.space;
    const glm::vec2 position = space->GetComponent<CTransform>(victim.entity).GetPosition();
    CBomb owner;
    owner.owner = victim;
    owner.ownerId = victim.GetComponent<CPlayer>().playerId;
    owner.ownerTeam = victim.GetComponent<CPlayer>().team;
    auto id = std::make_shared<uint64_t>(0);
    *id = Delegate::AppendCountdown(Engine::kPostUpdateQueue, std::make_unique<Delegate::FrameCountDown>(0),
                                    [this, space, position, owner, id]
                                    {
                                        std::erase(m_pending, *id);
                                        bombs.push_back({SpawnBomb(*space, position, owner), kFuse, kFuse, space});
                                    });
    m_pending.push_back(*id);
}

X::Entity LastResortModifier::SpawnBomb(X::Space& space, glm::vec2 position, const CBomb& owner)
{
    const X::Entity bomb = Hazards::CreateSprite(space, "Bomb", kBombTexture, position, {32.0f, 32.0f}, 0.5f, true);
    AABBCollider& box = space.AddComponent<AABBCollider>(bomb, TransformHandle::Make(space, bomb), kBombLayer,
                                                         Collider::kHittable | Collider::kHitter,
                                                         glm::vec2(32.0f, 32.0f), glm::vec2(0.0f, 0.0f));
    box.SetTrackContacts(true);
    space.AddComponent<CPhysics>(bomb);
    space.AddComponent<CGravity>(bomb);
    space.AddComponent<CHierarchy>(bomb, space, bomb);

    const X::Entity explosion =
        Hazards::CreateSprite(space, "BombExplosion", kExplosionTexture, {0.0f, 0.0f}, {7.0f, 7.0f}, 0.5f, false);
    space.GetComponent<CUniformsForward>(explosion).colour = {1.0f, 1.0f, 1.0f, 0.0f};
    CAnimation clip;
    clip.SetSpriteSheetByName(kExplosionTexture, kExplosionFrames, 1);
    clip.frameCount = kExplosionFrames;
    clip.startFrame = 0;
    std::fill_n(clip.frameDurationsMs.begin(), kExplosionFrames, kExplosionFrameMs);
    clip.loop = false;
    clip.paused = true;
    X::Space* world = &space;
    clip.onFinished = [this, world, bomb](CAnimation&) { OnExplosionFinished(*world, bomb); };
    space.AddComponent<CAnimation>(explosion, AnimationLibrary::Add("BombExplosion", clip));
    space.AddComponent<CBomb>(explosion, owner);
    const TransformHandle handle = TransformHandle::Make(space, explosion);
    CircleCollider& circle = space.AddComponent<CircleCollider>(explosion, handle, kTriggerLayer, Collider::kHitter);
    circle.SetTrigger(true);
    circle.SetTag(kHazardTag);
    circle.SetRadius(handle, 2.5f);
    circle.SetEnabled(false);
    circle.GetTriggerHitEvent().Subscribe([this, world, explosion](void*, const Physics::CollisionInfo& info)
                                          { OnExplosionHit(*world, explosion, info); });
    space.AddComponent<CHierarchy>(explosion, space, explosion, bomb);
    return bomb;
}

void LastResortModifier::Update(float dt)
{
    if (GetRunningArena() == nullptr)
        return;
    for (BombRecord& record : bombs)
    {
        X::Space& space = *record.space;
        const X::Entity explosion = ExplosionOf(space, record.bomb);
        record.timer -= dt;
        if (record.timer > 0.0f || explosion.IsNull())
            continue;
        space.GetComponent<CUniformsForward>(record.bomb).colour.a = 0.0f;
        CUniformsForward& look = space.GetComponent<CUniformsForward>(explosion);
        CircleCollider& collider = space.GetComponent<CircleCollider>(explosion);
        if (look.colour.a != 0.0f)
        {
            if (collider.IsEnabled())
                collider.SetEnabled(false);
            continue;
        }
        collider.SetEnabled(true);
        look.colour.a = 1.0f;
        space.GetComponent<CAnimation>(explosion).paused = false;
        record.timer = kBlast;
        record.duration = kBlast;
    }
}

void LastResortModifier::OnExplosionHit(X::Space& space, X::Entity explosion, const Physics::CollisionInfo& info)
{
    const X::Entity victim = PlayerHitHandlers::FindHitVictim(space, info);
    if (!victim.IsNull())
        CHealth::Damage(space, explosion, victim);
}

void LastResortModifier::OnExplosionFinished(X::Space& space, X::Entity bomb)
{
    space.DestroyEntity(bomb);
    const auto found = std::find_if(bombs.begin(), bombs.end(), [&](const BombRecord& r) { return r.bomb == bomb; });
    if (found != bombs.end())
        bombs.erase(found);
}

void LastResortModifier::OnScenePopped(IScene* scene)
{
    if (scene->GetSceneId() != SceneId::Of<ArenaScene>())
        return;
    bombs.clear();
    CancelPending();
}
