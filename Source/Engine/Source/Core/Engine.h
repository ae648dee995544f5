#pragma once
// The one engine object of the process. It is the renderer (its first part, so
// rendering contexts take the engine as their renderer) and owns the window,
// the scene manager and the engine's own entity space; Engine::Update runs one
// frame of game logic, and the main loop renders that frame afterwards with
// hv::Renderer::DrawFrame.
//
// The frame, in this order: the "Engine_PostUpdate" queue; the input frame
// begins; SDL events are polled (hooks first, then quit, window events, input);
// onFrame. A frame that saw a quit or window-close event ends here, with Update
// returning false. Otherwise: input refresh and delivery; the time step;
// beforeSceneUpdate with it (the game mode's update); the top scene; the physics step of the top scene's world space (only that space
// moves; nothing when the stack is empty); audio; the
// "SceneManager_ActionQueue" queue (scene pushes and pops take effect here,
// after the scene update and physics, so a scene pushed during an update first
// updates in the next frame, and the physics world resets its bodies as the
// push runs); afterSceneActions (a pending game mode is applied here, so its
// first scene exists before the frame is drawn); the rendering contexts; the directory
// watcher's due calls; the input frame ends; every space drops the entities
// queued for destruction; the clock reading is kept; "Engine_PostUpdate" again.
//
// Minimising the window and losing its focus mute the master volume; the two
// usually arrive together, so only the first of them stores the volume and
// invokes onFocusLost, and the restore gives back what was playing before.
//
// Lifetime: Engine::Create builds the engine and only then publishes it, so
// Engine::Get is null while the constructor runs. The engine is never
// destroyed; Engine::Shutdown stops what must be stopped before the process
// exits.

#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/Core/Event.h"
#include "Engine/Source/Core/SceneManager.h"
#include "Engine/Source/ECS/Space.h"
#include "Engine/Source/Physics/PhysicsWorld.h"
#include "Engine/Source/Renderer/Renderer.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hv
{
class Window;
}

// Game parts the engine holds; the game's start-up makes them (Engine lives
// below the game, so it knows them by name only).
class LevelRegistry;
class GameModeHolder;
class UserStats;
class Achievements;
namespace LevelEditor
{
class Data;
}

class Engine : public hv::Renderer
{
  public:
    // The largest time step of a frame: the float nearest 1/30 s.
    static constexpr float kMaxDeltaTime = 1.0f / 30.0f;
    static constexpr const char* kPostUpdateQueue = "Engine_PostUpdate";

    // Offered every SDL event before the engine handles it; true consumes it.
    using EventHook = std::function<bool(SDL_Event*)>;

    // Builds the engine (window hidden, renderer initialised on it) and makes
    // it the global engine. Called once.
    static Engine* Create(uint32_t width, uint32_t height, const std::string& title, int32_t x, int32_t y);
    static Engine* Get();

    // The global engine's time step; 0 while there is no engine.
    static float GetDeltaTime();
    // The time step for a clock difference in 100 ns ticks: at most
    // kMaxDeltaTime, never negative.
    static float ComputeDeltaTime(int64_t elapsedTicks);

    void Start();
    // One frame; false when the program must quit.
    bool Update();
    void Shutdown();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    float deltaTime = 0.0f;
    // Above 0: every frame's time step, whatever the clock read. A scripted
    // run then plays the same frames however slowly the machine draws them.
    float fixedDeltaTime = 0.0f;
    int64_t lastTicks = 0; // clock reading of the previous frame, 100 ns ticks
    X::Space space;
    SceneManager sceneManager;
    std::shared_ptr<hv::Window> window;
    std::vector<EventHook> eventHooks;
    Audio audio;
    float storedMasterVolume = 100.0f;
    // The fixed step is the float nearest 1/30 s; the accumulator holds at
    // most three steps (computed in single precision, one ulp above 0.1).
    PhysicsWorld physicsWorld{0.033333335f, 0.10000001f};
    bool quit = false;
    Delegate::Event<> onFrame;
    Delegate::Event<> onFocusLost;
    // Every playable level; made by the game's start-up right after the engine
    // and kept until the process ends. A shared pointer carries its own
    // deleter, so the engine can own what it does not define.
    std::shared_ptr<LevelRegistry> levelRegistry;
    // The level being edited; made by the game's start-up.
    std::shared_ptr<LevelEditor::Data> levelData;
    // The match's parts, made by the game's start-up: the holder of the
    // running game mode, the lifetime counters and the achievements service.
    std::shared_ptr<GameModeHolder> gameModeHolder;
    std::shared_ptr<UserStats> userStats;
    std::shared_ptr<Achievements> achievements;
    // The frame's two hooks into the game, empty until the start-up sets them:
    // one with the time step right before the top scene's update, one right
    // after the scene queue has run.
    std::function<void(float dt)> beforeSceneUpdate;
    std::function<void()> afterSceneActions;

  private:
    Engine(uint32_t width, uint32_t height, const std::string& title, int32_t x, int32_t y);

    void HandleEvent(SDL_Event& event);
    void HandleWindowEvent(SDL_Event& event);
    void MuteForFocusLoss();
    void RestoreAfterFocusLoss();

    // Set while the master volume is held at 0 for a focus loss; the stored
    // volume is only taken on the way in, so a second loss event of the same
    // loss cannot store the muted 0.
    bool m_masterVolumeMuted = false;
};
