#pragma once
// The fixture of a match scenario: the game's own start-up on a copy of the
// asset tree with its own save folder, the keyboard behind a fake key state,
// a virtual pad, the frame step fixed at 1/60 s and `rand` seeded. The way
// from the intro to a running arena with the pad and the keyboard joined is
// one table, for the scenarios that play a round. One scenario per test
// program: the engine is built once per process.

#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/ECS/CTransform.h"
#include "Engine/Source/ECS/Query.h"
#include "Game/EndToEnd/Script.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/ControlsScene.h"
#include "Game/Match/PlayerSelectScene.h"
#include "Game/Players/CPlayer.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace EndToEnd
{
using namespace Script;

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr unsigned kSeed = 4100;

class MatchScenario : public GpuTest::Test
{
  protected:
    void SetUp() override
    {
        PlayerHands::PrepareProgramFolder(root);
        Game::Startup(game);
        hands.InstallKeyboard();
        pad = std::make_unique<VirtualController>();
        game.engine->fixedDeltaTime = kFrame;
        std::srand(kSeed);
    }

    void TearDown() override
    {
        pad.reset();
        Game::Shutdown(game);
    }

    ArenaScene* Arena() const
    {
        for (IScene* scene : game.engine->sceneManager.GetStack())
            if (auto* arena = dynamic_cast<ArenaScene*>(scene))
                return arena;
        return nullptr;
    }

    int32_t KeyboardId() const
    {
        return static_cast<Input::WindowsInputManager*>(Input::InputManager::Get())->GetKeyboardDeviceId();
    }

    // Where the live player of the keyboard (or else of the pad) stands.
    std::optional<glm::vec2> PlayerAt(bool keyboard) const
    {
        std::optional<glm::vec2> at;
        ArenaScene* arena = Arena();
        if (arena == nullptr)
            return at;
        X::Internal::Query<CPlayer, CTransform>::ForEach(arena->world,
                                                         [&](X::Entity, CPlayer& player, CTransform& transform)
                                                         {
                                                             if ((player.playerId == KeyboardId()) == keyboard)
                                                                 at = transform.GetPosition();
                                                         });
        return at;
    }

    // From the intro to a running round of the mode on the given row of the
    // mode select: the pad joins first, the keyboard second, both ready up,
    // the keyboard passes the controls.
    std::vector<Step> ToTheArena(int modeRow)
    {
        const Button enter = Key(SDL_SCANCODE_RETURN);
        const Button padA = Pad(*pad, SDL_CONTROLLER_BUTTON_A);
        std::vector<Step> steps = {
            WaitForScene("Intro Scene"),
            WaitUntil("the pad is open", [this] { return hands.Opened(*pad); }),
            Wait(20),
            Hold(enter), Hold(enter), Hold(enter), Hold(enter), // through the intro's cards
            WaitForScene("Game Main Menu Scene"),
            Wait(50),
            Hold(enter), // START GAME
            WaitForScene("GameMode Select Scene"),
            Wait(50),
        };
        for (int row = 0; row < modeRow; ++row)
            steps.push_back(Hold(Key(SDL_SCANCODE_DOWN)));
        const std::vector<Step> rest = {
            Hold(enter),
            WaitForScene("Player Select Scene"),
            Wait(50),
            Hold(padA), // the pad joins
            Hold(enter), // the keyboard joins
            Expect("the keyboard has a panel",
                   [this]
                   {
                       auto* select = dynamic_cast<PlayerSelectScene*>(game.engine->sceneManager.GetTopScene());
                       return select != nullptr && select->FindPanel(KeyboardId()) != nullptr;
                   }),
            Hold(padA), // READY
            Hold(enter), // READY
            WaitForScene("Controls Scene"),
            WaitUntil("the controls picture has faded in",
                      [this]
                      {
                          auto* controls = dynamic_cast<ControlsScene*>(game.engine->sceneManager.GetTopScene());
                          return controls != nullptr && controls->IsReady();
                      }),
            Hold(enter),
            WaitForScene("Arena Scene"),
            WaitUntil("both players stand in the arena", [this] { return PlayerAt(true) && PlayerAt(false); }),
            WaitUntil("the round runs", [this] { return Arena() != nullptr && Arena()->IsRoundRunning(); }, 8.0f),
        };
        steps.insert(steps.end(), rest.begin(), rest.end());
        return steps;
    }

    // On the pause menu: EXIT TO MENU, then CONFIRM. The match ends and a new
    // one of the mode starts at the player select.
    static std::vector<Step> ExitThroughThePauseMenu()
    {
        const Button down = Key(SDL_SCANCODE_DOWN);
        const Button enter = Key(SDL_SCANCODE_RETURN);
        return {
            Wait(30),
            Hold(down), // CONTROLS
            Hold(down), // EXIT TO MENU
            Hold(enter),
            Wait(10),
            Hold(down), // KEEP PLAYING to CONFIRM
            Hold(enter),
            WaitForScene("Player Select Scene", 5.0f),
        };
    }

    TestSupport::TempDir root{"korvane-e2e-match"};
    Game game{};
    PlayerHands hands{game};
    std::unique_ptr<VirtualController> pad; // plugged in before the first frame
};
} // namespace EndToEnd
