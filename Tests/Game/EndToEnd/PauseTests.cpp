// The pause in a running Classic round on the real program: the keyboard's
// pause key stops everything (the players stay where they stood for a second
// however the keys are held), the same key resumes and play moves on, losing
// the window's focus pauses on its own, and EXIT TO MENU with CONFIRM ends
// the match and its music: a new match of the mode starts at the player
// select with the same players.

#include "Engine/Source/Core/FlagRegistry.h"
#include "Game/EndToEnd/MatchScenario.h"
#include "Game/Match/WinnerScene.h"

#include <cmath>

namespace
{
using namespace EndToEnd;
using PauseTest = MatchScenario;

bool MatchMusicPlaying()
{
    const auto flag = FlagRegistry().find(kMatchMusicPlaying);
    return flag != FlagRegistry().end() && flag->second.value;
}

TEST_F(PauseTest, PauseFreezesTheRoundResumeGoesOnFocusLossPausesAndExitEndsTheMatch)
{
    ASSERT_TRUE(Play(hands, ToTheArena(0)));
    const Button pause = Key(SDL_SCANCODE_P);
    const Button right = Key(SDL_SCANCODE_D);

    glm::vec2 mine{}, theirs{};
    const auto note = [&]
    {
        mine = *PlayerAt(true);
        theirs = *PlayerAt(false);
        return true;
    };
    const auto stayed = [&] { return *PlayerAt(true) == mine && *PlayerAt(false) == theirs; };
    const auto iMoved = [&] { return std::abs(PlayerAt(true)->x - mine.x) > 8.0f; };

    ASSERT_TRUE(Play(hands, {
                               Expect("the match music plays", MatchMusicPlaying),
                               Press(right),
                               Wait(20),
                               Hold(pause),
                               WaitForScene("Pause Scene"),
                               Wait(10), // whatever was under way when the pause came
                               Expect("positions noted", note),
                               Wait(60), // still holding right
                               Expect("both players stayed where they stood", stayed),
                               Release(right),
                               Wait(30),
                               Hold(pause),
                               WaitForScene("Arena Scene"),
                               Expect("positions noted", note),
                           }));
    // Spawn points are dealt at random: run towards the level's middle, away
    // from any wall the player may stand against.
    const Button inwards = Key(mine.x < Arena()->GetLevelSize().x / 2.0f ? SDL_SCANCODE_D : SDL_SCANCODE_A);
    ASSERT_TRUE(Play(hands, {
                               Press(inwards),
                               WaitUntil("the keyboard player runs again", iMoved, 2.0f),
                               Release(inwards),
                           }));

    // The window loses its focus: the round pauses by itself.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&lost), 1) << SDL_GetError();
    ASSERT_TRUE(Play(hands, {WaitForScene("Pause Scene", 1.0f)}));
    // A new match of the mode with the same players.
    ASSERT_TRUE(Play(hands, ExitThroughThePauseMenu()));
    ASSERT_TRUE(Play(hands, {
                               Expect("the match music stopped", [] { return !MatchMusicPlaying(); }),
                               Expect("only the player select is on the stack",
                                      [&] { return game.engine->sceneManager.GetStack().size() == 1; }),
                               Expect("the keyboard player keeps its panel",
                                      [&]
                                      {
                                          auto* select = dynamic_cast<PlayerSelectScene*>(
                                              game.engine->sceneManager.GetTopScene());
                                          return select != nullptr && select->FindPanel(KeyboardId()) != nullptr;
                                      }),
                           }));
}
} // namespace
