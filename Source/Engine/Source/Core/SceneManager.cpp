/*
 * Keeps a stack of heap-allocated scenes whose changes are deferred. Push, pop and replace
 * requests become closures on a named countdown queue, and RunPush and RunPop touch the stack when
 * that queue runs, so a scene may ask for its own removal from inside its update. The manager owns
 * the scenes and remembers the ids of closures still waiting, because each holds a pointer back to
 * it. The registry is two maps, class to row and display name to class, which RegisterScene
 * changes together.
 */
#include "Engine/Source/Core/SceneManager.h"

#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/Scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>

namespace
{
std::string ReadableTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    // The demangler's buffer comes from malloc and is the caller's to free; on failure it is null,
    // which free ignores.
    std::free(demangled);
    return name;
}
} // namespace

SceneManager::SceneManager() : onSceneChanging(this), onScenePushed(this), onScenePopping(this)
{
    // The row must exist before the queue runs, or RunPush would refuse NoScene.
    RegisterScene(SceneId::Of<NoScene>(), SceneInfo{"No Scene", &Scene<NoScene>::Create});
    PushScene(this, SceneId::Of<NoScene>());
    Delegate::UpdateCountdownList(Delegate::GetCountdownQueue(kActionQueue), 0.0f);
}

SceneManager::~SceneManager()
{
    // The queue is looked up by name and outside this object, so a closure left on it would later
    // run with a dangling manager pointer.
    Delegate::CountdownQueue& queue = Delegate::GetCountdownQueue(kActionQueue);
    for (uint64_t id : m_queuedActions)
        queue.Cancel(id);
    for (IScene* scene : m_stack)
        delete scene;
}

void SceneManager::QueueAction(std::function<void()> action)
{
    Delegate::CountdownQueue& queue = Delegate::GetCountdownQueue(kActionQueue);
    // Taken before Append so that the closure can carry its own id and strike it off
    // m_queuedActions when it runs.
    const uint64_t id = queue.nextId;
    queue.Append(std::make_unique<Delegate::FrameCountDown>(0),
                 [this, id, action = std::move(action)]
                 {
                     std::erase(m_queuedActions, id);
                     action();
                 });
    m_queuedActions.push_back(id);
}

void SceneManager::PushScene(SceneManager* manager, SceneId scene)
{
    manager->QueueAction([manager, scene] { manager->RunPush(scene); });
}

void SceneManager::PopScene(SceneManager* manager)
{
    manager->QueueAction([manager] { manager->RunPop(); });
}

void SceneManager::ReplaceScenes(SceneManager* manager, SceneId scene)
{
    manager->QueueAction(
        [manager]
        {
            while (!manager->m_stack.empty())
                manager->RunPop();
        });
    // Queued behind the pops, so the new scene is built after the old ones are deleted.
    PushScene(manager, scene);
}

namespace
{
SceneId FindOrWarn(const SceneManager& manager, std::string_view name)
{
    const SceneId scene = manager.FindSceneByName(name);
    if (scene.type == nullptr)
        std::fprintf(stderr, "SceneManager: no scene is registered as '%.*s'; staying in this scene\n",
                     static_cast<int>(name.size()), name.data());
    return scene;
}
} // namespace

bool SceneManager::ReplaceScenesByName(SceneManager* manager, std::string_view name)
{
    const SceneId scene = FindOrWarn(*manager, name);
    if (scene.type == nullptr)
        return false;
    ReplaceScenes(manager, scene);
    return true;
}

bool SceneManager::PushSceneByName(SceneManager* manager, std::string_view name)
{
    const SceneId scene = FindOrWarn(*manager, name);
    if (scene.type == nullptr)
        return false;
    PushScene(manager, scene);
    return true;
}

void SceneManager::RunPush(SceneId scene)
{
    const SceneInfo* info = FindSceneInfo(scene);
    if (info == nullptr || info->factory == nullptr)
    {
        std::fprintf(stderr, "SceneManager: cannot push scene '%s': the scene registry has no factory for it\n",
                     scene.type != nullptr ? ReadableTypeName(*scene.type).c_str() : "(no type)");
        return;
    }
    onSceneChanging.Invoke();
    IScene* created = info->factory(this);
    m_stack.push_back(created);
    onScenePushed.Invoke(created);
}

void SceneManager::RunPop()
{
    if (m_stack.empty())
        return;
    onSceneChanging.Invoke();
    IScene* top = m_stack.back();
    // Listeners run while the scene is still alive and on the stack.
    onScenePopping.Invoke(top);
    delete top;
    m_stack.pop_back();
}

void SceneManager::Update(float dt)
{
    if (m_stack.empty())
        return;
    IScene* top = m_stack.back();

    // Only the timers present now are stepped; a timer started by an expiring
    // one waits for the next update. An expired timer is moved out before its
    // event runs, so a listener may start timers without invalidating it.
    std::vector<SceneTimer>& timers = top->timers;
    // The count is fixed up front, while i moves on only past a timer that stays. With 1.0, 0.25
    // and 0.75 seconds left and dt 0.5, the second expires and is erased, and the third slides
    // into index 1 and keeps 0.25.
    size_t unvisited = timers.size();
    for (size_t i = 0; unvisited > 0; --unvisited)
    {
        timers[i].secondsLeft -= dt;
        if (timers[i].secondsLeft > 0.0f)
        {
            ++i;
            continue;
        }
        SceneTimer expired = std::move(timers[i]);
        timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
        expired.onExpire.Invoke();
    }

    // top is still valid here: a push or pop requested by a timer's listener has only been queued.
    top->Update(dt);
}

void SceneManager::RegisterScene(SceneId scene, SceneInfo info)
{
    // Requires a non-null type. Registering a class again under another name removes the old name
    // from the lookup.
    SceneInfo& row = m_registry[std::type_index(*scene.type)];
    if (row.name != nullptr)
        m_classesByName.erase(row.name);
    row = info;
    if (info.name != nullptr)
        m_classesByName[info.name] = scene.type;
}

const SceneInfo* SceneManager::FindSceneInfo(SceneId scene) const
{
    if (scene.type == nullptr)
        return nullptr;
    auto found = m_registry.find(std::type_index(*scene.type));
    return found != m_registry.end() ? &found->second : nullptr;
}

SceneId SceneManager::FindSceneByName(std::string_view name) const
{
    auto found = m_classesByName.find(name);
    return found != m_classesByName.end() ? SceneId{found->second} : SceneId{};
}
