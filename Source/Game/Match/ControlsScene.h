#pragma once
// Between the player select and the first round: the picture of the controls
// fades in over a second, then "CONTINUE" is shown and Accept, Back or Start
// on any device moves on (Back too: there is no way back to the player
// select). The menu music stops when the exit has covered the screen, not at
// the press, so the arena's music starts on a silent screen.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/ECS/Entity.h"
#include "Engine/Source/Input/MappedInput.h"
#include "Game/UI/MenuSkeleton.h"

#include <memory>

class UIPrompt;

class ControlsScene : public Scene<ControlsScene>
{
  public:
    static constexpr float kFadeLength = 1.0f;

    ControlsScene();
    ~ControlsScene() override;

    void HandleInput(const Input::MappedInput& input);
    void Update(float dt) override;

    // The cubic ease in and out of the picture's alpha, t from 0 to 1.
    static float FadeAlpha(float t);

    bool IsReady() const { return m_ready; }
    bool IsLeaving() const { return m_skeleton.IsLeaving(); }
    X::Entity GetPicture() const { return m_picture; }
    const std::shared_ptr<UIPrompt>& GetPrompt() const { return m_prompt; }

  private:
    X::Entity m_picture;
    bool m_ready = false;
    float m_fadeRemaining = kFadeLength;
    float m_fadeLength = kFadeLength;
    MenuSkeleton<ControlsScene> m_skeleton;
    std::shared_ptr<UIPrompt> m_prompt;
    bool m_left = false;
};
