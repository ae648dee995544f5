#pragma once
// The common base of the playable modes: the match's scene sequence (player
// select, controls, arena, score tally, winner), the joined players, one score
// record per player, the target score and the arena backdrops. It hears the
// scene stack at priority 0 and a derived mode adds its own rules at priority
// 1, so a mode's handler sees the records the base has just prepared.
//
// The records outlive the rounds: every arena is a new scene, while players,
// scores and target live here. A new match is a new mode that copies the
// players (CopyPlayers) and starts with empty scores.

#include "Engine/Source/Core/Event.h"
#include "Game/Match/GameMode.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/PlayerScore.h"
#include "Game/Players/PlayerInfo.h"
#include "Game/Rendering/ArenaBackdrop.h"

#include <cstdint>
#include <string_view>
#include <vector>

class ArenaScene;

class KorvaneGameMode : public GameMode
{
  public:
    explicit KorvaneGameMode(SceneManager* sceneManager);

    void Start() override;
    void Stop() override;
    // Moves the arena's particle bodies while an arena lies at the bottom of
    // the stack (so not while the pause is on top: the bodies are frozen).
    void Update(float dt) override;
    // The catalogue index of the mode: Classic 0, Neo 1, Oddball 2.
    virtual int GetModeIndex() const = 0;
    virtual void BuildSceneSequence();

    // A self-copy does nothing.
    void CopyPlayers(const KorvaneGameMode& other);
    // Device ids of no player are ignored.
    void OnPlayerJoined(int32_t deviceId);
    void OnPlayerLeft(int32_t deviceId);

    // Makes the first backdrop of that name current and announces it; an
    // unknown name changes nothing.
    void SelectBackdrop(std::string_view name);
    const ArenaBackdrop& GetCurrentBackdrop() const { return backdrops[currentBackdrop]; }

    // The bottom scene when it is an arena, so it is found under a pause too.
    ArenaScene* GetArenaScene() const;
    // The window lost the focus: the arena pauses for no one in particular.
    void OnPauseRequested();

    std::vector<PlayerInfo> players;
    ScoreMap scores{8};
    std::vector<ArenaBackdrop> backdrops;
    size_t currentBackdrop = 0;
    int roundsPlayed = 0;
    uint32_t targetScore = 0;

  protected:
    void OnSceneEntered(IScene* scene);
    // The player select hands over its players; a tally its winner.
    void OnSceneLeft(IScene* scene);
    // Runs after every mode's own handlers of the same push: the tally gets
    // its records, clamped to its target, and builds its screen.
    void SetUpTally(IScene* scene);

  private:
    Delegate::EventHandle m_scenePopped;
    Delegate::EventHandle m_scenePushed;
    Delegate::EventHandle m_tallySetUp;
    Delegate::EventHandle m_deviceConnected;
    Delegate::EventHandle m_deviceDisconnected;
    Delegate::EventHandle m_focusLost;
};
