#pragma once
// Scene<T>: the class template between IScene and every concrete scene
// (`class ArenaScene : public Scene<ArenaScene>`). It records the concrete class
// as the scene's identity and supplies the registry's factory for it.

#include "Engine/Source/Core/IScene.h"
#include "Engine/Source/Core/SceneManager.h"

template <typename T> class Scene : public IScene
{
  public:
    Scene() { sceneType = &typeid(T); }

    // Builds a T and wires the manager's replace-all, push and pop operations
    // to its request events; the subscriptions live as long as the scene.
    static IScene* Create(SceneManager* manager)
    {
        T* scene = new T();
        scene->onReplaceScenes.Subscribe(manager, &SceneManager::ReplaceScenes);
        scene->onPushScene.Subscribe(manager, &SceneManager::PushScene);
        scene->onPopScene.Subscribe(manager, &SceneManager::PopScene);
        return scene;
    }
};

// The empty scene: first on every stack and last in every game mode's sequence.
class NoScene final : public Scene<NoScene>
{
};
