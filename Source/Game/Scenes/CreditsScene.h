#pragma once
// The credits picture scrolls up once while the credits music plays (the main
// menu swapped the music before it left), then the main menu comes back;
// Accept or Back return at once, even during the enter slide, which still
// finishes first. Every frame of the exit stops the credits music, however the
// exit began. No focus, buttons or cursor.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/MenuSkeleton.h"

#include <memory>

class UICredits;

class CreditsScene : public Scene<CreditsScene>
{
  public:
    static constexpr float kDuration = 68.0f;

    CreditsScene();

    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;

    const UICredits& GetCredits() const { return *m_credits; }
    bool IsLeaving() const { return m_skeleton.IsLeaving(); }

  private:
    void Leave();

    MenuSkeleton<CreditsScene> m_skeleton;
    std::shared_ptr<UICredits> m_credits;
};
