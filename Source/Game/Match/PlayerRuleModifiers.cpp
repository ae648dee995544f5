/*
 * Changes how fighters and their weapons behave, in three ways. Some modifiers write factors and
 * flags once in Apply; two listen to events from construction to destruction and act on the player
 * concerned; two count down a period in Update and then act on the players of the running arena.
 * The periodic ones share the helpers below: the countdown, and a reused list that holds the
 * players while they are changed.
 */
#include "Game/Match/PlayerRuleModifiers.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/TransformHandle.h"
#include "Engine/Source/Physics/CPhysics.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/Stats.h"
#include "Game/Players/CHealth.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/FlipPlayerGravity.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerHitHandlers.h"
#include "Game/Players/PlayerStateEvents.h"
#include "Game/Rendering/CUniformsForward.h"

#include <cstdlib>
#include <vector>

namespace
{
// Collected before any flip or move: both touch the players' components.
void CollectPlayers(X::Space& world, std::vector<X::Entity>& out)
{
    // The shared list still holds the players of the last call, which may be gone by now.
    out.clear();
    X::Internal::Query<CPlayer>::ForEach(world, [&out](X::Entity entity, CPlayer&) { out.push_back(entity); });
}

// Counts the period down; true once it has run out.
bool PeriodEnded(float& timer, float dt)
{
    // Doesn't restart the timer; the caller sets it back to its interval after acting. Overshoot
    // is dropped: 0.010 left and a step of 0.016 give -0.006, and the next period is again the
    // full interval.
    timer -= dt;
    return timer <= 0.0f;
}

std::vector<X::Entity>& Scratch()
{
    // Kept between calls for its capacity. There is just one list for all callers, so each must
    // finish with it before another collects.
    static std::vector<X::Entity> players;
    return players;
}
} // namespace

void SpeedUpModifier::Apply(ArenaScene* arena)
{
    PlayerManager& manager = arena->GetPlayerManager();
    manager.moveSpeedFactor = kSpeedFactor;
    X::Internal::Query<CPlayer>::ForEach(arena->world,
                                         [](X::Entity, CPlayer& player)
                                         {
                                             player.speedFactor = kSpeedFactor;
                                             player.afterimages = true;
                                         });
}

void BoomerangModifier::Apply(ArenaScene* arena)
{
    arena->GetPlayerManager().GetSwordManager().boomerang = true;
}

void MomentumModifier::Apply(ArenaScene* arena)
{
    arena->GetPlayerManager().momentumEnabled = true;
    X::Internal::Query<CPlayer>::ForEach(arena->world, [](X::Entity, CPlayer& player) { player.momentum = true; });
}

void MomentumModifier::Update(float)
{
    ArenaScene* arena = GetArenaScene();
    if (arena == nullptr || gameMode->IsModifierApplied(NeoRules::kOverclock))
        return;
    // Writes both true and false, so the afterimages go out again in the update that finds a
    // player no longer a missile.
    X::Internal::Query<CPlayer, CPhysics>::ForEach(arena->world,
                                                   [](X::Entity, CPlayer& player, CPhysics& body)
                                                   { player.afterimages = IsMomentumMissile(player, body); });
}

CannibalizeModifier::CannibalizeModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kCannibalize, mode)
{
    // The handle is kept because the destructor must unsubscribe: the event holds this pointer and
    // would otherwise call into a destroyed modifier.
    m_kills = PlayerKilledEvent.Subscribe(
        this,
        +[](CannibalizeModifier* self, X::EntityRef killer, X::EntityRef victim, int32_t id)
        { self->OnPlayerKilled(killer, victim, id); },
        1);
}

CannibalizeModifier::~CannibalizeModifier()
{
    PlayerKilledEvent.Unsubscribe(m_kills);
}

void CannibalizeModifier::OnPlayerKilled(X::EntityRef killer, X::EntityRef, int32_t)
{
    // The space pointer is tested first, as the other checks go through it. A killer that is gone,
    // or isn't a player with health, gets no shield.
    if (killer.space == nullptr || !killer.space->IsValid(killer.entity) ||
        !killer.space->HasComponent<CPlayer>(killer.entity) || !killer.space->HasComponent<CHealth>(killer.entity))
        return;
    killer.GetComponent<CHealth>().shield = true;
    ArenaScene* arena = GetArenaScene();
    if (arena == nullptr || !arena->world.HasComponent<CHierarchy>(killer.entity))
        return;
    // The shield already counts at this point; the rest only makes child 1 of the killer opaque to
    // show it. If that child or its uniforms are missing, the shield works unseen.
    const X::Entity overlay = arena->world.GetComponent<CHierarchy>(killer.entity).GetChild(1);
    if (!overlay.IsNull() && arena->world.HasComponent<CUniformsForward>(overlay))
        arena->world.GetComponent<CUniformsForward>(overlay).colour.a = 1.0f;
}

void GravityShiftModifier::Update(float dt)
{
    ArenaScene* arena = GetRunningArena();
    // The arena is tested first, so without a running one the timer isn't touched and the period
    // waits.
    if (arena == nullptr || !PeriodEnded(timer, dt))
        return;
    std::vector<X::Entity>& players = Scratch();
    CollectPlayers(arena->world, players);
    for (const X::Entity player : players)
        FlipPlayerGravity(arena->world, player);
    timer = interval;
}

GravityJumpModifier::GravityJumpModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kGravityJump, mode)
{
    m_jumped = JumpedEvent.Subscribe(
        this, +[](GravityJumpModifier* self, X::EntityRef player) { self->OnJumped(player); }, 0);
}

GravityJumpModifier::~GravityJumpModifier()
{
    JumpedEvent.Unsubscribe(m_jumped);
}

void GravityJumpModifier::OnJumped(X::EntityRef player)
{
    ArenaScene* arena = GetArenaScene();
    // The event carries jumps from any space, and an entity means something only in its own; jumps
    // outside this arena are ignored.
    if (arena != nullptr && player.space == &arena->world)
        FlipPlayerGravity(arena->world, player.entity);
}

std::pair<size_t, size_t> SwapModifier::PickPair(size_t n, int r1, int r2)
{
    // The first place is at most n - 2, which leaves at least one above it for the second. With n
    // = 4, r1 = 3 and r2 = 7: i = 3 % 3 = 0 and j = 1 + 7 % 3 = 2. A single player would mean a
    // division by zero, so the caller checks for two. Pairs aren't equally likely: of three
    // players, (1, 2) comes up about half the time.
    const size_t i = static_cast<size_t>(r1) % (n - 1);
    const size_t j = i + 1 + static_cast<size_t>(r2) % (n - i - 1);
    return {i, j};
}

void SwapModifier::Update(float dt)
{
    ArenaScene* arena = GetRunningArena();
    if (arena == nullptr || !PeriodEnded(timer, dt))
        return;
    std::vector<X::Entity>& players = Scratch();
    CollectPlayers(arena->world, players);
    if (players.size() >= 2)
    {
        // Two statements, because the order in which call arguments are evaluated isn't fixed and
        // the draws could change places.
        const int r1 = std::rand();
        const int r2 = std::rand();
        const auto [i, j] = PickPair(players.size(), r1, r2);
        TransformHandle a = TransformHandle::Make(arena->world, players[i]);
        TransformHandle b = TransformHandle::Make(arena->world, players[j]);
        // Saved before the first move overwrites it; otherwise both players would end up at the
        // same spot.
        const glm::vec2 first = a.GetWorldPosition();
        a.SetWorldPosition(b.GetWorldPosition());
        b.SetWorldPosition(first);
    }
    Stats::MarkSwap();
    // Restarted even when there were too few players to swap, so the next try comes a full
    // interval later.
    timer = interval;
}
