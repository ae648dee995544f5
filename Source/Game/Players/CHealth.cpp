/*
 * Turns a hit into lost points and a notification. The two named hits pick a kind and pass it to
 * Hit, which drops hits from the victim's own side, takes the points and then raises the victim's
 * event for that kind, so listeners see health already lowered.
 */
#include "Game/Players/CHealth.h"

#include "Game/Players/CPlayer.h"
#include "Game/Players/CShuriken.h"
#include "Game/Players/CSword.h"

#include <algorithm>

CHealth::CHealth() : events{DamageEvent(this), DamageEvent(this), DamageEvent(this)} {}

CHealth::CHealth(const CHealth& other)
    : health(other.health), invulnerable(other.invulnerable),
      shield(other.shield), events{DamageEvent(this), DamageEvent(this), DamageEvent(this)}
{
    // The events above are first built with this object as owner; assigning afterwards brings over
    // the listeners without changing that owner.
    for (size_t i = 0; i < kDamageKindCount; ++i)
        events[i] = other.events[i];
}

CHealth& CHealth::operator=(const CHealth& other)
{
    if (this == &other)
        return *this;
    health = other.health;
    invulnerable = other.invulnerable;
    shield = other.shield;
    for (size_t i = 0; i < kDamageKindCount; ++i)
        events[i] = other.events[i];
    return *this;
}

std::optional<int32_t> CHealth::SideOf(X::Space& space, X::Entity attacker)
{
    // An attacker that is no longer live has no side, so its hit is not taken for friendly fire.
    if (!space.IsValid(attacker))
        return std::nullopt;
    if (space.HasComponent<CShuriken>(attacker))
        return space.GetComponent<CShuriken>(attacker).throwerTeam;
    if (space.HasComponent<CSword>(attacker))
        return space.GetComponent<CSword>(attacker).throwerTeam;
    if (space.HasComponent<CPlayer>(attacker))
        return space.GetComponent<CPlayer>(attacker).team;
    return std::nullopt;
}

bool CHealth::IsOwnAttack(X::Space& space, X::Entity attacker, X::Entity victim)
{
    if (attacker == victim || !space.IsValid(victim) || !space.HasComponent<CPlayer>(victim))
        return false;
    const std::optional<int32_t> side = SideOf(space, attacker);
    return side && *side == space.GetComponent<CPlayer>(victim).team;
}

void CHealth::Hit(X::Space& space, X::Entity attacker, X::Entity victim, DamageKind kind)
{
    if (IsOwnAttack(space, attacker, victim))
        return;
    // The caller must pass a live victim that has a CHealth.
    CHealth& target = space.GetComponent<CHealth>(victim);
    const int32_t damage = (target.invulnerable || target.shield) ? 0 : kDamage[kind];
    // Health stops at zero: with 2 points left, a heavy hit gives max(0, 2 - 6) = 0, while the
    // event still carries 6.
    target.health = std::max(0, target.health - damage);
    target.events[kind].Invoke(DamageInfo{damage, X::EntityRef{&space, attacker}, X::EntityRef{&space, victim}});
}

void CHealth::Damage(X::Space& space, X::Entity attacker, X::Entity victim)
{
    Hit(space, attacker, victim, HeavyHit);
}

void CHealth::ApplyDamage(X::Space& space, X::Entity attacker, X::Entity victim)
{
    Hit(space, attacker, victim, MeleeHit);
}
