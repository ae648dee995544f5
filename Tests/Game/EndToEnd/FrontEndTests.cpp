// The front end on the real program, each story from its own start-up with
// the intro skipped by Accept: what a player does inside every screen of the
// main menu (the how-to-play pages turned forward and back round their ring,
// a volume lowered in the options and still lowered when they open again, the
// exit question cancelled), the credits watched to their end, and the hidden
// direction sequences that open TicTacToe and Pong, both of which lead back.
// That every row opens its screen and Back leaves it is the front-end
// journey's (Tests/Game/Scenes); these stories go inside the screens.
//
// The credits run 68 s of game time. Their scroll is a function of time
// only, so the story turns the game's frame at 1/60 s throughout but draws
// only every half second of it, and every frame around its pictures.

#include "Engine/Source/AudioInterface/Audio.h"
#include "Game/EndToEnd/Directions.h"
#include "Game/EndToEnd/MatchScenario.h"
#include "Game/EndToEnd/Screenshots.h"
#include "Game/ExtraGames/PongScene.h"
#include "Game/ExtraGames/TicTacToeScene.h"
#include "Game/Rendering/CRender.h"
#include "Game/Scenes/CreditsScene.h"
#include "Game/Scenes/GameMainMenuScene.h"
#include "Game/Scenes/HowToPlayScene.h"
#include "Game/Scenes/OptionsScene.h"
#include "Game/UI/CUIContext.h"
#include "Game/UI/UISlider.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{
using namespace EndToEnd;

class FrontEndScenario : public MatchScenario
{
  protected:
    void SetUp() override
    {
        MatchScenario::SetUp();
        shots = std::make_unique<Screenshots>(game);
    }

    // The row of the main menu that has the focus; -1 when the menu is not on top.
    int FocusedRow() const
    {
        auto* menu = Top<GameMainMenuScene>();
        if (menu == nullptr)
            return -1;
        return menu->GetButtons().IndexOf(menu->world.GetComponent<CUIContext>(menu->GetContextRoot()).focused);
    }

    // The pages of the how-to-play screen that are drawn.
    std::string PagesShown() const
    {
        auto* pages = Top<HowToPlayScene>();
        if (pages == nullptr)
            return "no pages";
        std::string shown;
        const auto& members = pages->GetPages().GetMembers();
        for (size_t page = 0; page < members.size(); ++page)
            if (pages->world.GetComponent<CRender>(members[page]).visible)
                shown += std::to_string(page);
        return shown;
    }

    Step PageShown(int page)
    {
        return Expect("only page " + std::to_string(page) + " is shown",
                      [this, page] { return PagesShown() == std::to_string(page); });
    }

    // Turns of the game's frame for `seconds` of game time, drawn every `drawEvery` turns.
    static Step Pass(float seconds, int drawEvery)
    {
        return {"pass " + std::to_string(seconds) + " s", [seconds, drawEvery](PlayerHands& hands, std::string&)
                {
                    const int turns = static_cast<int>(std::lround(seconds / kFrame));
                    for (int turn = 1; turn <= turns && !hands.GameOf().quit; ++turn)
                    {
                        Game::Update(hands.GameOf());
                        if (turn % drawEvery == 0)
                            Game::Render(hands.GameOf());
                    }
                    return true;
                }};
    }

    // A screen left for a new main menu, its enter slide over.
    std::vector<Step> BackToTheMenu()
    {
        return {
            WaitForScene("Game Main Menu Scene"),
            Wait(15),
            Expect("a new menu focuses START GAME", [this] { return FocusedRow() == 0; }),
        };
    }

    // Where the menu names the build, which changes with every commit.
    inline static const Screenshots::Area kBuildName{{0.0f, 0.0f}, {300.0f, 17.0f}};

    static std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    const Button enter = Key(SDL_SCANCODE_RETURN);
    const Button back = Key(SDL_SCANCODE_ESCAPE);
    const Button down = Key(SDL_SCANCODE_DOWN);
    const Button left = Key(SDL_SCANCODE_LEFT);
    const Button right = Key(SDL_SCANCODE_RIGHT);
    std::unique_ptr<Screenshots> shots;
};

using FrontEndTest = FrontEndScenario;

TEST_F(FrontEndTest, HowToPlayPagesTurnRoundBothWaysAndTheExitQuestionIsCancelled)
{
    ASSERT_TRUE(Play(hands, Then(ToTheMainMenu(),
                                 {
                                     Expect("START GAME has the focus", [this] { return FocusedRow() == 0; }),
                                     shots->Matches("main menu", "MainMenu", {kBuildName}),
                                     Hold(down),
                                     Hold(down),
                                     Hold(down),
                                     Hold(enter), // HOW TO PLAY
                                     WaitForScene("How To Play Scene"),
                                     Wait(14),
                                     PageShown(0),
                                     Hold(right),
                                     PageShown(1),
                                     Hold(right),
                                     PageShown(2),
                                     Wait(15),
                                     shots->Matches("how to play, page 3", "HowToPlayThirdPage"),
                                     Hold(left),
                                     PageShown(1),
                                     Hold(left),
                                     PageShown(0),
                                     Hold(left),
                                     PageShown(4),
                                     Hold(right),
                                     PageShown(0),
                                     Hold(back),
                                 })));
    ASSERT_TRUE(Play(hands, Then(BackToTheMenu(),
                                 {
                                     // Back asks whether to quit; YES and NO swap, NO stays.
                                     Hold(back),
                                     WaitForScene("Exit Confirmation Scene"),
                                     Expect("the question lies over the menu",
                                            [this] { return game.engine->sceneManager.GetStack().size() == 2; }),
                                     Wait(14),
                                     Hold(left),
                                     Hold(right),
                                     shots->Matches("exit question over the menu", "ExitQuestion"),
                                     Hold(enter),
                                     WaitForScene("Game Main Menu Scene"),
                                     Expect("only the menu is left",
                                            [this] { return game.engine->sceneManager.GetStack().size() == 1; }),
                                     Wait(45), // its enter slide, then its deaf half second
                                     Hold(down),
                                     Expect("the menu answers again", [this] { return FocusedRow() == 1; }),
                                 })));
    EXPECT_FALSE(game.quit);
}

TEST_F(FrontEndTest, AVolumeLoweredInTheOptionsStaysLoweredAndTheOptionsOpenOnIt)
{
    const uint32_t music = OptionsScene::kVolumeRows[1].parameter;
    const float musicBefore = Audio::GetRTPC(music);
    ASSERT_GE(musicBefore, 20.0f) << "the music starts loud enough to be lowered twice";
    const auto sliderLowered = [this, musicBefore]
    {
        auto* options = Top<OptionsScene>();
        return options != nullptr && std::abs(options->GetSlider(1).value - (musicBefore / 100.0f - 0.2f)) < 1e-4f;
    };
    const auto kitLowered = [music, musicBefore] { return Audio::GetRTPC(music) == musicBefore - 20.0f; };
    const std::vector<Step> toTheOptions = {
        Hold(down), Hold(down), Hold(enter), WaitForScene("Options Scene"), Wait(14),
    };
    ASSERT_TRUE(Play(hands, Then(Then(ToTheMainMenu(), toTheOptions),
                                 {
                                     Hold(down), // MUSIC
                                     Hold(left),
                                     Hold(left),
                                     Expect("the music slider went down two steps", sliderLowered),
                                     Expect("the sound kit holds the lowered music", kitLowered),
                                     shots->Matches("options, music lowered", "OptionsMusicLowered"),
                                     Hold(back),
                                 })));
    ASSERT_TRUE(
        Play(hands, Then(Then(BackToTheMenu(), {Expect("the music stays lowered with the options closed", kitLowered)}),
                         Then(toTheOptions, {
                                                Expect("the options open on the lowered music", sliderLowered),
                                                Hold(back),
                                                WaitForScene("Game Main Menu Scene"),
                                            }))));
}

TEST_F(FrontEndTest, TheCreditsRollToTheirEndAndTheMenuReturnsByItself)
{
    ASSERT_TRUE(Play(hands, Then(ToTheMainMenu(),
                                 {
                                     Hold(down),
                                     Hold(down),
                                     Hold(down),
                                     Hold(down),
                                     Hold(enter),
                                     WaitForScene("Credits Scene"),
                                     Pass(20.0f, 30),
                                     Wait(1),
                                     shots->Matches("credits twenty seconds in", "CreditsMidRoll"),
                                     Pass(47.8f, 30),
                                     Expect("the credits still roll after 67.8 s",
                                            [this]
                                            {
                                                auto* credits = Top<CreditsScene>();
                                                return credits != nullptr && !credits->IsLeaving();
                                            }),
                                     WaitForScene("Game Main Menu Scene", 1.0f),
                                     Expect("the credits ended themselves",
                                            [this] { return game.engine->sceneManager.GetStack().size() == 1; }),
                                     Wait(15),
                                     shots->Shot("main menu after the credits"),
                                 })));
}

TEST_F(FrontEndTest, HiddenSequencesOpenTicTacToeAndPongAndBothLeadBack)
{
    std::vector<Step> steps = ToTheMainMenu();
    steps = Then(steps, Type(GameMainMenuScene::kTicTacToeSequence));
    steps = Then(steps,
                 {
                     WaitForScene("TicTacToe Scene"),
                     Wait(5),
                     Hold(enter), // X top left
                     Hold(right),
                     Hold(down),
                     Hold(enter), // O in the middle
                     Expect("X and O are on the board",
                            [this]
                            {
                                auto* board = Top<TicTacToeScene>();
                                return board != nullptr && board->board.cells[0] == TicTacToe::kX &&
                                       board->board.cells[4] == TicTacToe::kO && board->board.moveCount == 2;
                            }),
                     shots->Matches("tic-tac-toe, two marks", "TicTacToeTwoMarks"),
                     Hold(back),
                     WaitForScene("Game Main Menu Scene"),
                     Wait(15),
                 });
    steps = Then(steps, Type(GameMainMenuScene::kPongSequence));
    steps =
        Then(steps,
             {
                 WaitForScene("Pong Scene"),
                 Wait(14),
                 Expect("the ball is in play",
                        [this]
                        {
                            auto* pong = Top<PongScene>();
                            return pong != nullptr && pong->world.GetComponent<CTransform>(pong->ball).GetPosition() !=
                                                          glm::vec2(320.0f, 180.0f);
                        }),
                 shots->Shot("pong, a moment in"),
                 Hold(back),
                 WaitForScene("Game Main Menu Scene"),
                 Expect("only the menu is left", [this] { return game.engine->sceneManager.GetStack().size() == 1; }),
                 Wait(15),
                 shots->Shot("main menu after pong"),
             });
    ASSERT_TRUE(Play(hands, steps));
}
} // namespace
