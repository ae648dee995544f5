/*
 * Connects the classic scoring rules to two events, a player's death and a scene being pushed.
 * Start subscribes and Stop unsubscribes. A death goes through MatchRules, which updates scores
 * and pot and tells whether the round is over; a pushed arena clears that flag, and a pushed tally
 * is judged for match point and winner. matchPointReached carries the verdict of one tally into
 * the following rounds.
 */
#include "Game/Match/DeathmatchClassicGameMode.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/Query.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/Stats.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/PlayerEvents.h"

// Adds to the count without clearing it first, so the caller must start it at 0.
void CountLivingPlayers(X::Space& space, int& count)
{
    X::Internal::Query<CPlayer>::ForEach(space,
                                         [&count](X::Entity, CPlayer& player)
                                         {
                                             if (!player.isDead)
                                                 ++count;
                                         });
}

void DeathmatchClassicGameMode::Start()
{
    KorvaneGameMode::Start();
    // The plus turns the captureless lambda into a plain function pointer; the mode reaches it as
    // the first argument.
    m_kills = PlayerKilledEvent.Subscribe(
        this,
        +[](DeathmatchClassicGameMode* mode, X::EntityRef killer, X::EntityRef victim, int32_t killerId)
        { mode->OnPlayerKilled(killer, victim, killerId); },
        1);
    m_scenePushed = GetSceneManager()->onScenePushed.Subscribe(
        this, +[](DeathmatchClassicGameMode* mode, IScene* scene) { mode->OnSceneEntered(scene); }, 1);
}

void DeathmatchClassicGameMode::Stop()
{
    // The subscriptions carry a raw pointer to this mode, so they are dropped before the base
    // stops.
    PlayerKilledEvent.Unsubscribe(m_kills);
    GetSceneManager()->onScenePushed.Unsubscribe(m_scenePushed);
    m_kills = m_scenePushed = {};
    KorvaneGameMode::Stop();
}

void DeathmatchClassicGameMode::OnPlayerKilled(X::EntityRef /*killer*/, X::EntityRef victim, int32_t killerId)
{
    const int32_t victimId = victim.GetComponent<CPlayer>().playerId;
    Stats::OnPlayerDied(victimId);
    int living = 0;
    CountLivingPlayers(*victim.space, living);
    // Scores and pot are changed by this call itself; only the round's end is left to handle here.
    if (MatchRules::ScoreClassicKill(scores, pot, killerId, victimId, living).roundOver)
    {
        roundOver = true;
        if (ArenaScene* arena = GetArenaScene())
            arena->SetTimeLimit(-1.0f);
    }
}

void DeathmatchClassicGameMode::OnSceneEntered(IScene* scene)
{
    // The base handler of the same push ran first and set the arena's state.
    if (scene->GetSceneId() == SceneId::Of<ArenaScene>())
    {
        roundOver = false;
        if (matchPointReached)
            Audio::SetState(MatchRules::kMatchStateGroup, MatchRules::ArenaAudioState(true));
    }
    else if (scene->GetSceneId() == SceneId::Of<ScoreTallyScene>())
    {
        // Before the tally set-up clamps the records: a winner is a survivor
        // who already stood on match point during the round.
        auto* tally = static_cast<ScoreTallyScene*>(scene);
        const MatchRules::TallyVerdict verdict = MatchRules::JudgeClassicTally(scores, tally->target);
        // Once reached, match point stays set, even if a later tally does not report it.
        matchPointReached = matchPointReached || verdict.matchPoint;
        // With -1, for no winner, the tally keeps the winnerId it already has.
        if (verdict.winnerId != -1)
            tally->winnerId = verdict.winnerId;
    }
}
