#pragma once
// Classic deathmatch: every elimination scores 1, a death of one's own doing
// feeds the round's pot for the last one standing, 5 points per opponent put
// a player on match point, and a player on match point who survives a round
// wins. The rules themselves are MatchRules'; this mode wires them to the
// kills and the scenes.

#include "Engine/Source/ECS/EntityRef.h"
#include "Game/Match/KorvaneGameMode.h"

class DeathmatchClassicGameMode : public KorvaneGameMode
{
  public:
    using KorvaneGameMode::KorvaneGameMode;

    void Start() override;
    void Stop() override;
    int GetModeIndex() const override { return 0; }

    // From PlayerKilledEvent, with the victim's entity still readable.
    void OnPlayerKilled(X::EntityRef killer, X::EntityRef victim, int32_t killerId);

    bool matchPointReached = false;
    int32_t pot = 0;
    // Set by the last kill that left at most one standing.
    bool roundOver = false;

  protected:
    void OnSceneEntered(IScene* scene);

  private:
    Delegate::EventHandle m_kills;
    Delegate::EventHandle m_scenePushed;
};

// Adds 1 to `count` for every player of the space who is not dead.
void CountLivingPlayers(X::Space& space, int& count);
