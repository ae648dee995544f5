/*
 * Shows a picture and a prompt and moves through three states: fading, ready and left. Update runs
 * the fade and sets m_ready when it ends; until then HandleInput ignores all input. The way out
 * goes through the skeleton's Leave, whose callback stops the menu music and fires onNext.
 */
#include "Game/Match/ControlsScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Match/MatchScreensContent.h"
#include "Game/Rendering/CUniformsForward.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UIPrompt.h"

ControlsScene::ControlsScene() : m_skeleton(this, world, "UIContext")
{
    X::Space& s = world;
    const std::weak_ptr<AssetRegistry::Package> package = UI::GetPackage(MatchScreensContent::kControlsPackage);
    const X::Entity background = s.CreateEntity();
    UI::CreateSprite(s, background, "Background", package, "Background", {1.0f, 1.0f}, {0.0f, 0.0f}, true);
    s.GetComponent<CTransform>(background).SetLayer(-0.1f);
    m_picture = s.CreateEntity();
    UI::CreateSprite(s, m_picture, "Controls", package, "Controls", {455.0f, 273.0f}, {320.0f, 180.0f}, false);
    s.GetComponent<CUniformsForward>(m_picture).colour.a = 0.0f;

    m_prompt = UIPrompt::Create(s, {1.0f, 1.0f}, {510.0f, 20.0f}, 0.0f);
    m_prompt->SetSelectText("CONTINUE");
    m_prompt->SetBackEnabled(false);
    m_prompt->SetVisible(false);
}

ControlsScene::~ControlsScene() = default;

// Two cubic halves that meet at 0.5: t = 0.25 gives 4 * 0.015625 = 0.0625, and t = 0.75 gives u =
// -0.5 and so 0.9375.
float ControlsScene::FadeAlpha(float t)
{
    if (t < 0.5f)
        return 4.0f * t * t * t;
    const float u = 2.0f * t - 2.0f;
    return u * u * u / 2.0f + 1.0f;
}

void ControlsScene::HandleInput(const Input::MappedInput& input)
{
    if (!m_ready)
        return;
    if (input.HasAction("ACTION_Accept") || input.HasAction("ACTION_Back") || input.HasAction("ACTION_Start"))
        m_skeleton.Leave(
            [this]
            {
                // onNext must fire only once, even if the callback should run again.
                if (m_left)
                    return;
                m_left = true;
                (void)Audio::ExecuteActionOnEvent(Audio::kMenuMusicEvent);
                Audio::startMenuMusicFlag = false;
                onNext.Invoke();
            });
}

void ControlsScene::Update(float dt)
{
    // While Step returns false the fade stands still and the prompt is not updated.
    if (!m_skeleton.Step(dt))
        return;
    if (m_fadeRemaining > 0.0f)
    {
        m_fadeRemaining -= dt;
        // With 0.25 s left of a 1 s fade, t is 0.75. The test keeps a zero length from dividing.
        const float t = m_fadeLength > 0.0f ? 1.0f - m_fadeRemaining / m_fadeLength : 0.0f;
        world.GetComponent<CUniformsForward>(m_picture).colour.a = FadeAlpha(t);
        if (m_fadeRemaining <= 0.0f)
        {
            m_ready = true;
            m_prompt->SetVisible(true);
        }
        return;
    }
    m_prompt->Update(dt);
}
