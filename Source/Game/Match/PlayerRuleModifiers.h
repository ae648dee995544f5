#pragma once
// The seven modifiers that change the rules of the fighters and their
// weapons rather than put hazards into the arena. Apply's set-ups write the
// arena's player manager (players created later in the round take them from
// there) and every player already standing.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/EntityRef.h"
#include "Game/Match/IModifier.h"
#include "Game/Match/NeoRules.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class SpeedUpModifier final : public IModifier
{
  public:
    static constexpr float kSpeedFactor = 1.5f;
    explicit SpeedUpModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kOverclock, mode) {}
    void Apply(ArenaScene* arena) override;
};

class BoomerangModifier final : public IModifier
{
  public:
    explicit BoomerangModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kBoomerang, mode) {}
    void Apply(ArenaScene* arena) override;
};

// Afterimages show who is a missile, unless Overclock already shows them on
// everyone. It runs whatever the round or the pause: it only reads speeds.
class MomentumModifier final : public IModifier
{
  public:
    explicit MomentumModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kMomentum, mode) {}
    void Apply(ArenaScene* arena) override;
    void Update(float dt) override;
};

// A killer - also one who killed itself - is shielded against its next hit.
class CannibalizeModifier final : public IModifier
{
  public:
    explicit CannibalizeModifier(DeathmatchNeoGameMode* mode);
    ~CannibalizeModifier() override;
    void OnPlayerKilled(X::EntityRef killer, X::EntityRef victim, int32_t killerId);

  private:
    Delegate::EventHandle m_kills;
};

// Counts running, unpaused round time across rounds; a new round does not
// restart the timer.
class GravityShiftModifier final : public IModifier
{
  public:
    explicit GravityShiftModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kGravityShift, mode) {}
    void Update(float dt) override;

    float timer = 5.0f;
    float interval = 5.0f;
};

class GravityJumpModifier final : public IModifier
{
  public:
    explicit GravityJumpModifier(DeathmatchNeoGameMode* mode);
    ~GravityJumpModifier() override;
    void OnJumped(X::EntityRef player);

  private:
    Delegate::EventHandle m_jumped;
};

class SwapModifier final : public IModifier
{
  public:
    explicit SwapModifier(DeathmatchNeoGameMode* mode) : IModifier(NeoRules::kSwap, mode) {}
    void Update(float dt) override;

    // The two distinct places (i < j) of n >= 2 players that two successive
    // values of the C generator pick.
    static std::pair<size_t, size_t> PickPair(size_t n, int r1, int r2);

    float timer = 5.0f;
    float interval = 5.0f;
};
