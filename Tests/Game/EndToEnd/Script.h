#pragma once
// A scenario as a table of steps a player would take on the real program:
// wait until a scene is on top, press or release a key or a pad button, hold
// one for some frames, wait frames, wait until something is so, expect
// something. The steps only press, release and wait; they read the game to
// decide when to go on and to check, never to move it. A failed step stops
// the run and names itself, its row and why.

#include "Engine/Source/Core/IScene.h"
#include "Game/Support/PlayerHands.h"

#include <SDL2/SDL.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <vector>

namespace Script
{
// A key of the keyboard or a button of one pad.
struct Button
{
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    VirtualController* pad = nullptr;
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;

    void Set(PlayerHands& hands, bool down) const
    {
        if (pad != nullptr)
            pad->SetButton(button, down);
        else
            hands.Key(key, down);
    }
};

inline Button Key(SDL_Scancode key) { return {key, nullptr, SDL_CONTROLLER_BUTTON_INVALID}; }
inline Button Pad(VirtualController& pad, SDL_GameControllerButton button) { return {SDL_SCANCODE_UNKNOWN, &pad, button}; }

struct Step
{
    std::string what;
    // False with `why` filled when the step failed.
    std::function<bool(PlayerHands&, std::string& why)> run;
};

// The name of the scene class on top of the stack, as registered; "" for none.
inline std::string TopSceneName(const Engine& engine)
{
    const IScene* top = engine.sceneManager.GetTopScene();
    if (top == nullptr)
        return "";
    const SceneInfo* info = engine.sceneManager.FindSceneInfo(SceneId{&typeid(*top)});
    return info != nullptr ? info->name : typeid(*top).name();
}

inline bool TopIsNamed(const Engine& engine, const std::string& name)
{
    const IScene* top = engine.sceneManager.GetTopScene();
    const SceneId wanted = engine.sceneManager.FindSceneByName(name);
    return top != nullptr && wanted.type != nullptr && typeid(*top) == *wanted.type;
}

// Waits (in game time) until the condition holds.
inline Step WaitUntil(std::string what, std::function<bool()> done, float seconds = 5.0f)
{
    return {"wait until " + what, [done = std::move(done), seconds](PlayerHands& hands, std::string& why)
            {
                if (hands.TurnUntil(done, seconds))
                    return true;
                why = "not so after " + std::to_string(seconds) + " s; the top scene is \"" +
                      TopSceneName(hands.EngineOf()) + "\"";
                return false;
            }};
}

// Waits until the scene registered under `name` is on top.
inline Step WaitForScene(const std::string& name, float seconds = 5.0f)
{
    return {"wait for \"" + name + "\"", [name, seconds](PlayerHands& hands, std::string& why)
            {
                if (hands.EngineOf().sceneManager.FindSceneByName(name).type == nullptr)
                {
                    why = "no scene is registered under that name";
                    return false;
                }
                if (hands.TurnUntil([&] { return TopIsNamed(hands.EngineOf(), name); }, seconds))
                    return true;
                why = "still \"" + TopSceneName(hands.EngineOf()) + "\" after " + std::to_string(seconds) + " s";
                return false;
            }};
}

// Waits until a scene of class T is on top.
template <typename T> Step WaitForScene(float seconds = 5.0f)
{
    return WaitUntil(std::string("a ") + typeid(T).name() + " on top",
                     [] { return dynamic_cast<T*>(Engine::Get()->sceneManager.GetTopScene()) != nullptr; },
                     seconds);
}

inline Step Wait(int frames)
{
    return {"wait " + std::to_string(frames) + " frames", [frames](PlayerHands& hands, std::string&)
            {
                for (int i = 0; i < frames; ++i)
                    hands.Turn();
                return true;
            }};
}

// Turns until `done` holds, calling `drive` before each turn: it sets this
// frame's keys and buttons from what it reads of the game, as a player
// watching the screen would.
inline Step Steer(std::string what, std::function<void()> drive, std::function<bool()> done, float seconds = 5.0f)
{
    return {"steer until " + what,
            [drive = std::move(drive), done = std::move(done), seconds](PlayerHands& hands, std::string& why)
            {
                float time = 0.0f;
                while (!done())
                {
                    if (time > seconds || hands.GameOf().quit)
                    {
                        why = "not so after " + std::to_string(seconds) + " s; the top scene is \"" +
                              TopSceneName(hands.EngineOf()) + "\"";
                        return false;
                    }
                    drive();
                    hands.Turn();
                    time += hands.EngineOf().deltaTime;
                }
                return true;
            }};
}

// Down without a turn; the next waiting step lets the game see it.
inline Step Press(Button button)
{
    return {"press", [button](PlayerHands& hands, std::string&)
            {
                button.Set(hands, true);
                return true;
            }};
}

inline Step Release(Button button)
{
    return {"release", [button](PlayerHands& hands, std::string&)
            {
                button.Set(hands, false);
                return true;
            }};
}

// Down for `frames` turns, then up for two, as a hand taps or holds.
inline Step Hold(Button button, int frames = 2)
{
    return {"hold for " + std::to_string(frames) + " frames", [button, frames](PlayerHands& hands, std::string&)
            {
                button.Set(hands, true);
                for (int i = 0; i < frames; ++i)
                    hands.Turn();
                button.Set(hands, false);
                hands.Turn();
                hands.Turn();
                return true;
            }};
}

inline Step Expect(std::string what, std::function<bool()> holds)
{
    return {"expect " + what, [holds = std::move(holds)](PlayerHands&, std::string& why)
            {
                if (holds())
                    return true;
                why = "it does not hold";
                return false;
            }};
}

// Runs the steps in order; false (with a test failure naming the step) at
// the first that fails.
inline bool Play(PlayerHands& hands, const std::vector<Step>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        std::string why;
        if (!steps[i].run(hands, why))
        {
            ADD_FAILURE() << "step " << i << " (" << steps[i].what << ") failed: " << why;
            return false;
        }
        if (hands.GameOf().quit)
        {
            ADD_FAILURE() << "step " << i << " (" << steps[i].what << ") quit the program";
            return false;
        }
    }
    return true;
}
} // namespace Script
