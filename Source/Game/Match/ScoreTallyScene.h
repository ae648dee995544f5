#pragma once
// The screen after every round: one portrait per player with "score /
// target", the changed scores counted up one player after another with a
// tick per point, the leaders lifted, Neo streak labels, then either on to
// the winner by itself (a winner was found) or "CONTINUE" for the next round.
// The whole run takes max(1, d + 0.5) seconds for d counted scores.
//
// The mode fills the scene while it is pushed: target and winner first, then
// the records and BuildUI from the tally set-up, which runs last.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/Match/PlayerScore.h"
#include "Game/Match/TallyPlan.h"
#include "Game/UI/MenuSkeleton.h"
#include "Game/UI/SimpleTimeline.h"

#include <memory>
#include <vector>

class UIPlayerPortrait;
class UIPrompt;

class ScoreTallyScene : public Scene<ScoreTallyScene>
{
  public:
    static constexpr float kStartDelay = 0.25f;
    static constexpr float kContinueDelay = 0.25f;
    static constexpr float kLiftLength = 0.25f;
    static constexpr float kStreakLength = 0.15f;
    static constexpr float kLiftHeight = 40.0f;
    static constexpr uint32_t kTickEvent = 0x7DA8504Du;
    static constexpr uint32_t kStreakEvent = 0x87415551u;

    ScoreTallyScene();
    ~ScoreTallyScene() override;

    void BuildUI();
    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;
    // Shakes every camera of the space (strength 5, half a second).
    static void ShakeAllCameras(X::Space& space);

    std::vector<PlayerScore> records;
    uint32_t target = 0;
    int32_t winnerId = -1;

    const TallyPlan::Plan& GetPlan() const { return m_plan; }
    const std::vector<std::shared_ptr<UIPlayerPortrait>>& GetPortraits() const { return m_portraits; }
    const std::shared_ptr<UIPrompt>& GetPrompt() const { return m_prompt; }
    bool IsInputEnabled() const { return m_inputEnabled; }
    bool IsLeaving() const { return m_skeleton.IsLeaving(); }
    size_t GetCountIndex() const { return m_countIndex; }

  private:
    void StartExit();

    MenuSkeleton<ScoreTallyScene> m_skeleton;
    float m_startDelay = kStartDelay;
    float m_startDelayLength = kStartDelay;
    float m_continueDelay = kContinueDelay;
    float m_continueDelayLength = kContinueDelay;
    float m_liftTime = kLiftLength;
    float m_liftLength = kLiftLength;
    float m_streakTime = kStreakLength;
    float m_streakLength = kStreakLength;
    std::shared_ptr<SimpleTimeline> m_countTimeline;
    size_t m_countIndex = 0;
    int64_t m_lastShown = -1;
    bool m_inputEnabled = false;
    bool m_left = false;
    TallyPlan::Plan m_plan;
    std::vector<std::shared_ptr<UIPlayerPortrait>> m_portraits;
    std::shared_ptr<UIPrompt> m_prompt;
};
