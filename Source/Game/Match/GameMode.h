#pragma once
// A game mode drives a match through an ordered list of scene classes, its
// scene sequence. Every scene pushed while the mode is active gets two step
// handlers: its finished event moves one step on, its back event one step
// back, each as one queued pop and one queued push, so the sequence scene at
// the bottom of the stack is always replaced, never stacked.
//
// The holder activates and deactivates modes; a mode never does it itself.
// Deactivation also drops the step handlers of scenes still on the stack, so
// a scene that outlives its mode (shut-down pops the stack after the mode is
// gone) cannot call into the freed mode.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Core/SceneId.h"

#include <cstdint>
#include <vector>

class IScene;
class SceneManager;

class GameMode
{
  public:
    explicit GameMode(SceneManager* sceneManager);
    virtual ~GameMode();
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    virtual void Start() {}
    virtual void Update(float /*dt*/) {}
    virtual void Stop() {}

    // Takes the scene subscriptions, Start, then raises onStarted.
    void Activate();
    // Raises onStopping, Stop, then drops the scene subscriptions.
    void Deactivate();
    bool IsActive() const { return m_active; }

    void NextScene();
    void PreviousScene();

    SceneManager* GetSceneManager() const { return m_sceneManager; }

    Delegate::Event<> onStarted;
    Delegate::Event<> onStopping;
    std::vector<SceneId> sceneSequence;
    int64_t stepIndex = 0;

  private:
    struct StepHandlers
    {
        IScene* scene;
        Delegate::EventHandle next;
        Delegate::EventHandle back;
    };

    void Step(int64_t by);
    void OnScenePushed(IScene* scene);
    void OnScenePopping(IScene* scene);

    SceneManager* m_sceneManager;
    Delegate::EventHandle m_scenePushed;
    Delegate::EventHandle m_scenePopping;
    std::vector<StepHandlers> m_stepHandlers;
    bool m_active = false;
};

// The mode of no match: its sequence is the empty scene alone.
class NoGameMode final : public GameMode
{
  public:
    explicit NoGameMode(SceneManager* sceneManager);
};
