/*
 * Steps a match through its scene sequence in answer to events raised by the scenes themselves.
 * Activate subscribes to the scene manager, each pushed scene then gets step handlers, and their
 * events end in Step, which queues the exchange of scenes. m_stepHandlers mirrors the scenes
 * pushed during the mode, so that Deactivate can detach from those still alive.
 */
#include "Game/Match/GameMode.h"

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Core/SceneManager.h"

#include <algorithm>
#include <cassert>

GameMode::GameMode(SceneManager* sceneManager) : onStarted(this), onStopping(this), m_sceneManager(sceneManager) {}

GameMode::~GameMode()
{
    // The subscriptions hold raw pointers to the mode, and a base destructor can no longer reach a
    // derived Stop, so the clean-up must have happened before.
    assert(!m_active && "a game mode must be deactivated before it is deleted");
}

void GameMode::Activate()
{
    assert(!m_active);
    // Subscribing before Start means that the base handlers are in place for whatever Start does.
    m_scenePushed = m_sceneManager->onScenePushed.Subscribe(
        this, +[](GameMode* mode, IScene* scene) { mode->OnScenePushed(scene); }, 0);
    m_scenePopping = m_sceneManager->onScenePopping.Subscribe(
        this, +[](GameMode* mode, IScene* scene) { mode->OnScenePopping(scene); }, 0);
    m_active = true;
    Start();
    onStarted.Invoke();
}

void GameMode::Deactivate()
{
    assert(m_active);
    onStopping.Invoke();
    Stop();
    m_sceneManager->onScenePushed.Unsubscribe(m_scenePushed);
    m_sceneManager->onScenePopping.Unsubscribe(m_scenePopping);
    m_scenePushed = {};
    m_scenePopping = {};
    for (const StepHandlers& handlers : m_stepHandlers)
    {
        handlers.scene->onNext.Unsubscribe(handlers.next);
        handlers.scene->onBack.Unsubscribe(handlers.back);
    }
    m_stepHandlers.clear();
    m_active = false;
}

void GameMode::NextScene()
{
    Step(+1);
}

void GameMode::PreviousScene()
{
    Step(-1);
}

void GameMode::Step(int64_t by)
{
    stepIndex += by;
    // Sequences end in NoScene, which never finishes, and no first scene goes
    // back, so leaving the sequence is a fault of the mode's scenes.
    assert(stepIndex >= 0 && stepIndex < static_cast<int64_t>(sceneSequence.size()) &&
           "GameMode: the step index left the scene sequence");
    // Where asserts are compiled out, a bad step is undone: from index 5 of six scenes, a step on
    // gives 6 and falls back to 5. The index is signed so that a step back from 0 shows as -1.
    if (stepIndex < 0 || stepIndex >= static_cast<int64_t>(sceneSequence.size()))
    {
        stepIndex -= by;
        return;
    }
    SceneManager::PopScene(m_sceneManager);
    SceneManager::PushScene(m_sceneManager, sceneSequence[static_cast<size_t>(stepIndex)]);
}

void GameMode::OnScenePushed(IScene* scene)
{
    const Delegate::EventHandle next = scene->onNext.Subscribe(
        this, +[](GameMode* mode) { mode->NextScene(); }, 0);
    const Delegate::EventHandle back = scene->onBack.Subscribe(
        this, +[](GameMode* mode) { mode->PreviousScene(); }, 0);
    m_stepHandlers.push_back({scene, next, back});
}

void GameMode::OnScenePopping(IScene* scene)
{
    // The record must go before the scene does, because Deactivate follows the stored scene
    // pointer.
    std::erase_if(m_stepHandlers, [scene](const StepHandlers& handlers) { return handlers.scene == scene; });
}

NoGameMode::NoGameMode(SceneManager* sceneManager) : GameMode(sceneManager)
{
    sceneSequence.push_back(SceneId::Of<NoScene>());
}
