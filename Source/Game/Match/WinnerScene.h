#pragma once
// The last step of a match: the winner large with "1ST", the others in a row
// with their places, and after a short delay any player continues into a new
// match of the same mode with the same players. The mode fills the rows while
// the scene is pushed and is the one continued from.
//
// Leaving the scene ends the match music, whichever way it is left.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/Match/MatchRules.h"
#include "Game/UI/MenuSkeleton.h"

#include <array>
#include <memory>
#include <vector>

class KorvaneGameMode;
class UIPlayerPortrait;
class UIPrompt;

// The program-wide flag the first arena of a match sets and the winner clears.
inline constexpr const char* kMatchMusicPlaying = "MatchMusicPlaying";

inline constexpr std::array<const char*, 4> kPlaceLabels = {"1ST", "2ND", "3RD", "4TH"};

class WinnerScene : public Scene<WinnerScene>
{
  public:
    static constexpr const char* kTextures = "UI:Textures:WinnerScreen";
    static constexpr float kPromptDelay = 3.0f;

    WinnerScene();
    ~WinnerScene() override;

    // The mode's results, best first, and the mode they come from; then the
    // screen is built from them.
    void SetResults(std::vector<MatchRules::WinnerRow> results, KorvaneGameMode& from);
    void BuildUI();

    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;
    bool IsInputEnabled() const { return m_inputEnabled; }
    // A new match of the same mode with the same players; once per scene, so
    // a second press in the same frame asks for nothing more.
    void Continue();

    const std::vector<std::shared_ptr<UIPlayerPortrait>>& GetPortraits() const { return m_portraits; }
    const std::shared_ptr<UIPrompt>& GetPrompt() const { return m_prompt; }

    std::vector<MatchRules::WinnerRow> rows;

  private:
    MenuSkeleton<WinnerScene> m_skeleton;
    std::vector<std::shared_ptr<UIPlayerPortrait>> m_portraits;
    float m_promptDelay = kPromptDelay;
    bool m_inputEnabled = false;
    std::shared_ptr<UIPrompt> m_prompt;
    KorvaneGameMode* m_mode = nullptr;
    bool m_continued = false;
};
