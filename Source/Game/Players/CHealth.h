#pragma once
// Hit points and the three damage events of a fighter.
//
// Each event is owned by its CHealth: a copy (the store relocates a CHealth
// by copying it when its entity changes archetype or another row fills its
// place) builds new events owned by the copy and assigns the source's, which
// retargets every listener bound to the old CHealth to the copy. Health,
// shield and protection travel with it. An event must not be relocated
// while it runs, so nothing adds or removes components of player entities
// inside a damage or kill dispatch; such changes go on a queue.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/EntityRef.h"

#include <array>
#include <cstdint>
#include <optional>

struct CHealth
{
    // Indexes `events`.
    enum DamageKind : uint32_t
    {
        HeavyHit = 0,
        ShurikenHit = 1,
        MeleeHit = 2,
    };
    static constexpr size_t kDamageKindCount = 3;
    // Points a hit of each kind takes from an unguarded player.
    static constexpr std::array<int32_t, kDamageKindCount> kDamage = {6, 1, 3};

    struct DamageInfo
    {
        int32_t damage = 0; // points actually taken; 0 when guarded
        X::EntityRef source;
        X::EntityRef target;
    };
    using DamageEvent = Delegate::Event<const DamageInfo&>;

    // No move operations: a move is this copy, which leaves the source's
    // events whole until the store destroys it.
    CHealth();
    CHealth(const CHealth& other);
    CHealth& operator=(const CHealth& other);
    ~CHealth() = default;

    DamageEvent& GetEvent(DamageKind kind) { return events[kind]; }

    // The heavy hit: down attack, crushing, leaving the arena.
    static void Damage(X::Space& space, X::Entity attacker, X::Entity victim);
    // The melee hit: slash and momentum.
    static void ApplyDamage(X::Space& space, X::Entity attacker, X::Entity victim);
    // The common path of every hit: an own attack on another does nothing;
    // otherwise the kind's points come off unless the victim is invulnerable
    // or shielded, and the kind's event fires (also for 0 points).
    static void Hit(X::Space& space, X::Entity attacker, X::Entity victim, DamageKind kind);

    // An attacker's side: a shuriken's or sword's thrower team (kept after the
    // thrower is gone), a player's own team; none for anything else.
    static std::optional<int32_t> SideOf(X::Space& space, X::Entity attacker);
    // The attacker is on the victim's side (an entity hitting itself is not).
    static bool IsOwnAttack(X::Space& space, X::Entity attacker, X::Entity victim);

    int32_t health = 6;
    bool invulnerable = false;
    bool shield = false;
    std::array<DamageEvent, kDamageKindCount> events;
};
