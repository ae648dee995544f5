#pragma once
// The frame every menu-like scene is built on: its input bound to every device
// under one context name, the black quads that uncover it when it starts and
// cover it before it leaves, and what to do once covered. Front end, match,
// editor and extra games share it from here without linking one another.
//
// A scene's Update asks Step first and does its own work only when Step says
// the scene is idle: never while either quad slides, so nothing moves under
// them. Leaving stores the leave step and starts the exit; the step then runs
// on every update once the exit has ended, for as long as the scene stays on
// the stack (scene requests take effect at the end of that frame).

#include "Engine/Source/Input/SceneInputListener.h"
#include "Game/UI/SceneTransition.h"

#include <functional>
#include <string>
#include <utility>

namespace X
{
class Space;
}

template <typename T> class MenuSkeleton
{
  public:
    static constexpr float kTransitionLayer = 0.2f;

    // T::HandleInput(Input::MappedInput) receives every device's input.
    MenuSkeleton(T* owner, X::Space& space, std::string contextName, float transitionLayer = kTransitionLayer)
        : inputListener(owner, std::move(contextName)), enterTransition(space, transitionLayer),
          exitTransition(space, transitionLayer)
    {
    }

    // With a handler of the scene's own, for scenes that need the device id.
    MenuSkeleton(T* owner, X::Space& space, std::string contextName, Input::DeviceInputHandler handler,
                 float transitionLayer = kTransitionLayer)
        : inputListener(owner, std::move(contextName), handler), enterTransition(space, transitionLayer),
          exitTransition(space, transitionLayer)
    {
    }

    // Runs the transitions and the leave step; true when the scene is idle.
    bool Step(float dt)
    {
        if (enterTransition.timer > 0.0f)
        {
            enterTransition.Update(dt);
            return false;
        }
        if (exitTransition.active)
        {
            if (exitTransition.timer > 0.0f)
                exitTransition.Update(dt);
            else if (leaveAction)
                leaveAction();
            return false;
        }
        return true;
    }

    // For a scene that stays on the stack under what it opens: once covered,
    // both quads go back to their start before the leave step runs (once), so
    // the scene plays its enter slide again when it is the top once more.
    bool StepRearming(float dt)
    {
        if (!IsCovered())
            return Step(dt);
        Rearm();
        if (leaveAction)
            leaveAction();
        return false;
    }

    // For a scene that appears without the enter slide: its quad rests past
    // the right edge and the scene is idle from its first update.
    void SkipEnter()
    {
        enterTransition.timer = 0.0f;
        enterTransition.Update(0.0f);
    }

    void Rearm()
    {
        exitTransition.timer = exitTransition.length;
        exitTransition.active = false;
        exitTransition.Update(0.0f);
        enterTransition.timer = enterTransition.length;
        enterTransition.active = false;
        enterTransition.Update(0.0f);
    }

    // A second leave during the exit replaces the step; it still runs once.
    void Leave(std::function<void()> action)
    {
        leaveAction = std::move(action);
        exitTransition.active = true;
    }

    bool IsEntering() const { return enterTransition.timer > 0.0f; }
    bool IsLeaving() const { return exitTransition.active; }
    bool IsCovered() const { return exitTransition.active && exitTransition.timer <= 0.0f; }

    SceneInputListener<T> inputListener;
    SceneTransitionEnter enterTransition;
    SceneTransitionExit exitTransition;
    std::function<void()> leaveAction;
};
