#pragma once
// Keeps a fighter's timed attack work from outliving a hit or its death: the
// pending shuriken releases, the slash hurt-box timer, the attack cool-down
// and the protection countdown are entries of named queues whose ids sit in
// the CPlayer, and a hit or a kill cancels them by id (an id that has run or
// was cancelled is simply not found).

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/EntityRef.h"

#include <cstdint>
#include <string_view>

struct CPlayer;

class PlayerLifecycleSystem
{
  public:
    PlayerLifecycleSystem();
    ~PlayerLifecycleSystem();
    PlayerLifecycleSystem(const PlayerLifecycleSystem&) = delete;
    PlayerLifecycleSystem& operator=(const PlayerLifecycleSystem&) = delete;

    // Removes the entry without running it; an id of 0 or one no entry has
    // changes nothing. The id is cleared.
    static void CancelCountdown(std::string_view queue, uint64_t& id);
    // Every countdown the player owns, as at a kill or at teardown.
    static void CancelAll(CPlayer& player);

  private:
    static void OnPlayerDamaged(PlayerLifecycleSystem* self, X::EntityRef attacker, X::EntityRef victim);
    static void OnPlayerKilled(PlayerLifecycleSystem* self, X::EntityRef killer, X::EntityRef victim, int32_t number);
    static void DropAttack(CPlayer& player);

    Delegate::EventHandle m_damaged;
    Delegate::EventHandle m_killed;
};
