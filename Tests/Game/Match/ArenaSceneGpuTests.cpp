// The arena and its pause through the real frame, in a Classic match (see
// ArenaTestGame.h for the game the tests drive).

#include "ArenaTestGame.h"

#include <SDL2/SDL.h>

namespace
{
using ArenaTest::Actions;
using ArenaTest::ArenaSceneTest;
using ArenaTest::Grabber;
using ArenaTest::kStep;

TEST_F(ArenaSceneTest, GetsALevelAndItsPlayersAtDistinctSpawnPointsWithShadows)
{
    ASSERT_NE(arena->GetTileMap(), nullptr);
    EXPECT_FALSE(Shadows().GetStrip().empty()) << "the level's platforms cast shadows";
    std::set<std::pair<float, float>> spots;
    for (const int32_t id : {0, 1})
    {
        const X::Entity player = arena->GetPlayerManager().GetPlayerEntity(id);
        ASSERT_FALSE(player.IsNull()) << id;
        const glm::vec2 p = arena->world.GetComponent<CTransform>(player).GetPosition();
        spots.insert({p.x, p.y});
        EXPECT_FALSE(arena->IsOutsideLevel(p));
    }
    EXPECT_EQ(spots.size(), 2u);
    EXPECT_GE(arena->GetPlayerManager().spawnPoints.size(), 4u) << "respawns pick from every spawn point";
}

TEST_F(ArenaSceneTest, TheSameSeedDealsTheSameSpawnsAgain)
{
    // A seeded run repeats: the level, the order of the spawn points and the
    // player on each come from the C generator.
    const auto deal = [this]
    {
        std::vector<glm::vec2> dealt;
        for (const Tiles::SpawnPoint& spawn : arena->GetPlayerManager().spawnPoints)
            dealt.push_back(spawn.point);
        for (const int32_t id : {0, 1})
            dealt.push_back(
                arena->world.GetComponent<CTransform>(arena->GetPlayerManager().GetPlayerEntity(id)).GetPosition());
        return std::pair{arena->GetTileMap(), dealt};
    };
    const auto first = deal();
    SceneManager::ReplaceScenes(&engine->sceneManager, SceneId::Of<NoScene>());
    Frame();
    std::srand(4100);
    SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ArenaScene>());
    Frame();
    arena = Top<ArenaScene>();
    ASSERT_NE(arena, nullptr);
    const auto second = deal();
    EXPECT_EQ(second.first, first.first) << "the same level";
    EXPECT_EQ(second.second, first.second) << "the same spawn points in the same order, the same player on each";
}

TEST_F(ArenaSceneTest, ReadyThenGoOnTheRoundStartAndGoGoesHalfASecondLater)
{
    int starts = 0;
    const Delegate::EventHandle handle = RoundStartEvent.Subscribe(&starts, +[](int* n) { ++*n; });
    // The enter slide (0.2 s) holds everything: "READY?" has not begun counting.
    Frames(11);
    EXPECT_TRUE(HasUiEntity("Ready"));
    EXPECT_FALSE(arena->IsRoundRunning());
    // 2.0 s of "READY?" after the slide: the round starts at 2.2 s.
    int frame = 11;
    while (!arena->IsRoundRunning() && frame < 200)
    {
        Frame();
        ++frame;
        EXPECT_EQ(starts, arena->IsRoundRunning() ? 1 : 0);
    }
    EXPECT_GE(frame, 131);
    EXPECT_LE(frame, 134);
    EXPECT_EQ(starts, 1);
    Frame(); // the ready text goes at the end of the frame that started the round
    EXPECT_FALSE(HasUiEntity("Ready"));
    EXPECT_TRUE(HasUiEntity("Go"));
    Frames(26); // 0.45 s after the start
    EXPECT_TRUE(HasUiEntity("Go"));
    Frames(4); // 0.517 s
    EXPECT_FALSE(HasUiEntity("Go"));
    RoundStartEvent.Unsubscribe(handle);
}

TEST_F(ArenaSceneTest, DestroyedDuringReadyItLeavesNoTimerAndNoShadows)
{
    Frames(30);
    ASSERT_EQ(Delegate::GetCountdownQueue(ArenaScene::kRoundStartQueue).Size(), 1u);
    SceneManager::PopScene(&engine->sceneManager);
    Frame();
    EXPECT_EQ(Delegate::GetCountdownQueue(ArenaScene::kRoundStartQueue).Size(), 0u);
    EXPECT_TRUE(Shadows().GetStrip().empty());
}

TEST_F(ArenaSceneTest, TheEndCountdownAndItsExitLeadToTheFinishedEvent)
{
    int finished = 0;
    const Delegate::EventHandle handle = arena->onNext.Subscribe(&finished, +[](int* n) { ++*n; }, 5);
    RunToGo();
    arena->SetTimeLimit(-1.0f);
    Frames(60);
    arena->SetTimeLimit(-1.0f); // a second deciding kill: the countdown goes on
    Frames(26);                 // 1.433 s
    EXPECT_FALSE(arena->IsLeaving());
    Frames(6); // 1.533 s
    EXPECT_TRUE(arena->IsLeaving());
    EXPECT_EQ(finished, 0);
    // The exit slide's 0.2 s, then the finished event once.
    // The exit slide's 0.2 s, then the finished event once, on which the
    // match moves on and the arena is popped.
    for (int i = 0; i < 14 && finished == 0; ++i)
        Frame();
    EXPECT_EQ(finished, 1);
    (void)handle; // the arena, and its event, are gone
    Frame();
    EXPECT_EQ(CountOnStack<ArenaScene>(), 0);
}

TEST_F(ArenaSceneTest, ATimeLimitOfZeroStartsTheExitOnTheNextFrame)
{
    RunToGo();
    arena->SetTimeLimit(0.0f);
    EXPECT_FALSE(arena->IsLeaving());
    Frame();
    EXPECT_TRUE(arena->IsLeaving());
}

TEST_F(ArenaSceneTest, F1EndsTheRoundAtOnceAndScoresNothing)
{
    RunToGo();
    // The game reads the keyboard from SDL's own key array at every refresh;
    // the test presses F1 there, as the key's event would.
    auto* keys = const_cast<Uint8*>(SDL_GetKeyboardState(nullptr));
    keys[SDL_SCANCODE_F1] = 1;
    Frame();
    keys[SDL_SCANCODE_F1] = 0;
    EXPECT_TRUE(arena->IsLeaving()) << "the exit slide starts in the frame F1 is pressed";
    EXPECT_FALSE(arena->IsRoundEnding()) << "no round end was declared";
    for (const auto& [id, record] : mode->scores)
        EXPECT_EQ(record.score, 0u) << id;
    int finished = 0;
    const Delegate::EventHandle handle = arena->onNext.Subscribe(&finished, +[](int* n) { ++*n; }, 5);
    for (int i = 0; i < 14 && finished == 0; ++i)
        Frame();
    EXPECT_EQ(finished, 1);
    (void)handle;
}

TEST_F(ArenaSceneTest, APlayerOutsideTheLevelIsDamagedEveryFrame)
{
    RunToGo();
    const X::Entity player = arena->GetPlayerManager().GetPlayerEntity(1);
    const glm::vec2 size = glm::vec2(arena->GetTileMap()->GetGridSize()) * Tiles::Tilemap::GetTileSize();
    EXPECT_FALSE(arena->IsOutsideLevel({0.0f, 100.0f}));
    EXPECT_FALSE(arena->IsOutsideLevel({size.x, 100.0f}));
    EXPECT_TRUE(arena->IsOutsideLevel({size.x + 1.0f, 100.0f}));
    arena->world.GetComponent<CTransform>(player).SetPosition({-200.0f, 100.0f});
    const int32_t before = arena->world.GetComponent<CHealth>(player).health;
    arena->DamagePlayersOutOfBounds();
    EXPECT_LT(arena->world.GetComponent<CHealth>(player).health, before);
}

TEST_F(ArenaSceneTest, OnePauseAtATimeWhateverAsksInTheFrame)
{
    RunToGo();
    // Two pads in one frame, then a focus loss on top: one pause, the first asker's.
    EXPECT_TRUE(arena->RequestPause(1));
    EXPECT_FALSE(arena->RequestPause(0));
    mode->OnPauseRequested();
    Frame();
    EXPECT_EQ(CountOnStack<PauseScene>(), 1);
    EXPECT_EQ(arena->GetPausingDevice(), 1);
    // While it is on top nothing more is pushed, by the mode or the arena.
    mode->OnPauseRequested();
    EXPECT_FALSE(arena->RequestPause(0));
    Frame();
    EXPECT_EQ(CountOnStack<PauseScene>(), 1);
}

TEST_F(ArenaSceneTest, TwoPadsPressingStartInOneFrameOpenOnePauseAndItsPadClosesIt)
{
    RunToGo();
    VirtualController first;
    VirtualController second;
    Frame(); // both announced: the arena's context goes onto them
    auto& input = *static_cast<Input::WindowsInputManager*>(Input::InputManager::Get());
    const int32_t a = input.FindControllerSlot(first.InstanceId());
    const int32_t b = input.FindControllerSlot(second.InstanceId());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    first.SetButton(SDL_CONTROLLER_BUTTON_START, true);
    second.SetButton(SDL_CONTROLLER_BUTTON_START, true);
    Frame();
    first.SetButton(SDL_CONTROLLER_BUTTON_START, false);
    second.SetButton(SDL_CONTROLLER_BUTTON_START, false);
    Frame();
    EXPECT_EQ(CountOnStack<PauseScene>(), 1);
    EXPECT_EQ(arena->GetPausingDevice(), std::min(a, b)) << "the first device in id order wins";

    VirtualController& pauser = a < b ? first : second;
    pauser.SetButton(SDL_CONTROLLER_BUTTON_START, true);
    Frame();
    pauser.SetButton(SDL_CONTROLLER_BUTTON_START, false);
    Frame();
    EXPECT_EQ(Top<ArenaScene>(), arena);
    EXPECT_EQ(CountOnStack<PauseScene>(), 0);
}

TEST_F(ArenaSceneTest, AFocusLossPauseNamesNoOneAndAnyoneClosesIt)
{
    Frames(20); // during "READY?"
    mode->OnPauseRequested();
    Frame();
    PauseScene* pause = Top<PauseScene>();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(arena->GetPausingDevice(), -1);
    Frame();
    EXPECT_EQ(pause->world.GetComponent<CTextBox>(pause->Find("Who Paused?")).text, "");
    pause->HandleInput(3, Actions({"ACTION_Start"}));
    Frame();
    EXPECT_EQ(Top<ArenaScene>(), arena);
}

TEST_F(ArenaSceneTest, APauseDuringReadyHoldsTheTimeThatIsLeft)
{
    Frames(72); // 1.0 s of "READY?" left
    mode->OnPauseRequested();
    Frame();
    PauseScene* pause = Top<PauseScene>();
    ASSERT_NE(pause, nullptr);
    Frames(180); // three seconds paused
    EXPECT_FALSE(arena->IsRoundRunning());
    pause->Close();
    Frame();
    ASSERT_EQ(Top<ArenaScene>(), arena);
    Frames(56);
    EXPECT_FALSE(arena->IsRoundRunning());
    Frames(8);
    EXPECT_TRUE(arena->IsRoundRunning());
}

TEST_F(ArenaSceneTest, NoPauseOnceTheExitHasBegun)
{
    RunToGo();
    arena->SetTimeLimit(0.0f);
    Frame();
    ASSERT_TRUE(arena->IsLeaving());
    mode->OnPauseRequested();
    EXPECT_FALSE(arena->RequestPause(0));
    Frame();
    EXPECT_EQ(CountOnStack<PauseScene>(), 0);
}

TEST_F(ArenaSceneTest, OnlyThePausingDeviceClosesWithBackOrStartAndThePauseClosesOnce)
{
    RunToGo();
    ASSERT_TRUE(arena->RequestPause(1));
    Frame();
    PauseScene* pause = Top<PauseScene>();
    ASSERT_NE(pause, nullptr);
    pause->HandleInput(0, Actions({"ACTION_Start"}));
    pause->HandleInput(0, Actions({"ACTION_Back"}));
    Frame();
    EXPECT_EQ(Top<PauseScene>(), pause) << "another device's Back and Start do nothing";

    // CONTINUE plus Start, and a second pad's Back, all in one frame: one pop.
    pause->HandleInput(0, Actions({"ACTION_Accept"})); // CONTINUE is the default entry
    pause->HandleInput(1, Actions({"ACTION_Start"}));
    pause->HandleInput(1, Actions({"ACTION_Back"}));
    Frame();
    EXPECT_EQ(Top<ArenaScene>(), arena) << "the arena is left on the stack";
    EXPECT_EQ(CountOnStack<ArenaScene>(), 1);
}

TEST_F(ArenaSceneTest, PausedByNamesThePlayerWithTheBracketsInTheirColour)
{
    RunToGo();
    ASSERT_TRUE(arena->RequestPause(1));
    Frame();
    PauseScene* pause = Top<PauseScene>();
    ASSERT_NE(pause, nullptr);
    Frame(kStep, true);
    const CTextBox& text = pause->world.GetComponent<CTextBox>(pause->Find("Who Paused?"));
    EXPECT_EQ(text.text, "Paused by [P2]");
    const glm::vec4 colour = arena->GetPlayerManager().GetPlayerColor(1);
    ASSERT_EQ(text.colours.size(), text.text.size());
    EXPECT_EQ(text.colours[10], colour);
    EXPECT_EQ(text.colours[13], colour);
    EXPECT_EQ(text.colours[11], glm::vec4(1.0f));
}

TEST_F(ArenaSceneTest, ThePauseThawsOnlyWhatItFrozeAndWhatStillLives)
{
    RunToGo();
    // An emitter paused before the pause, and a player gone in the pausing frame.
    X::Entity pausedEmitter;
    X::Internal::Query<CParticleEmitter>::ForEach(arena->world,
                                                  [&](X::Entity e, CParticleEmitter& emitter)
                                                  {
                                                      emitter.paused = true;
                                                      pausedEmitter = e;
                                                  });
    ASSERT_FALSE(pausedEmitter.IsNull()) << "the rain";
    const X::Entity victim = arena->GetPlayerManager().GetPlayerEntity(0);
    ASSERT_TRUE(arena->RequestPause(1));
    Frame();
    PauseScene* pause = Top<PauseScene>();
    ASSERT_NE(pause, nullptr);
    bool frozeVictim = false;
    for (const PauseScene::FrozenFlag& flag : pause->GetFrozen())
        frozeVictim |= flag.space == &arena->world && flag.entity == victim;
    EXPECT_TRUE(frozeVictim);
    arena->world.DestroyEntity(victim);
    Frame(); // gone at the end of this frame, while paused
    int running = 0;
    X::Internal::Query<CAnimation>::ForEach(arena->world, [&](X::Entity, CAnimation& a) { running += a.paused ? 0 : 1; });
    EXPECT_EQ(running, 0);

    pause->HandleInput(1, Actions({"ACTION_Accept"})); // CONTINUE
    Frame();
    ASSERT_EQ(Top<ArenaScene>(), arena);
    EXPECT_TRUE(arena->world.GetComponent<CParticleEmitter>(pausedEmitter).paused);
    X::Internal::Query<CAnimation>::ForEach(arena->world, [&](X::Entity, CAnimation& a) { EXPECT_FALSE(a.paused); });
}

TEST_F(ArenaSceneTest, ConfirmStartsANewMatchOfTheSameModeWithTheSamePlayers)
{
    RunToGo();
    ASSERT_TRUE(arena->RequestPause(0));
    Frame();
    PauseScene* pause = Top<PauseScene>();
    ASSERT_NE(pause, nullptr);
    pause->HandleInput(0, Actions({"ACTION_Down"}));
    pause->HandleInput(0, Actions({"ACTION_Down"}));
    pause->HandleInput(0, Actions({"ACTION_Accept"})); // EXIT TO MENU: KEEP PLAYING takes the focus
    pause->HandleInput(0, Actions({"ACTION_Down"}));
    pause->HandleInput(0, Actions({"ACTION_Accept"})); // CONFIRM
    ASSERT_TRUE(pause->IsLeaving());
    pause->HandleInput(0, Actions({"ACTION_Back"})); // closing after CONFIRM does nothing
    const KorvaneGameMode* old = mode;
    const std::vector<PlayerInfo> players = mode->players;
    for (int i = 0; i < 20 && engine->gameModeHolder->GetCurrentMode() == old; ++i)
        Frame();
    auto* next = dynamic_cast<KorvaneGameMode*>(engine->gameModeHolder->GetCurrentMode());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, old);
    EXPECT_EQ(next->GetModeIndex(), 0);
    ASSERT_EQ(next->players.size(), players.size());
    for (size_t i = 0; i < players.size(); ++i)
        EXPECT_EQ(next->players[i].id, players[i].id);
    EXPECT_EQ(CountOnStack<ArenaScene>(), 0);
    mode = next;
}
TEST_F(ArenaSceneTest, CapturesOfARoundAtGoAndOfThePauseOverItWithControlsLit)
{
    // The fighters at the level's outermost spawn points (the arena deals
    // them at random), in the Factory.
    constexpr Golden::Tolerance kRain{8, 2500};
    std::vector<Tiles::SpawnPoint> points = arena->GetPlayerManager().spawnPoints;
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.point.x < b.point.x; });
    const glm::vec2 spots[] = {points.front().point, points.back().point};
    for (const int32_t id : {0, 1})
    {
        const X::Entity player = arena->GetPlayerManager().GetPlayerEntity(id);
        arena->world.GetComponent<CTransform>(player).SetPosition(spots[id]);
        arena->world.GetComponent<CPhysics>(player).velocity = glm::vec2(0.0f);
    }
    RunToGo();
    Frames(3, true);
    // The raindrops come from the C generator, which the tests before this
    // one in the program also draw from: they may fall elsewhere (about 1500
    // pixels of the frame); the fighters, the level, the signs and the menu
    // may not.
    Frame(kStep, true);
    EXPECT_TRUE(Golden::MatchesGolden(Grabber()->LastFrame(), "ArenaRoundGo", kRain));

    ASSERT_TRUE(arena->RequestPause(0));
    Frame();
    PauseScene* pause = Top<PauseScene>();
    ASSERT_NE(pause, nullptr);
    pause->HandleInput(0, Actions({"ACTION_Down"}));
    // The version line names the build; the picture should not.
    X::Internal::Query<CTextBox>::ForEach(pause->world,
                                          [](X::Entity, CTextBox& box)
                                          {
                                              if (box.text.starts_with("build ") || box.text.starts_with("version "))
                                                  box.SetText("version 1.0.0");
                                          });
    Frames(12, true);
    EXPECT_TRUE(Golden::MatchesGolden(Grabber()->LastFrame(), "ArenaPauseControls", kRain));
}
} // namespace
