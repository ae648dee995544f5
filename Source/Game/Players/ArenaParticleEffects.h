#pragma once
// The screen effects of combat: a down attack's landing (shockwave, camera
// shake, a colour-fringe pulse when the dive killed), a melee hit (a short
// pulse and its sound), a shuriken hit's knock-back, and the death burst at
// every kill: an explosion, eight smoke puffs, seven to ten mech bits flung
// away from the killer, and the victim's light fading out over 0.75 s.
//
// The burst's sprites end themselves: each clip's end callback queues its own
// entity for destruction, so they live exactly as long as their animation as
// the animation pass counts it. The particle bodies only move them.
//
// Every scattered value draws from the C generator in a fixed order (two
// numbers a puff, one for the count, three a mech bit), so a seeded kill
// repeats exactly. The burst may be raised inside the physics step; its new
// entities carry no player component and join the next step.
//
// The post effects belong to the game's rendering context. Without one (no
// engine, or a test without a device) the effects that need it are left out
// and the rest still happens.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/ECS/EntityRef.h"

#include <glm/vec2.hpp>
#include <vector>

namespace X
{
class Space;
}
class GameRenderingContext;
struct CAnimation;

// The push of a mech bit: 300 units a second along `offset`, the victim's
// position seen from the killer; straight up when there is no direction (no
// killer, or a player who killed itself).
glm::vec2 MechBitPush(glm::vec2 offset);

class ArenaParticleEffects
{
  public:
    static constexpr float kFadeTime = 0.75f;

    struct FadingLight
    {
        X::Space* space;
        X::Entity entity;
        float radius;
        float alpha;
        float remaining;
        float total;
    };

    ArenaParticleEffects(X::Space& space, GameRenderingContext* context);
    ~ArenaParticleEffects();
    ArenaParticleEffects(const ArenaParticleEffects&) = delete;
    ArenaParticleEffects& operator=(const ArenaParticleEffects&) = delete;

    void Update(float dt);

    void OnDownAttackImpact(const X::EntityRef& attacker);
    void OnMeleeHit(const X::EntityRef& attacker, const X::EntityRef& victim);
    void OnPlayerKilled(const X::EntityRef& killer, const X::EntityRef& victim);
    // Knocks the victim along the shuriken's flight by 15000 x the last dt.
    void OnShurikenHit(const X::EntityRef& attacker, const X::EntityRef& victim);

    static void SetupExplosionClip(CAnimation& animation, X::Space& space, X::Entity entity);
    static void SetupSmokePuffClip(CAnimation& animation, X::Space& space, X::Entity entity);
    static void SetupMechPartClip(CAnimation& animation, X::Space& space, X::Entity entity);

    Delegate::EventHandle downAttackToken;
    Delegate::EventHandle meleeHitToken;
    Delegate::EventHandle killedToken;
    Delegate::EventHandle shurikenHitToken;
    std::vector<FadingLight> fadingLights;
    float lastDt = 0.0f;
    X::Space* space;
    GameRenderingContext* context;

  private:
    // A colour-fringe pulse of that length and strength.
    void Pulse(float seconds, float strength);
};
