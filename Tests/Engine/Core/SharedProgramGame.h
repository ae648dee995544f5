#pragma once
// The game as a GPU test program shares it: one engine for the whole program,
// built by the real Game::Startup on a copy of the asset tree with a save
// folder of its own, input from a FakeInputStateSource behind the engine's
// WindowsInputManager, and shut down once after the last test (its fonts and
// textures must go before the libraries they live in are unloaded at exit).
// An engine is built once per process, so the first test to ask builds it.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace ProgramProbe
{
// Puts a WindowsInputManager over a new fake state source in place of the
// engine's own; the source stays the manager's, the pointer is for the test.
inline FakeInputStateSource* InstallFakeInput()
{
    auto source = std::make_unique<FakeInputStateSource>();
    FakeInputStateSource* keys = source.get();
    Input::InputManager* previous = Input::InputManager::Get();
    Input::InputManager::Set(new Input::WindowsInputManager(std::move(source)));
    previous->Shutdown();
    delete previous;
    return keys;
}

// The game's folder: a copy of the asset tree, made the working directory,
// with XDG_DATA_HOME inside it.
inline void PrepareGameFolder(const std::filesystem::path& root)
{
    CopyAssetTree(TestSupport::SourceDir(), root);
    std::filesystem::current_path(root);
    setenv("XDG_DATA_HOME", (root / "UserData").c_str(), 1);
}

// A key going down or up as SDL would report it, with the fake keyboard state
// to match (pushed events do not change SDL's own). False when SDL refused
// the event.
inline bool PushKey(FakeInputStateSource& keys, SDL_Scancode scancode, bool down)
{
    keys.keys[scancode] = down;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return SDL_PushEvent(&event) == 1;
}

// The display is shared with other test programs, whose windows may hold the
// focus; SDL drops a pad's events while its window lacks it.
inline void KeepPadsWithoutFocus()
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

struct SharedGame
{
    explicit SharedGame(const std::string& prefix) : root(prefix)
    {
        PrepareGameFolder(root.Path());
        KeepPadsWithoutFocus();
        Game::Startup(game);
        keys = InstallFakeInput();
    }

    TestSupport::TempDir root;
    Game game; // shut down by the environment below
    FakeInputStateSource* keys = nullptr;
};

inline SharedGame*& SharedGameInstance()
{
    static SharedGame* instance = nullptr;
    return instance;
}

// The program's game, built by the first call; the prefix names its folder.
inline SharedGame& Shared(const std::string& prefix)
{
    static SharedGame shared(prefix);
    SharedGameInstance() = &shared;
    return shared;
}

class SharedGameShutdown : public testing::Environment
{
  public:
    void TearDown() override
    {
        if (SharedGameInstance() != nullptr)
            Game::Shutdown(SharedGameInstance()->game);
    }
};
inline const testing::Environment* const kSharedGameShutdown =
    testing::AddGlobalTestEnvironment(new SharedGameShutdown);

// The frames the game draws next, grabbed at its 1280 x 720; the grabber joins
// the game's rendering contexts on the first capture.
inline Golden::Pixels Capture(SharedGame& shared, int frames)
{
    static SceneCapture::FrameGrabber* grabber = nullptr;
    if (grabber == nullptr)
        grabber = static_cast<SceneCapture::FrameGrabber*>(
            shared.game.engine->AddRenderingContext(new SceneCapture::FrameGrabber(*shared.game.engine)));
    for (int i = 0; i < frames; ++i)
        Game::Render(shared.game);
    return grabber->LastFrame();
}
} // namespace ProgramProbe
