#pragma once
// The engine's one game-mode holder: the running mode, and for at most one
// frame the mode asked for next. The engine updates the running mode before
// the top scene and applies a pending mode right after the scene queue has
// run, so a switch never happens inside a scene's update: the old mode stops,
// every scene is popped, and the new mode's first scene is on the stack
// before the frame is drawn.

#include <memory>

class GameMode;
class SceneManager;

class GameModeHolder
{
  public:
    // Starts with an active NoGameMode; pushes nothing.
    explicit GameModeHolder(SceneManager* sceneManager);
    ~GameModeHolder();
    GameModeHolder(const GameModeHolder&) = delete;
    GameModeHolder& operator=(const GameModeHolder&) = delete;

    // Takes ownership; a mode still pending from the same frame is deleted
    // unstarted.
    void SetPendingMode(GameMode* mode);
    void Update(float dt);
    void ApplyPendingMode();
    // Shut-down: deactivates, then deletes the running mode. Afterwards the
    // holder updates nothing until a new mode is applied.
    void DestroyCurrentMode();

    GameMode* GetCurrentMode() const { return m_currentMode.get(); }
    GameMode* GetPendingMode() const { return m_pendingMode.get(); }
    SceneManager* GetSceneManager() const { return m_sceneManager; }

  private:
    std::unique_ptr<GameMode> m_pendingMode;
    SceneManager* m_sceneManager;
    std::unique_ptr<GameMode> m_currentMode;
};
