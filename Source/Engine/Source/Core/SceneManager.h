#pragma once
// The scene stack and the scene registry. Requests (push, pop, replace-all) only
// queue an action on the named queue "SceneManager_ActionQueue"; the engine runs
// that queue once per frame after the top scene's update, physics and audio, so
// nothing restructures the running frame. Actions run in request order.
//
// A push builds the scene through the registry's factory; a type that is not
// registered is refused with a message naming it, and nothing changes. A pop
// with an empty stack does nothing. Replace-all queues one action that pops
// every scene on the stack when it runs, then the push: the pops are counted
// when they run, so two replace-all requests in one frame leave exactly the
// scene of the last one.
//
// The three request operations take the manager as their first parameter so that
// scene factories can subscribe them directly to a new scene's request events.

#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Core/SceneId.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

class SceneManager
{
  public:
    static constexpr const char* kActionQueue = "SceneManager_ActionQueue";

    // Registers NoScene and has it on the stack when the constructor returns
    // (it runs the action queue once with the value 0).
    SceneManager();
    // Deletes every scene, bottom to top, without invoking any event; actions
    // this manager queued and that have not run are cancelled.
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    static void PushScene(SceneManager* manager, SceneId scene);
    static void PopScene(SceneManager* manager);
    static void ReplaceScenes(SceneManager* manager, SceneId scene);
    // The same requests for the class registered under a display name, for
    // libraries that must not link the scene they open. A name nobody
    // registered is refused with one message and nothing is queued: false.
    static bool ReplaceScenesByName(SceneManager* manager, std::string_view name);
    static bool PushSceneByName(SceneManager* manager, std::string_view name);

    // Steps the top scene's timers, then updates it.
    void Update(float dt);

    // Adds or replaces the registry row of a scene class.
    void RegisterScene(SceneId scene, SceneInfo info);
    const SceneInfo* FindSceneInfo(SceneId scene) const;
    // The class registered under a display name; no type when there is none.
    SceneId FindSceneByName(std::string_view name) const;

    // Bottom first; the last element is the top.
    const std::vector<IScene*>& GetStack() const { return m_stack; }
    IScene* GetTopScene() const { return m_stack.empty() ? nullptr : m_stack.back(); }

    Delegate::Event<> onSceneChanging;
    Delegate::Event<IScene*> onScenePushed;
    Delegate::Event<IScene*> onScenePopping;

  private:
    void QueueAction(std::function<void()> action);
    void RunPush(SceneId scene);
    void RunPop();

    std::vector<IScene*> m_stack;
    std::map<std::type_index, SceneInfo> m_registry;
    std::map<std::string, const std::type_info*, std::less<>> m_classesByName;
    std::vector<uint64_t> m_queuedActions;
};
