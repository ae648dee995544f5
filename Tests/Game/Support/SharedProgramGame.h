#pragma once
// One engine for a whole test program, built by Game::Startup as the game
// builds it, on a copy of the asset tree with its own save folder: the scene
// tests of the extra games and the level editor run on it. Keys come from a
// FakeInputStateSource behind the engine's input manager and SDL key events
// (SDL's own key state cannot be driven from a test).
//
// The engine is shut down once, after the last test: its fonts and textures
// must go before the libraries they live in are unloaded at exit.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Game/Rendering/Support/SceneCapture.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace SharedProgram
{
struct SharedGame
{
    explicit SharedGame(const char* tempName) : root(tempName)
    {
        ProgramProbe::CopyAssetTree(TestSupport::SourceDir(), root.Path());
        std::filesystem::current_path(root.Path());
        setenv("XDG_DATA_HOME", (root / "UserData").c_str(), 1);
        Game::Startup(game);
        auto source = std::make_unique<FakeInputStateSource>();
        keys = source.get();
        Input::InputManager* previous = Input::InputManager::Get();
        Input::InputManager::Set(new Input::WindowsInputManager(std::move(source)));
        previous->Shutdown();
        delete previous;
    }

    TestSupport::TempDir root;
    Game game; // shut down by the environment below, after the last test
    FakeInputStateSource* keys = nullptr;
};

inline SharedGame*& Built()
{
    static SharedGame* built = nullptr;
    return built;
}

// The program's engine, built by the first caller under a temporary folder
// named `tempName`.
inline SharedGame& Get(const char* tempName)
{
    static SharedGame shared(tempName);
    Built() = &shared;
    return shared;
}

class Shutdown : public testing::Environment
{
  public:
    void TearDown() override
    {
        if (Built() != nullptr)
            Game::Shutdown(Built()->game);
    }
};
inline const testing::Environment* const kShutdown = testing::AddGlobalTestEnvironment(new Shutdown);

// The frames the program draws next, grabbed at its 1280 x 720; the grabber
// joins the program's rendering contexts on the first capture.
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

inline SDL_Event Key(bool down, SDL_Scancode scancode)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
}

// The key held or let go: in the fake key state and as an SDL event.
inline void Hold(FakeInputStateSource& keys, SDL_Scancode scancode, bool down)
{
    keys.keys[scancode] = down;
    SDL_Event event = Key(down, scancode);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}
} // namespace SharedProgram
