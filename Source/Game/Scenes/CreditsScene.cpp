/*
 * Shows a background with a credits picture scrolling over it and goes back to the main menu. The
 * player's input and the end of the scroll lead to the same exit, run by the menu skeleton, which
 * is given the function that replaces the scenes.
 */
#include "Game/Scenes/CreditsScene.h"

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Space.h"
#include "Game/Match/MatchContent.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Game/Scenes/MenuParts.h"
#include "Game/Scenes/ScenesContent.h"
#include "Game/UI/UICredits.h"
#include "Game/UI/UIHelpers.h"

CreditsScene::CreditsScene() : m_skeleton(this, world, "UIContext")
{
    X::Space& s = world;
    FrontEnd::BuildBackground(s, s.CreateEntity(), ScenesContent::kMainMenuPackage);

    m_credits = UICredits::Create(s, "CreditsScroll", {1.0f, 1.0f}, {320.0f, 180.0f}, {0.0f, -180.0f}, {0.0f, 360.0f});
    m_credits->SetDuration(kDuration);
    m_credits->Start();
}

void CreditsScene::Leave()
{
    UI::PlaySound(UI::kSoundAccepted);
    m_skeleton.Leave(&GameMainMenuScene::ReplaceAllWithNew);
}

void CreditsScene::HandleInput(const Input::MappedInput& input)
{
    if (input.HasAction("ACTION_Back"))
        Leave();
    else if (input.HasAction("ACTION_Accept"))
        Leave();
}

void CreditsScene::Update(float dt)
{
    // Read before Step, which moves these states on. An exit that starts further down in this call
    // therefore counts from the next frame.
    const bool exiting = !m_skeleton.IsEntering() && m_skeleton.IsLeaving();
    if (m_skeleton.Step(dt))
    {
        m_credits->Update(dt);
        // Bypasses the scene's own Leave because the accept sound belongs to a key press.
        if (m_credits->IsFinished())
            m_skeleton.Leave(&GameMainMenuScene::ReplaceAllWithNew);
    }
    else if (exiting)
        (void)Audio::ExecuteActionOnEvent(MatchContent::kCreditsMusicEvent);
}
