#pragma once
// The last step of a match: the results, best first, and after a short delay
// any player continues into a new match of the same mode with the same
// players. The mode that fills the scene is the one continued from.
//
// Leaving the scene ends the match music, whichever way it is left.

#include "Engine/Source/Core/Scene.h"
#include "Game/Match/MatchRules.h"

#include <vector>

class KorvaneGameMode;

// The program-wide flag the first arena of a match sets and the winner clears.
inline constexpr const char* kMatchMusicPlaying = "MatchMusicPlaying";

class WinnerScene : public Scene<WinnerScene>
{
  public:
    static constexpr float kPromptDelay = 3.0f;

    WinnerScene();
    ~WinnerScene() override;

    // The mode's results, best first, and the mode they come from.
    void SetResults(std::vector<MatchRules::WinnerRow> results, KorvaneGameMode& from);

    void Update(float dt) override;
    bool IsInputEnabled() const { return m_inputEnabled; }
    // A new match of the same mode with the same players; once per scene, so
    // a second press in the same frame asks for nothing more.
    void Continue();

    std::vector<MatchRules::WinnerRow> rows;

  private:
    KorvaneGameMode* m_mode = nullptr;
    float m_promptDelay = kPromptDelay;
    bool m_inputEnabled = false;
    bool m_continued = false;
};
