/*
 * Answers four combat events with particles, camera shake, screen effects and sound, and keeps the
 * screen effects supplied with the camera matrix. The constructor subscribes and the destructor
 * unsubscribes, so events reach this object just while it exists. A kill spawns sprites that their
 * clips or bodies time out by themselves, while the light left behind is tracked in fadingLights
 * and dimmed by Update. Update also records the frame time that OnShurikenHit uses for its push.
 * The rendering context may be null, in which case the screen effects are skipped and the rest
 * still happens.
 */
#include "Game/Players/ArenaParticleEffects.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/TextureAsset.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/CAnimation.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Engine/Source/Renderer/SharedMeshes.h"
#include "Game/Players/CParticlePhysics.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Players/RandomNumber.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CLight.h"
#include "Game/Rendering/CRender.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/Rendering/GameRenderingContext.h"
#include "Game/Rendering/PostFX/ChromaticAberration.h"
#include "Game/Rendering/PostFX/PixelExplosion.h"
#include "Game/Rendering/PostFX/Shockwave.h"
#include "Game/Rendering/SetTextureFromAsset.h"

#include <cfloat>
#include <cmath>
#include <glm/geometric.hpp>
#include <iostream>
#include <string>

namespace
{
// Radians per degree, pi / 180.
constexpr float kDegrees = 0.017453292f;
constexpr float kBurstLayer = 0.1f;

// A sprite-sheet animation with the same duration for each frame. The explosion lasts 12 * 41 =
// 492 ms and the smoke 6 * 83 = 498 ms. A mech part holds each frame for 10000 ms, as long as the
// lifetime its body is given, so it shows its starting cell throughout.
struct Clip
{
    int32_t frames;
    int32_t durationMs;
    int32_t columns;
    int32_t rows;
    std::string_view texture;
};
constexpr Clip kExplosion{12, 41, 12, 1, PlayerContent::kExplosion};
constexpr Clip kSmokePuff{6, 83, PlayerContent::kSmokeCells, 1, PlayerContent::kSmoke};
constexpr Clip kMechPart{8, 10000, PlayerContent::kMechBitsColumns, PlayerContent::kMechBitsRows,
                         PlayerContent::kMechBits};

bool IsAlive(const X::EntityRef& ref)
{
    // The space pointer is tested first because a reference with no space has nothing to ask about
    // the entity.
    return ref.space != nullptr && ref.space->IsValid(ref.entity);
}

// A missing texture is a content fault, not a reason to stop a match: the
// clip still runs (and ends its entity) without a sheet.
void SetupClip(CAnimation& animation, const Clip& clip, int32_t firstSprite, X::Space& space, X::Entity entity)
{
    animation.frameCount = clip.frames;
    animation.startFrame = firstSprite;
    // Durations beyond the clip's own frames stay zero. The clip's frame count must fit the array.
    animation.frameDurationsMs.fill(0);
    for (int32_t i = 0; i < clip.frames; ++i)
        animation.frameDurationsMs[static_cast<size_t>(i)] = clip.durationMs;
    animation.loop = false;
    // The finished clip destroys its own entity, so callers keep no handle to it. The space is
    // captured by reference and must outlive the animation.
    animation.onFinished = [&space, entity](CAnimation&) { space.DestroyEntity(entity); };
    if (AssetRegistry::GetAsset<TextureAsset>(std::string(clip.texture)).lock())
        animation.SetSpriteSheetByName(clip.texture, clip.columns, clip.rows);
    else
        std::cout << "Warning: the death burst's texture \"" << clip.texture << "\" is missing" << std::endl;
}

// A sprite of the burst at the victim's position.
CAnimation& AddBurstSprite(X::Space& space, X::Entity entity, glm::vec2 position, glm::vec2 scale,
                           std::string_view texture)
{
    space.AddComponent<CTransform>(entity, position, scale, kBurstLayer);
    space.AddComponent<CRender>(entity, SharedMeshes::Quad);
    CUniformsForward& uniforms = space.AddComponent<CUniformsForward>(entity);
    SetTextureFromAsset(uniforms, AssetRegistry::GetAsset<TextureAsset>(std::string(texture)));
    uniforms.textureName = texture;
    uniforms.colour = glm::vec4(1.0f);
    // The animation is returned without frames or an ending; the caller must run one of the clip
    // set-ups on it.
    return space.AddComponent<CAnimation>(entity);
}

// Zero degrees points along +x and 90 along +y, so Heading(90, 150) is about (0, 150).
glm::vec2 Heading(float degrees, float speed)
{
    return {speed * std::cos(degrees * kDegrees), speed * std::sin(degrees * kDegrees)};
}

// The events call plain functions with the subscriber as first argument. This one and the three
// below only pass the call on to the matching method.
void ImpactListener(ArenaParticleEffects* effects, X::EntityRef attacker)
{
    effects->OnDownAttackImpact(attacker);
}
void MeleeListener(ArenaParticleEffects* effects, X::EntityRef attacker, X::EntityRef victim)
{
    effects->OnMeleeHit(attacker, victim);
}
void KilledListener(ArenaParticleEffects* effects, X::EntityRef killer, X::EntityRef victim, int32_t)
{
    effects->OnPlayerKilled(killer, victim);
}
void ShurikenListener(ArenaParticleEffects* effects, X::EntityRef attacker, X::EntityRef victim)
{
    effects->OnShurikenHit(attacker, victim);
}
} // namespace

glm::vec2 MechBitPush(glm::vec2 offset)
{
    const float length = glm::length(offset);
    // Written as a negated comparison so that a NaN length also takes the upward push instead of
    // spreading through the division.
    if (!(length > FLT_EPSILON))
        return {0.0f, 300.0f};
    // The push has a fixed strength of 300 and only its direction varies: an offset of (30, 40)
    // has length 50 and gives (180, 240).
    return offset / length * 300.0f;
}

ArenaParticleEffects::ArenaParticleEffects(X::Space& space, GameRenderingContext* context)
    : space(&space), context(context)
{
    // The events hold this object's address from here on, so it must stay where it is until the
    // destructor hands the tokens back.
    downAttackToken = DownAttackImpactEvent.Subscribe(this, &ImpactListener, 0);
    meleeHitToken = MeleeHitEvent.Subscribe(this, &MeleeListener, 0);
    killedToken = PlayerKilledEvent.Subscribe(this, &KilledListener, 0);
    shurikenHitToken = ShurikenHitEvent.Subscribe(this, &ShurikenListener, 0);
}

ArenaParticleEffects::~ArenaParticleEffects()
{
    DownAttackImpactEvent.Unsubscribe(downAttackToken);
    MeleeHitEvent.Unsubscribe(meleeHitToken);
    PlayerKilledEvent.Unsubscribe(killedToken);
    ShurikenHitEvent.Unsubscribe(shurikenHitToken);
    // The pipelines belong to the context and would otherwise keep the last camera matrix of this
    // arena. The context must therefore still exist when this object is destroyed.
    if (context != nullptr)
    {
        if (auto* explosion = context->GetPipeline<PostFX::PixelExplosion>())
            explosion->SetCameraMatrix(glm::mat4(1.0f));
        if (auto* shockwave = context->GetPipeline<PostFX::Shockwave>())
            shockwave->SetCameraMatrix(glm::mat4(1.0f));
    }
}

void ArenaParticleEffects::Pulse(float seconds, float strength)
{
    if (context == nullptr)
        return;
    if (auto* aberration = context->GetPipeline<PostFX::ChromaticAberration>())
    {
        // A new pulse replaces one still running, even a stronger one. Both times start equal, so
        // the remaining share begins at 1.
        aberration->remaining = seconds;
        aberration->duration = seconds;
        aberration->strength = strength;
    }
}

void ArenaParticleEffects::OnDownAttackImpact(const X::EntityRef& attacker)
{
    // The attacker must still be a valid entity with a CPlayer, as nothing here checks it.
    const CPlayer& player = attacker.GetComponent<CPlayer>();
    float strength = 2.5f;
    // A dive that killed doubles the shockwave from 2.5 to 5 and adds a colour pulse; any other
    // impact has the shockwave and shake alone.
    if (player.diveKilled)
    {
        Pulse(0.5f, 1.0f);
        strength = 5.0f;
    }
    // The shake comes before the context test because it needs only the cameras.
    X::Internal::Query<CCamera>::ForEach(*space, [](X::Entity, CCamera& camera) { camera.StartShake(5.0f, 0.3f); });
    if (context == nullptr)
        return;
    if (auto* shockwave = context->GetPipeline<PostFX::Shockwave>())
        shockwave->SpawnAt(player.playerId, strength,
                           TransformHandle(*attacker.space, attacker.entity).GetWorldPosition());
}

void ArenaParticleEffects::OnMeleeHit(const X::EntityRef&, const X::EntityRef&)
{
    Pulse(0.25f, 0.5f);
    Audio::PostEvent(PlayerContent::kMeleeHitEvent);
}

void ArenaParticleEffects::OnShurikenHit(const X::EntityRef& attacker, const X::EntityRef& victim)
{
    float direction = 0.0f;
    // Either side may be gone or have no physics by the time the hit is reported. Without the
    // attacker's velocity the direction stays 0 and the victim is not pushed, but the sound still
    // plays.
    if (IsAlive(attacker) && attacker.space->HasComponent<CPhysics>(attacker.entity))
    {
        const float vx = attacker.GetComponent<CPhysics>().velocity.x;
        direction = vx > 0.0f ? 1.0f : vx < 0.0f ? -1.0f : 0.0f;
    }
    // The push follows the attacker's horizontal direction and is scaled by the last frame time:
    // at 1/60 s it adds 15000 / 60 = 250 to the victim's velocity.
    if (IsAlive(victim) && victim.space->HasComponent<CPhysics>(victim.entity))
        victim.GetComponent<CPhysics>().velocity.x += direction * 15000.0f * lastDt;
    Audio::PostEvent(PlayerContent::kShurikenHitEvent);
}

void ArenaParticleEffects::SetupExplosionClip(CAnimation& animation, X::Space& space, X::Entity entity)
{
    SetupClip(animation, kExplosion, 0, space, entity);
}

void ArenaParticleEffects::SetupSmokePuffClip(CAnimation& animation, X::Space& space, X::Entity entity)
{
    SetupClip(animation, kSmokePuff, 0, space, entity);
}

void ArenaParticleEffects::SetupMechPartClip(CAnimation& animation, X::Space& space, X::Entity entity)
{
    // Nine values over the eight cells: the ninth shows the cell past the last.
    SetupClip(animation, kMechPart, static_cast<int32_t>(RandomNumber() % 9u), space, entity);
}

// The victim must still be valid and have a transform and a CLight, since its position, scale,
// layer and light are all read here. The killer may be null or already gone.
void ArenaParticleEffects::OnPlayerKilled(const X::EntityRef& killer, const X::EntityRef& victim)
{
    X::Space& burst = *victim.space;
    const TransformHandle victimHandle(burst, victim.entity);
    const glm::vec2 position = victimHandle.GetWorldPosition();

    const X::Entity explosion = burst.CreateEntity();
    SetupExplosionClip(AddBurstSprite(burst, explosion, position, {47.0f, 47.0f}, kExplosion.texture), burst,
                       explosion);

    for (int i = 0; i < 8; ++i)
    {
        const X::Entity puff = burst.CreateEntity();
        CAnimation& clip = AddBurstSprite(burst, puff, position, {25.0f, 25.0f}, kSmokePuff.texture);
        SetupSmokePuffClip(clip, burst, puff);
        // Derived from the clip so that body and animation end together: 6 * 83 / 1000 = 0.498 s.
        const float lifetime = static_cast<float>(clip.frameCount * clip.frameDurationsMs[0]) / 1000.0f;
        CParticlePhysics& body = burst.AddComponent<CParticlePhysics>(puff);
        // Angles from 45 to 135 degrees form an upward cone, with speeds from 150 to 200. The
        // downward acceleration set below slows the rise.
        const float angle = 45.0f + RandomFraction() * 90.0f;
        const float speed = 150.0f + RandomFraction() * 50.0f;
        body.acceleration = {0.0f, -180.0f};
        body.lifetime = lifetime;
        body.fade = 1.0f;
        body.friction = 0.5f;
        body.velocity = Heading(angle, speed);
    }

    // The two low bits give 0 to 3, so there are 7 to 10 parts.
    const uint32_t count = (RandomNumber() & 3u) + 7u;
    glm::vec2 offset(0.0f);
    // Without a live killer the offset stays zero, which MechBitPush turns into a push straight
    // up.
    if (killer.entity.index != X::Entity::kNullIndex && IsAlive(killer))
        offset = TransformHandle::MakeRelativeTo(burst, victim.entity, killer.entity).GetWorldPosition();
    const glm::vec2 push = MechBitPush(offset);
    for (uint32_t i = 0; i < count; ++i)
    {
        const X::Entity bit = burst.CreateEntity();
        SetupMechPartClip(AddBurstSprite(burst, bit, position, {13.0f, 11.0f}, kMechPart.texture), burst, bit);
        burst.AddComponent<CName>(bit, "MechPart");
        CParticlePhysics& body = burst.AddComponent<CParticlePhysics>(bit);
        // Each part gets its own direction in the upper half circle and its own speed, then the
        // shared push on top. At 90 degrees and speed 200 with the push (0, 300), it starts at
        // about (0, 500).
        const float angle = RandomFraction() * 180.0f;
        const float speed = 200.0f + RandomFraction() * 100.0f;
        body.acceleration = {0.0f, -981.00006f};
        body.lifetime = 10.0f;
        body.bounce = 0.1f;
        body.friction = 0.5f;
        body.velocity = Heading(angle, speed) + push;
    }

    // The glow moves to an entity of its own, so it can fade out whatever becomes of the victim.
    const X::Entity fading = burst.CreateEntity();
    burst.AddComponent<CTransform>(fading, position, victimHandle.GetWorldScale(), victimHandle.GetLayer());
    // Taken by value before the new component is added, because adding a CLight may move the
    // storage that a reference would point into.
    const CLight light = burst.GetComponent<CLight>(victim.entity);
    burst.AddComponent<CLight>(fading, light);
    burst.AddComponent<CName>(fading, "Fading Light");
    // The starting radius and alpha are kept so that each frame scales from them, not from values
    // already dimmed.
    fadingLights.push_back({&burst, fading, light.GetRadius(), light.colour.a, kFadeTime, kFadeTime});
}

void ArenaParticleEffects::Update(float dt)
{
    // Kept for OnShurikenHit, which is called by an event and gets no frame time of its own.
    lastDt = dt;
    if (context != nullptr)
    {
        auto* explosion = context->GetPipeline<PostFX::PixelExplosion>();
        auto* shockwave = context->GetPipeline<PostFX::Shockwave>();
        // With more than one camera in the space, the matrix of the last one visited stands.
        X::Internal::Query<CCamera>::ForEach(*space,
                                             [&](X::Entity, CCamera& camera)
                                             {
                                                 const glm::mat4 matrix = camera.GetViewProjection();
                                                 if (explosion != nullptr)
                                                     explosion->SetCameraMatrix(matrix);
                                                 if (shockwave != nullptr)
                                                     shockwave->SetCameraMatrix(matrix);
                                             });
    }
    for (size_t i = 0; i < fadingLights.size();)
    {
        FadingLight& entry = fadingLights[i];
        entry.remaining -= dt;
        // Falls in a straight line from 1 as time runs out: halfway through, a radius of 40
        // becomes 20 and an alpha of 0.8 becomes 0.4. A total of zero would divide by zero, so it
        // counts as full strength.
        const float k = entry.total == 0.0f ? 1.0f : entry.remaining / entry.total;
        // The entity may have been destroyed elsewhere; its entry then just runs down its time.
        if (entry.space->IsValid(entry.entity))
        {
            CLight& light = entry.space->GetComponent<CLight>(entry.entity);
            light.SetRadius(k * entry.radius);
            light.colour.a = k * entry.alpha;
        }
        if (entry.remaining <= 0.0f)
        {
            entry.space->DestroyEntity(entry.entity);
            // Erasing shifts the next entry into position i, so i advances only when nothing was
            // removed. The entry reference must not be used after this.
            fadingLights.erase(fadingLights.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            ++i;
        }
    }
}
