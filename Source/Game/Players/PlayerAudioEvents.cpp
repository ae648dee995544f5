/*
 * Connects player events to sound ids for as long as the object lives. The kill sound is posted
 * globally; the down attack's impact picks one of two ids, and the remaining events are paired
 * with their ids in a table. These all go through PostOnPlayer, so a loop and its stop event reach
 * the same emitter.
 */
#include "Game/Players/PlayerAudioEvents.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/AudioEmitter.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerContent.h"
#include "Game/Players/PlayerEvents.h"
#include "Game/Players/PlayerStateEvents.h"

namespace
{
// One player event and the sound it posts on the player's emitter.
struct EmitterSound
{
    // Points at the global event itself, so the destructor can unsubscribe through the same row
    // that was used to subscribe.
    Delegate::Event<X::EntityRef>* event;
    uint32_t sound;
};

// In subscription order, after the kill and the down attack's impact.
const std::array<EmitterSound, 9> kEmitterSounds = {{
    {&AttackShurikenEnteredEvent, PlayerContent::kShurikenThrownEvent},
    {&SlashStartedEvent, PlayerContent::kSlashEvent},
    {&SwordThrownEvent, PlayerContent::kSwordThrownEvent},
    {&DiveStartedEvent, PlayerContent::kDiveEvent},
    {&JetpackStartedEvent, PlayerContent::kJetpackLoopEvent},
    {&JetpackStoppedEvent, PlayerContent::kJetpackStopEvent},
    {&JumpedEvent, PlayerContent::kJumpEvent},
    {&RunStartedEvent, PlayerContent::kRunLoopEvent},
    {&RunStoppedEvent, PlayerContent::kRunStopEvent},
}};
} // namespace

// Handle 0 is the kill, 1 the impact, and table row i uses handle i + 2, so nine rows fill the
// eleven handles exactly. A new row needs a larger `m_handles`.
PlayerAudioEvents::PlayerAudioEvents()
{
    m_handles[0] = PlayerKilledEvent.Subscribe(
        [](void*, X::EntityRef, X::EntityRef, int32_t) { Audio::PostEvent(PlayerContent::kKilledEvent); }, 0);
    m_handles[1] = DownAttackImpactEvent.Subscribe(
        [](void*, X::EntityRef player)
        {
            // PostOnPlayer checks only for an emitter, so the CPlayer read below needs its own
            // test.
            if (player.space == nullptr || !player.space->IsValid(player.entity) ||
                !player.space->HasComponent<CPlayer>(player.entity))
                return;
            // `diveKilled` is read while the event is being raised, so it has to be set before the
            // impact is announced.
            PostOnPlayer(player, player.GetComponent<CPlayer>().diveKilled ? PlayerContent::kDiveKillImpactEvent
                                                                           : PlayerContent::kDownAttackImpactEvent);
        },
        0);
    for (size_t i = 0; i < kEmitterSounds.size(); ++i)
    {
        // Copied to a local so that the listener captures the id by value and does not depend on
        // the loop index.
        const uint32_t sound = kEmitterSounds[i].sound;
        m_handles[i + 2] =
            kEmitterSounds[i].event->Subscribe([sound](void*, X::EntityRef player) { PostOnPlayer(player, sound); }, 0);
    }
}

PlayerAudioEvents::~PlayerAudioEvents()
{
    PlayerKilledEvent.Unsubscribe(m_handles[0]);
    DownAttackImpactEvent.Unsubscribe(m_handles[1]);
    for (size_t i = 0; i < kEmitterSounds.size(); ++i)
        kEmitterSounds[i].event->Unsubscribe(m_handles[i + 2]);
}

void PlayerAudioEvents::PostOnPlayer(const X::EntityRef& player, uint32_t event)
{
    if (player.space == nullptr || !player.space->IsValid(player.entity) ||
        !player.space->HasComponent<AudioEmitter>(player.entity))
        return;
    player.GetComponent<AudioEmitter>().PostEvent(event);
}
