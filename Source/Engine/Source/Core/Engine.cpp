/*
 * Builds the single engine, runs one frame of game logic per Update and shuts the parts down in
 * order. Create must come first, then Start, which makes the input manager that Update relies on.
 * Within a frame, events are handled before the time step is computed, and that step then drives
 * the scene, the physics and the renderer. Scene changes wait in a countdown queue that Update
 * runs after physics, and that Shutdown runs once more to carry out its last pops.
 */
#include "Engine/Source/Core/Engine.h"

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/Assets/DirectoryWatcher.h"
#include "Engine/Source/Assets/TextureWrapper.h"
#include "Engine/Source/Core/AnimationLibrary.h"
#include "Engine/Source/Core/Countdown.h"
#include "Engine/Source/Core/FrameTime.h"
#include "Engine/Source/Core/IScene.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Engine/Source/Platform/Clock.h"
#include "Engine/Source/Renderer/Window.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <ctime>

// The build stops if either constant changes by a single bit. The second check ties the physics
// default to the accumulator limit that the engine passes to its own physicsWorld.
static_assert(std::bit_cast<uint32_t>(Engine::kMaxDeltaTime) == 0x3D088889u);
static_assert(std::bit_cast<uint32_t>(PhysicsWorld::kDefaultMaxAccumulator) == std::bit_cast<uint32_t>(0.10000001f));

namespace
{
Engine* g_engine = nullptr;

// The window is made full screen (desktop), hidden, with the cursor hidden and
// the mouse in relative mode; start-up shows it once it is placed.
constexpr int32_t kFullscreen = 1;
constexpr int32_t kHidden = 0;
constexpr int32_t kHideCursor = 1;
constexpr int32_t kRelativeMouse = 1;

Input::WindowsInputManager& GetInputManager()
{
    Input::InputManager* manager = Input::InputManager::Get();
    assert(manager != nullptr && "Engine::Start makes the input manager before the first frame");
    // The engine made it (Engine::Start), so it is the SDL back end.
    return *static_cast<Input::WindowsInputManager*>(manager);
}
} // namespace

Engine* Engine::Create(uint32_t width, uint32_t height, const std::string& title, int32_t x, int32_t y)
{
    assert(g_engine == nullptr && "the engine is created once");
    Engine* engine = new Engine(width, height, title, x, y);
    g_engine = engine;
    // Registers the getter and not a value, so each call to it reads the deltaTime of that moment.
    FrameTime::SetSource(&Engine::GetDeltaTime);
    return engine;
}

Engine* Engine::Get()
{
    return g_engine;
}

float Engine::GetDeltaTime()
{
    return g_engine != nullptr ? g_engine->deltaTime : 0.0f;
}

float Engine::ComputeDeltaTime(int64_t elapsedTicks)
{
    // A tick is 100 ns: 160,000 ticks give 0.016 s, while 1,000,000 ticks give 0.1 s and are cut
    // to 1/30 s. A clock that steps backwards gives 0.
    const float seconds = static_cast<float>(elapsedTicks) / static_cast<float>(Platform::TicksPerSecond);
    return std::clamp(seconds, 0.0f, kMaxDeltaTime);
}

Engine::Engine(uint32_t width, uint32_t height, const std::string& title, int32_t x, int32_t y)
    : window(std::make_shared<hv::Window>(hv::WindowSize{width, height}, title, kFullscreen, kHidden, kHideCursor,
                                          kRelativeMouse, hv::WindowPosition{x, y})),
      onFrame(this), onFocusLost(this)
{
    // The renderer keeps only a weak reference: the engine owns the window.
    Initialise(window);
    // Texture and font assets are made by the registry from a path alone and
    // upload through this device.
    TextureWrapper::SetDefaultDevice(&GetDevice());
    physicsWorld.SubscribeToSceneChanges(sceneManager);
}

void Engine::Start()
{
    AnimationLibrary::Create();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Gives the first frame a starting point; without it the first difference would be taken from
    // 0 and clamped to the largest step.
    lastTicks = Platform::GetTicks();
    // A failed start leaves the game running silent.
    (void)audio.Initialise();
    Input::InputManager::Set(new Input::WindowsInputManager());
}

bool Engine::Update()
{
    // Runs before the new time step is known, so deltaTime still holds the previous frame's value
    // here. The queue runs again at the end of the frame, so its countdowns tick twice per full
    // frame: a FrameCountDown of 2 appended during the scene update fires at the end of the next
    // frame.
    Delegate::UpdateCountdownGroup(kPostUpdateQueue);
    Input::WindowsInputManager& input = GetInputManager();
    input.BeginFrame();

    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);

    onFrame.Invoke();
    // Tested after onFrame, so its subscribers still run in the frame that saw the quit;
    // everything below, EndFrame included, is skipped.
    if (quit)
        return false;

    input.Update();

    const int64_t now = Platform::GetTicks();
    deltaTime = fixedDeltaTime > 0.0f ? fixedDeltaTime : ComputeDeltaTime(now - lastTicks);

    if (beforeSceneUpdate)
        beforeSceneUpdate(deltaTime);
    sceneManager.Update(deltaTime);
    // Asked for after the scene update and null when the stack is empty, in which case no world is
    // stepped.
    if (IScene* top = sceneManager.GetTopScene())
        physicsWorld.Step(top->world, deltaTime);
    audio.Update();
    Delegate::UpdateCountdownGroup(SceneManager::kActionQueue);
    if (afterSceneActions)
        afterSceneActions();
    hv::Renderer::Update(deltaTime);
    DirectoryWatcher::Get().Dispatch();
    input.EndFrame();
    // By index: a destroy hook may make or drop a space while the list is walked.
    std::vector<X::Space*>& spaces = X::Internal::GetSpaces();
    for (size_t i = 0; i < spaces.size(); ++i)
        spaces[i]->DestroyPendingEntities();

    // Stores the reading taken before the scene update, not a fresh one, so the time spent on the
    // rest of this frame counts towards the next step.
    lastTicks = now;
    Delegate::UpdateCountdownGroup(kPostUpdateQueue);
    return true;
}

void Engine::HandleEvent(SDL_Event& event)
{
    // The first hook that returns true ends the handling, even for a quit event, which then leaves
    // the quit flag alone. A hook must not add to or remove from eventHooks, because that would
    // invalidate this walk.
    for (const EventHook& hook : eventHooks)
    {
        if (hook(&event))
            return;
    }
    switch (event.type)
    {
    case SDL_QUIT:
        quit = true;
        return;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event);
        return;
    default:
        (void)GetInputManager().HandleEvent(event);
        return;
    }
}

void Engine::HandleWindowEvent(SDL_Event& event)
{
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_RESIZED:
        window->SetSize(static_cast<uint32_t>(event.window.data1), static_cast<uint32_t>(event.window.data2));
        return;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        MuteForFocusLoss();
        return;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        RestoreAfterFocusLoss();
        return;
    case SDL_WINDOWEVENT_CLOSE:
        quit = true;
        return;
    default:
        (void)GetInputManager().HandleEvent(event);
        return;
    }
}

void Engine::MuteForFocusLoss()
{
    if (m_masterVolumeMuted)
        return;
    storedMasterVolume = Audio::GetRTPC(Audio::kMasterVolumeParameter);
    Audio::SetRTPC(Audio::kMasterVolumeParameter, 0);
    m_masterVolumeMuted = true;
    // Subscribers run with the volume already at 0 and the flag set, once per loss.
    onFocusLost.Invoke();
}

// The stored volume is raised to at least 0 first, because converting a negative float to an
// unsigned integer is undefined; a stored 72.6 comes back as 72.
void Engine::RestoreAfterFocusLoss()
{
    // Truncated to a whole number, as the parameter is set in whole steps.
    Audio::SetRTPC(Audio::kMasterVolumeParameter, static_cast<uint32_t>(std::max(storedMasterVolume, 0.0f)));
    m_masterVolumeMuted = false;
}

void Engine::Shutdown()
{
    for (size_t i = 0; i < sceneManager.GetStack().size(); ++i)
        SceneManager::PopScene(&sceneManager);
    // No further Update will run this queue, so the pops requested above are carried out here,
    // while the library, audio and assets still exist.
    Delegate::UpdateCountdownGroup(SceneManager::kActionQueue);

    AnimationLibrary::Destroy();
    audio.Terminate();
    // Work already submitted to the GPU may still use textures, so the device has to be idle
    // before the asset registry is shut down.
    GetDevice().waitIdle();
    AssetRegistry::Shutdown();

    if (Input::InputManager* input = Input::InputManager::Get())
    {
        input->Shutdown();
        // The global pointer is cleared before the delete, so InputManager::Get cannot hand out a
        // destroyed object.
        Input::InputManager::Set(nullptr);
        delete input;
    }
}
