#include "Game/Players/PlayerAudioEvents.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/AudioEmitter.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerEvents.h"

PlayerAudioEvents::PlayerAudioEvents()
    : m_killed(PlayerKilledEvent.Subscribe(this, &PlayerAudioEvents::OnPlayerKilled, 0)),
      m_swordThrown(SwordThrownEvent.Subscribe(this, &PlayerAudioEvents::OnSwordThrown, 0))
{
}

PlayerAudioEvents::~PlayerAudioEvents()
{
    PlayerKilledEvent.Unsubscribe(m_killed);
    SwordThrownEvent.Unsubscribe(m_swordThrown);
}

void PlayerAudioEvents::PostOnPlayer(const X::EntityRef& player, uint32_t event)
{
    if (player.space == nullptr || !player.space->IsValid(player.entity) ||
        !player.space->HasComponent<AudioEmitter>(player.entity))
        return;
    player.GetComponent<AudioEmitter>().PostEvent(event);
}

void PlayerAudioEvents::OnPlayerKilled(PlayerAudioEvents*, X::EntityRef, X::EntityRef, int32_t)
{
    Audio::PostEvent(PlayerContent::kKillSound);
}

void PlayerAudioEvents::OnSwordThrown(PlayerAudioEvents*, X::EntityRef thrower)
{
    PostOnPlayer(thrower, PlayerContent::kSwordThrownSound);
}
