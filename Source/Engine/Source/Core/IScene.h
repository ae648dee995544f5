#pragma once
// The scene interface. Every screen of the game derives from Scene<Itself>
// (Scene.h), which derives from this. A scene never changes the stack itself: it
// raises its request events (or calls the SceneManager's operations), which
// queue the change for the end of the frame.
//
// Members are declared so that destruction runs in the order the scene's
// teardown needs: timers first, then the UI space, then the world space (their
// entities' destroy hooks may still reach the scene's events), then the five
// events, last declared first.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Core/SceneId.h"
#include "Engine/Source/ECS/Space.h"

#include <functional>
#include <typeinfo>
#include <vector>

// A one-shot timer of a scene, stepped by SceneManager::Update while the scene
// is on top; it fires when its time reaches 0 or less.
struct SceneTimer
{
    float secondsLeft = 0.0f;
    Delegate::Event<> onExpire;
};

class IScene
{
  public:
    virtual ~IScene() = default;
    IScene(const IScene&) = delete;
    IScene& operator=(const IScene&) = delete;

    virtual void Update(float dt);

    SceneId GetSceneId() const { return SceneId{sceneType}; }

    // Starts a timer that calls `onExpire` once after `seconds`.
    void AddTimer(float seconds, std::function<void()> onExpire);

    Delegate::Event<> onNext;
    Delegate::Event<> onBack;
    Delegate::Event<SceneId> onReplaceScenes;
    Delegate::Event<SceneId> onPushScene;
    Delegate::Event<> onPopScene;
    X::Space world;
    X::Space ui;
    const std::type_info* sceneType = nullptr;
    std::vector<SceneTimer> timers;

  protected:
    IScene();
};
