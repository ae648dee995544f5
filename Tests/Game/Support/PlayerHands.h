#pragma once
// A player's hands on the real program: turns of the game's own main loop,
// keys as SDL key events over a FakeInputStateSource (SDL's own key state
// cannot be driven from a test), pad buttons on SDL virtual controllers, a
// mouse behind the program's mouse source (SDL's pointer cannot be driven
// either), and waits bounded in game time. The front-end journey and the end-to-end
// scenarios drive the game only through these.

#include "Engine/Core/ProgramProbe.h"
#include "Engine/Core/SharedProgramGame.h"
#include "Engine/Input/FakeInputStateSource.h"
#include "Engine/Input/VirtualController.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Engine/Source/Input/WindowsInputManager.h"
#include "Game/UI/FakeMouse.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

class PlayerHands
{
  public:
    explicit PlayerHands(Game& game) : m_game(game) {}
    ~PlayerHands()
    {
        if (m_mouse)
            SetDefaultMouseSource(nullptr);
    }
    PlayerHands(const PlayerHands&) = delete;
    PlayerHands& operator=(const PlayerHands&) = delete;

    // Before Game::Startup: the program runs on a copy of the asset tree
    // under `root` with its own save folder, as the working directory, and
    // hears its pads whichever window has the focus.
    static void PrepareProgramFolder(const TestSupport::TempDir& root)
    {
        ProgramProbe::PrepareGameFolder(root.Path());
        ProgramProbe::KeepPadsWithoutFocus();
    }

    // Puts the fake key state behind a new input manager of the engine;
    // call once, after Game::Startup.
    void InstallKeyboard() { keys = ProgramProbe::InstallFakeInput(); }

    Game& GameOf() const { return m_game; }
    Engine& EngineOf() const { return *m_game.engine; }

    // One turn of the main loop; `watch`, when set, looks at the game after it.
    void Turn()
    {
        Game::Update(m_game);
        Game::Render(m_game);
        if (watch)
            watch();
    }

    template <typename T> bool TopIs() const
    {
        return dynamic_cast<T*>(m_game.engine->sceneManager.GetTopScene()) != nullptr;
    }

    // Turns until the condition holds; false after a time no screen needs.
    bool TurnUntil(const std::function<bool()>& done, float seconds = 3.0f)
    {
        float time = 0.0f;
        while (!done())
        {
            if (time > seconds || m_game.quit)
                return false;
            Turn();
            time += m_game.engine->deltaTime;
        }
        return true;
    }

    // Lets a new screen finish its enter slide (and a menu its input block).
    void Settle(float seconds = 0.8f)
    {
        float time = 0.0f;
        while (time < seconds && !m_game.quit)
        {
            Turn();
            time += m_game.engine->deltaTime;
        }
    }

    void Key(SDL_Scancode scancode, bool down)
    {
        ASSERT_TRUE(ProgramProbe::PushKey(*keys, scancode, down)) << SDL_GetError();
    }

    void Press(SDL_Scancode scancode)
    {
        Key(scancode, true);
        Turn();
        Key(scancode, false);
        Turn();
    }

    // Held and released over two turns each, as a hand would.
    void Press(VirtualController& pad, SDL_GameControllerButton button)
    {
        pad.SetButton(button, true);
        Turn();
        Turn();
        pad.SetButton(button, false);
        Turn();
        Turn();
    }

    // The mouse the program reads from here on: every virtual cursor made
    // afterwards follows its pointer, and the input manager hears its
    // buttons. Call once, after InstallKeyboard and before the scenes that
    // read it; the game must be shut down before the hands go.
    void InstallMouse()
    {
        m_mouse = std::make_unique<FakeMouse>();
        SetDefaultMouseSource(m_mouse.get());
    }

    // The pointer over a position of the 640 by 360 view; a cursor follows
    // at its scene's next update.
    void PointAt(glm::vec2 view) { m_mouse->MoveToUI(view); }

    // The buttons held (SDL's masks: 1 left, 4 right), seen from the next turn.
    void MouseButtons(uint32_t mask)
    {
        m_mouse->buttons = mask;
        keys->mouseButtons = mask;
    }

    // True once the input manager has opened the pad and given it a slot.
    bool Opened(const VirtualController& pad) const
    {
        auto& input = *static_cast<Input::WindowsInputManager*>(Input::InputManager::Get());
        try
        {
            return input.FindControllerSlot(pad.InstanceId()) >= 0;
        }
        catch (const std::runtime_error&)
        {
            return false; // not announced yet
        }
    }

    FakeInputStateSource* keys = nullptr;
    // Reads the game after every turn (a scenario's record of what happened);
    // it must not move the game on.
    std::function<void()> watch;

  private:
    Game& m_game;
    std::unique_ptr<FakeMouse> m_mouse;
};
