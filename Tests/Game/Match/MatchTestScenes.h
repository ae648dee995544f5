/*
 * Gives tests three empty scenes, short names for them, and a mode that records its own life and
 * the scene traffic it hears. A test registers the scenes, queues changes on the manager, calls
 * RunSceneQueue to carry them out, then compares Log or StackNames with what it expects. Nothing
 * here empties the log, so a test that compares all of it has to clear it first.
 */
#pragma once
// Scenes and a mode for driving the holder headless: each scene and the mode
// write what happens to them into one shared log.

#include "Engine/Source/Core/Scene.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Game/Match/GameMode.h"

#include <string>
#include <vector>

namespace MatchTest
{
inline std::vector<std::string>& Log()
{
    // One log for the whole program, even when several test files include this header.
    static std::vector<std::string> log;
    return log;
}

class SceneA : public Scene<SceneA>
{
};
class SceneB : public Scene<SceneB>
{
};
class Overlay : public Scene<Overlay>
{
};

inline void RegisterTestScenes(SceneManager& manager)
{
    manager.RegisterScene(SceneId::Of<SceneA>(), SceneInfo{"A", &Scene<SceneA>::Create});
    manager.RegisterScene(SceneId::Of<SceneB>(), SceneInfo{"B", &Scene<SceneB>::Create});
    manager.RegisterScene(SceneId::Of<Overlay>(), SceneInfo{"Overlay", &Scene<Overlay>::Create});
}

// Any scene other than the three reads as "NoScene"; the pointer must not be null.
inline const char* NameOf(const IScene* scene)
{
    if (scene->GetSceneId() == SceneId::Of<SceneA>())
        return "A";
    if (scene->GetSceneId() == SceneId::Of<SceneB>())
        return "B";
    if (scene->GetSceneId() == SceneId::Of<Overlay>())
        return "Overlay";
    return "NoScene";
}

// A mode of sequence A, B, NoScene that logs, under its name, its start, its
// stop, its deletion and every push and pop it hears.
class TestMode final : public GameMode
{
  public:
    TestMode(SceneManager* manager, std::string name) : GameMode(manager), name(std::move(name)) {}
    ~TestMode() override { Log().push_back(name + (started ? " deleted" : " deleted unstarted")); }

    void Start() override
    {
        started = true;
        sceneSequence = {SceneId::Of<SceneA>(), SceneId::Of<SceneB>(), SceneId::Of<NoScene>()};
        // The subscription carries this mode's pointer, so the mode has to stay alive until Stop
        // ends it.
        pushed = GetSceneManager()->onScenePushed.Subscribe(
            this, +[](TestMode* mode, IScene* scene) { Log().push_back(mode->name + " heard push " + NameOf(scene)); });
        popped = GetSceneManager()->onScenePopping.Subscribe(
            this, +[](TestMode* mode, IScene* scene) { Log().push_back(mode->name + " heard pop " + NameOf(scene)); });
        Log().push_back(name + " start");
    }
    // Counted rather than logged, so the log doesn't depend on how many frames ran.
    void Update(float) override { ++updates; }
    void Stop() override
    {
        GetSceneManager()->onScenePushed.Unsubscribe(pushed);
        GetSceneManager()->onScenePopping.Unsubscribe(popped);
        Log().push_back(name + " stop");
    }

    std::string name;
    bool started = false;
    int updates = 0;
    Delegate::EventHandle pushed;
    Delegate::EventHandle popped;
};

// Steps only the manager's action queue, so scene changes happen without a frame or a renderer.
inline void RunSceneQueue()
{
    Delegate::UpdateCountdownGroup(SceneManager::kActionQueue);
}

inline std::vector<std::string> StackNames(const SceneManager& manager)
{
    std::vector<std::string> names;
    for (const IScene* scene : manager.GetStack())
        names.push_back(NameOf(scene));
    return names;
}
} // namespace MatchTest
