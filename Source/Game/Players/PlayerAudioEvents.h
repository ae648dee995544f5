#pragma once
// Turns the fighters' gameplay events into sound-kit events. Each listener
// posts one fixed id, on the player's own emitter so the sound follows the
// player, or globally for a kill (once per kill, whoever the killer was).

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/ECS/EntityRef.h"

#include <array>
#include <cstdint>

class PlayerAudioEvents
{
  public:
    // Subscribes the eleven listeners at priority 0, the kill first.
    PlayerAudioEvents();
    ~PlayerAudioEvents();
    PlayerAudioEvents(const PlayerAudioEvents&) = delete;
    PlayerAudioEvents& operator=(const PlayerAudioEvents&) = delete;

    // On the entity's AudioEmitter; nothing when the entity is gone or has none.
    static void PostOnPlayer(const X::EntityRef& player, uint32_t event);

  private:
    std::array<Delegate::EventHandle, 11> m_handles{};
};
