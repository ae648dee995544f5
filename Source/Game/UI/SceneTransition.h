#pragma once
// The black quad that covers a scene change. Every scene owns an enter
// transition, which starts over the screen and slides out to the right as the
// scene comes up, and an exit transition, which slides in from the left to
// cover the screen before the scene is left.
//
// The scenes drive them: while the enter `timer` is above 0 a scene runs the
// enter Update instead of its frame; to leave it sets the exit's `active` and
// runs the exit Update until its `timer` reaches 0; then it restores both
// (`timer` = `length`, `active` = false, Update(0)) before the scene change, so
// a scene that comes back to the top plays its enter slide again. The slide
// progress is not clamped: a long last frame carries the quad past its end.

#include "Engine/Source/ECS/Entity.h"

namespace X
{
class Space;
}

class SceneTransition
{
  public:
    static constexpr float kLength = 0.2f;

    SceneTransition(X::Space& space, float layer);
    virtual ~SceneTransition() = default;
    SceneTransition(const SceneTransition&) = delete;
    SceneTransition& operator=(const SceneTransition&) = delete;

    virtual void Update(float dt) = 0;

    // The level editor hangs its transitions under its own UI root.
    void SetParent(X::Entity parent);
    X::Entity GetQuad() const { return quad; }

    // Slide progress: 1 - timer / length, 0 for a slide of no length.
    static float Progress(float timer, float length);
    // The quad's x at progress t: the enter slide eases in (cubic) from 320 to
    // 960, the exit slide eases out from -320 to 320.
    static float EnterX(float t);
    static float ExitX(float t);

    float timer = kLength;
    float length = kLength;
    bool active = false;

  protected:
    // timer -= dt, then the quad's x from the progress.
    void Slide(float dt, float (*xAt)(float));

    X::Entity quad;
    X::Space* space;
};

class SceneTransitionEnter final : public SceneTransition
{
  public:
    SceneTransitionEnter(X::Space& space, float layer);
    void Update(float dt) override;
};

class SceneTransitionExit final : public SceneTransition
{
  public:
    SceneTransitionExit(X::Space& space, float layer);
    void Update(float dt) override;
};
