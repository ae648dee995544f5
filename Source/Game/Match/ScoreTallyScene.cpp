/*
 * Plays the tally as a run of stages: start delay, counting, lifting the leaders, streak labels,
 * closing delay, and then the exit or the prompt. BuildUI needs the records, target and winner
 * beforehand, because it makes the plan and the portraits that Update looks up by record index.
 * Update works on one stage per frame and returns while it is unfinished, so the timers and
 * m_countIndex alone tell how far the run is. A won match leaves by itself through onNext;
 * otherwise a press leaves through onBack.
 */
#include "Game/Match/ScoreTallyScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Match/MatchScreensContent.h"
#include "Game/Match/Stats.h"
#include "Game/Rendering/CCamera.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPlayerPortrait.h"
#include "Game/UI/UIPrompt.h"

#include <cmath>

ScoreTallyScene::ScoreTallyScene() : m_skeleton(this, world, "UIContext") {}

ScoreTallyScene::~ScoreTallyScene() = default;

void ScoreTallyScene::BuildUI()
{
    X::Space& s = world;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(MatchScreensContent::kScoreTallyPackage);

    const X::Entity background = s.CreateEntity();
    UI::CreateSprite(s, background, "Background", package, "Background", {1.0f, 1.0f}, {0.0f, 0.0f}, true);
    s.GetComponent<CTransform>(background).SetLayer(-0.1f);
    s.GetComponent<CUniformsForward>(background).colour = {0.6f, 0.6f, 0.6f, 1.0f};
    // Text boxes scale their glyphs by the transform: the heading keeps a
    // unit scale and takes its size from the font size.
    UI::CreateText(s, s.CreateEntity(), "SCORES", "Scores", {1.0f, 1.0f}, {320.0f, 320.0f}, {40.0f, 40.0f}, false);
    UI::CreateSprite(s, s.CreateEntity(), "FlairLeft", package, "FlairLeft", {200.0f, 30.0f}, {120.0f, 320.0f},
                     false);
    UI::CreateSprite(s, s.CreateEntity(), "FlairRight", package, "FlairRight", {200.0f, 30.0f}, {520.0f, 320.0f},
                     false);
    const X::Entity portraitsRoot = UI::CreateGroup(s, X::NullEntity, "PortraitsRoot", {320.0f, 130.0f});
    const X::Entity context = s.CreateEntity();
    UI::AddNode(s, context, X::NullEntity);
    s.AddComponent<CUIContext>(context, s, context);

    m_prompt = UIPrompt::Create(s, {1.0f, 1.0f}, {535.0f, 12.0f}, 0.0f);
    m_prompt->SetSelectText("CONTINUE");
    m_prompt->SetBackText("CONTINUE");
    // Hidden until the closing delay in Update has run out.
    m_prompt->SetVisible(false);

    // The plan refers to players by their index in records, so the records must not be reordered
    // or resized afterwards.
    m_plan = TallyPlan::Make(records, target, winnerId);
    // MarkFirstPlayer keeps the first id it is given and ignores the rest, so the order of this
    // list matters.
    for (int32_t id : m_plan.matchPointIds)
        Stats::MarkFirstPlayer(id);
    for (size_t k = 0; k < records.size(); ++k)
    {
        const PlayerScore& record = records[k];
        const glm::vec4 colour{record.colour[0] / 255.0f, record.colour[1] / 255.0f, record.colour[2] / 255.0f,
                               1.0f};
        // Portrait k belongs to record k; Update uses one index for both.
        m_portraits.push_back(UIPlayerPortrait::Create(
            s, portraitsRoot, {1.0f, 1.0f}, {TallyPlan::XOffset(k, records.size()), 0.0f},
            "PlayerPortrait" + std::to_string(k) + "_", m_plan.topTexts[k], "P" + std::to_string(k + 1), colour,
            record.portraitTexture));
    }
    if (m_plan.leaderParameter)
        (void)Audio::SetRTPC(TallyPlan::kLeaderParameter, *m_plan.leaderParameter);

    // Grow, count and shrink: one second for each changed score before pacing. Update does nothing
    // until this timeline exists.
    m_countTimeline = std::make_shared<SimpleTimeline>(std::vector<float>{0.25f, 0.5f, 0.25f}, nullptr);
    // A pacing of 0.5 counts a score in 0.5 s and cuts the start, lift and continue times to 0.125
    // s each. The streak time is not scaled.
    const float f = m_plan.pacing;
    m_startDelay = m_startDelayLength = kStartDelay * f;
    m_continueDelay = m_continueDelayLength = kContinueDelay * f;
    m_liftTime = m_liftLength = kLiftLength * f;
    m_countTimeline->ScaleDurations(f);
}

void ScoreTallyScene::ShakeAllCameras(X::Space& space)
{
    X::Internal::Query<CCamera>::ForEach(space, [](X::Entity, CCamera& camera) { camera.StartShake(5.0f, 0.5f); });
}

void ScoreTallyScene::StartExit()
{
    m_skeleton.Leave(
        [this]
        {
            // Keeps the scene from invoking its exit event twice.
            if (m_left)
                return;
            m_left = true;
            if (m_plan.matchWon)
                onNext.Invoke();
            else
                onBack.Invoke();
        });
}

void ScoreTallyScene::HandleInput(const Input::MappedInput& input)
{
    // Input opens at the very end of Update, past the return of a won match, so no press can cut
    // the tally short or hurry on to the winner.
    if (!m_inputEnabled || m_skeleton.IsLeaving())
        return;
    if (input.HasAction("ACTION_Accept") || input.HasAction("ACTION_Back") || input.HasAction("ACTION_Start"))
        StartExit();
}

void ScoreTallyScene::Update(float dt)
{
    if (!m_skeleton.Step(dt) || !m_countTimeline)
        return;
    if (m_startDelay > 0.0f)
    {
        m_startDelay -= dt;
        return;
    }

    // One changed score at a time: m_countIndex moves on when the timeline has run through its
    // three segments.
    if (m_countIndex < m_plan.changed.size())
    {
        const size_t r = static_cast<size_t>(m_plan.changed[m_countIndex]);
        const PlayerScore& record = records[r];
        UIPlayerPortrait& portrait = *m_portraits[r];
        // -1 means that this record has not begun. Starting from the previous score keeps the
        // first frame from ticking before the number has changed.
        if (m_lastShown < 0)
            m_lastShown = record.previousScore;
        const int segment = m_countTimeline->Update(dt);
        const float h = m_countTimeline->GetProgress();
        constexpr float kGrow = 0.29999995f;
        if (segment == 0)
        {
            portrait.SetScale(glm::vec2(1.0f + kGrow * TallyPlan::Ease(h)));
        }
        else if (segment == 1)
        {
            const float from = static_cast<float>(record.previousScore);
            const float to = static_cast<float>(record.score);
            // From 3 to 5 at an eased value of 0.5 this shows 4. The value stays signed so that
            // the clamp below can catch a negative one before the cast to unsigned would wrap it.
            const auto shown = static_cast<int64_t>(std::lround(from + (to - from) * TallyPlan::Ease(h)));
            portrait.SetTopText(TallyPlan::ScoreText(static_cast<uint32_t>(std::max<int64_t>(shown, 0)), target));
            // Compares whole numbers, so frames without a visible change are silent and a frame
            // that skips several points ticks once.
            if (shown != m_lastShown)
                (void)Audio::PostEvent(kTickEvent);
            m_lastShown = shown;
        }
        else if (segment == 2)
        {
            // The growing curve run backwards, by easing 1 - h.
            portrait.SetScale(glm::vec2(1.0f + kGrow * TallyPlan::Ease(1.0f - h)));
        }
        else
        {
            if (record.score >= target)
                portrait.SetTopText("MATCH POINT");
            ++m_countIndex;
            // Back to "not begun", or the next record would compare its first number with this
            // player's last one.
            m_lastShown = -1;
            m_countTimeline->Reset(0);
        }
        return;
    }

    // Without leaders the stage is skipped and costs no time.
    if (m_liftTime > 0.0f && !m_plan.leaders.empty())
    {
        const float u = m_liftLength > 0.0f ? 1.0f - m_liftTime / m_liftLength : 1.0f;
        for (int leader : m_plan.leaders)
        {
            UIPlayerPortrait& portrait = *m_portraits[static_cast<size_t>(leader)];
            // Only the height moves; x keeps the place in the row that BuildUI gave.
            portrait.SetPosition({portrait.GetPosition().x, TallyPlan::Ease(u) * kLiftHeight});
        }
        m_liftTime -= dt;
        return;
    }

    if (m_streakTime > 0.0f && !m_plan.streakers.empty())
    {
        // g runs from 0 towards 1 while the label shrinks and fades in: size 20 and alpha 0 at the
        // start, 17.5 and 0.25 at g = 0.5.
        const float g = 1.0f - m_streakTime / m_streakLength;
        for (int streaker : m_plan.streakers)
        {
            const PlayerScore& record = records[static_cast<size_t>(streaker)];
            UIPlayerPortrait& portrait = *m_portraits[static_cast<size_t>(streaker)];
            // The text resets the colour, so size and colour follow it.
            portrait.SetStreakText(record.streak > 0 ? "STREAK " + std::to_string(record.streak) : "STREAK BROKEN");
            portrait.SetStreakTextSize(glm::vec2((2.0f - g * g) * 10.0f));
            portrait.SetStreakTextColour({1.0f, 1.0f, 1.0f, g * g});
        }
        m_streakTime -= dt;
        // Reached in the one frame where the time runs out, since the stage is not entered again;
        // sound and shake therefore come once.
        if (m_streakTime <= 0.0f)
        {
            (void)Audio::PostEvent(kStreakEvent);
            ShakeAllCameras(world);
        }
        return;
    }

    if (m_continueDelay > 0.0f)
    {
        m_continueDelay -= dt;
        // A won match goes on by itself, so it gets no prompt.
        if (m_continueDelay <= 0.0f && !m_plan.matchWon)
            m_prompt->SetVisible(true);
        return;
    }

    if (m_plan.matchWon)
    {
        StartExit();
        return;
    }
    m_inputEnabled = true;
    m_prompt->Update(dt);
}
