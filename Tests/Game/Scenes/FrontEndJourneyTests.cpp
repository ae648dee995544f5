// One player's way through the front end on the real program, in a process
// of its own (an engine is built once per process): the game's own start-up
// on a copy of the asset tree, keys from SDL key events over a
// FakeInputStateSource installed before the first frame, a pad from an SDL
// virtual controller, frames at the clock's own pace. The intro is skipped,
// every front-end row is visited and left, the pad takes over, and EXIT GAME
// with YES ends the program, which then shuts down cleanly.

#include "Engine/Renderer/Support/GpuTest.h"
#include "Engine/Source/Core/Engine.h"
#include "Engine/Source/Core/GameApplication.h"
#include "Game/Scenes/CreditsScene.h"
#include "Game/Scenes/ExitConfirmationScene.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Game/Scenes/GameModeSelectScene.h"
#include "Game/Scenes/HowToPlayScene.h"
#include "Game/Scenes/IntroScene.h"
#include "Game/Scenes/OptionsScene.h"
#include "Game/Support/PlayerHands.h"
#include "Support/TestSupport.h"

#include <SDL2/SDL.h>
#include <functional>
#include <gtest/gtest.h>

namespace
{
class FrontEndJourneyTest : public GpuTest::Test
{
  protected:
    void SetUp() override { PlayerHands::PrepareProgramFolder(root); }

    void Turn() { hands.Turn(); }
    template <typename T> bool TopIs() const { return hands.TopIs<T>(); }
    bool TurnUntil(const std::function<bool()>& done, float seconds = 3.0f) { return hands.TurnUntil(done, seconds); }
    void Settle(float seconds = 0.8f) { hands.Settle(seconds); }
    void Press(SDL_Scancode scancode) { hands.Press(scancode); }
    void Press(VirtualController& pad, SDL_GameControllerButton button) { hands.Press(pad, button); }

    TestSupport::TempDir root{"korvane-front-end-journey"};
    Game game{};
    PlayerHands hands{game};
};

TEST_F(FrontEndJourneyTest, SkipTheIntroVisitEveryScreenThenQuitWithThePad)
{
    Game::Startup(game);
    ASSERT_NE(game.engine, nullptr);
    hands.InstallKeyboard();

    Turn();
    ASSERT_TRUE(TopIs<IntroScene>());
    Settle(0.3f);
    for (int skip = 0; skip < 4; ++skip) // to B, to C, to D, then out
        Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(TurnUntil([&] { return TopIs<GameMainMenuScene>(); }));
    EXPECT_EQ(game.engine->sceneManager.GetStack().size(), 1u) << "the intro's replace took NoScene off too";
    Settle();

    struct Visit
    {
        const char* row;
        int downs;
        std::function<bool()> opened;
    };
    const Visit visits[] = {
        {"START GAME", 0, [&] { return TopIs<GameModeSelectScene>(); }},
        {"OPTIONS", 2, [&] { return TopIs<OptionsScene>(); }},
        {"HOW TO PLAY", 3, [&] { return TopIs<HowToPlayScene>(); }},
        {"CREDITS", 4, [&] { return TopIs<CreditsScene>(); }},
    };
    for (const Visit& visit : visits)
    {
        SCOPED_TRACE(visit.row);
        for (int i = 0; i < visit.downs; ++i)
            Press(SDL_SCANCODE_DOWN);
        Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(TurnUntil(visit.opened));
        Settle();
        Press(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(TurnUntil([&] { return TopIs<GameMainMenuScene>(); }));
        Settle();
    }

    VirtualController pad;
    ASSERT_TRUE(TurnUntil([&] { return hands.Opened(pad); }));
    Settle(0.3f);
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_UP); // wraps to EXIT GAME
    Press(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(TurnUntil([&] { return TopIs<ExitConfirmationScene>(); }));
    EXPECT_EQ(game.engine->sceneManager.GetStack().size(), 2u) << "the question lies over the menu";
    Settle();
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT); // NO to YES
    ASSERT_FALSE(game.quit);
    // YES sets the engine's flag; the frame after it ends the loop.
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(TurnUntil([&] { return game.quit; }, 0.5f));

    Game::Shutdown(game);
    EXPECT_TRUE(game.engine->sceneManager.GetStack().empty());
    EXPECT_EQ(Input::InputManager::Get(), nullptr);
}
} // namespace
