// An Oddball match through the real frame (see ArenaTestGame.h for the game
// the tests drive): the ball on its tile, the pick-up, the ball knocked loose
// or respawned, the hold counters and the round a full hold wins.

#include "ArenaTestGame.h"

#include "Engine/Source/ECS/CHierarchy.h"
#include "Engine/Source/Physics/CollisionInfo.h"
#include "Game/Levels/OddballSpawnTile.h"
#include "Game/Match/OddballGameMode.h"
#include "Game/Match/OddballRules.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Players/CParticlePhysics.h"
#include "Game/Players/CPlayer.h"
#include "Game/Players/ParticlePhysicsSystem.h"

#include <glm/geometric.hpp>

namespace
{
using ArenaTest::ArenaSceneTest;

class OddballTest : public ArenaSceneTest
{
  protected:
    int ModeIndex() const override { return 2; }

    OddballGameMode& Oddball() const { return *static_cast<OddballGameMode*>(mode); }
    X::Entity Player(int32_t id) const { return arena->GetPlayerManager().GetPlayerEntity(id); }
    CTransform& TransformOf(X::Entity entity) const { return arena->world.GetComponent<CTransform>(entity); }
    X::Entity Ball() const { return Oddball().ballEntity; }

    std::vector<glm::vec2> BallTiles() const
    {
        std::vector<glm::vec2> points;
        for (std::vector<OddballSpawnTile>* layer : arena->GetTileMap()->GetLayerTiles<OddballSpawnTile>())
            for (const OddballSpawnTile& tile : *layer)
                points.push_back(tile.point);
        return points;
    }
    // The distance from the point to the nearest oddball tile.
    float FromNearestTile(glm::vec2 point) const
    {
        float nearest = 1e9f;
        for (const glm::vec2 tile : BallTiles())
            nearest = std::min(nearest, glm::distance(tile, point));
        return nearest;
    }

    int CountNamed(const char* name) const
    {
        int n = 0;
        X::Internal::Query<CName>::ForEach(arena->world,
                                           [&](X::Entity e, CName& c)
                                           {
                                               if (c.name == name && arena->world.IsValid(e))
                                                   ++n;
                                           });
        return n;
    }

    std::string CounterText(int32_t id) const
    {
        const X::Entity root = Oddball().hudRoots.at(id);
        const X::Entity counter = arena->ui.GetComponent<CHierarchy>(root).FindChildByName("ScoreCounter");
        return arena->ui.GetComponent<CTextBox>(counter).text;
    }

    // Holds the ball still on the player until a physics step hands it over
    // (the physics steps at 30 Hz, so not in every frame at 60).
    void PickUp(int32_t id)
    {
        for (int i = 0; i < 4 && Oddball().holder != id; ++i)
        {
            ASSERT_FALSE(Ball().IsNull());
            TransformOf(Ball()).SetPosition(TransformOf(Player(id)).GetPosition());
            arena->world.GetComponent<CParticlePhysics>(Ball()).velocity = glm::vec2(0.0f);
            Frame();
        }
        ASSERT_EQ(Oddball().holder, id);
    }

    // A point above the ball's tile where the ball's box is clear of the
    // level, with room below it to fall.
    glm::vec2 InTheAirAbove(glm::vec2 tile) const
    {
        const glm::vec2 box{25.0f, 25.0f};
        for (float up = 30.0f; up < 200.0f; up += 5.0f)
        {
            const glm::vec2 p = tile + glm::vec2(0.0f, up);
            if (!ParticlePhysicsSystem::BoxHitsSolid(*arena->GetTileMap(), p, box) &&
                !ParticlePhysicsSystem::BoxHitsSolid(*arena->GetTileMap(), p - glm::vec2(0.0f, 20.0f), box))
                return p;
        }
        return tile;
    }
};

TEST_F(OddballTest, TheBallWaitsOnAnOddballTileAndStaysStillUntilGo)
{
    ASSERT_FALSE(BallTiles().empty()) << "the official Oddball levels have oddball tiles";
    ASSERT_FALSE(Ball().IsNull());
    EXPECT_LT(FromNearestTile(TransformOf(Ball()).GetPosition()), 0.01f);
    EXPECT_TRUE(arena->world.GetComponent<CParticlePhysics>(Ball()).paused);
    EXPECT_EQ(Oddball().hudRoots.size(), 2u);

    // Lifted into the air, it still hangs there through "READY?".
    const glm::vec2 air = InTheAirAbove(TransformOf(Ball()).GetPosition());
    ASSERT_NE(air, TransformOf(Ball()).GetPosition()) << "room above the tile";
    TransformOf(Ball()).SetPosition(air);
    Frames(60);
    EXPECT_EQ(TransformOf(Ball()).GetPosition(), air);
    EXPECT_EQ(CounterText(0), ":25");
    RunToGo();
    Frames(10);
    EXPECT_LT(TransformOf(Ball()).GetPosition().y, air.y) << "it falls once the round runs";
}

TEST_F(OddballTest, TheSameSeedPutsTheBallOnTheSameTile)
{
    // A seeded run repeats: the ball's tile comes from the C generator.
    ASSERT_GE(BallTiles().size(), 2u) << "a level with a choice of tiles";
    const auto placed = [this](unsigned seed)
    {
        arena->world.DestroyEntity(Ball());
        std::srand(seed);
        Oddball().SpawnBall(OddballGameMode::kRandomTile, {0.0f, 0.0f});
        return TransformOf(Ball()).GetPosition();
    };
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(seed);
        const glm::vec2 first = placed(seed);
        EXPECT_EQ(placed(seed), first);
    }
}

TEST_F(OddballTest, OfTwoTouchesInOneStepTheFirstTakesTheBall)
{
    RunToGo();
    const X::Entity ball = Ball();
    // Both fighters on the ball in the same physics step (30 Hz: one of two frames).
    const glm::vec2 spot = TransformOf(Player(0)).GetPosition();
    for (int i = 0; i < 4 && Oddball().holder == -1; ++i)
    {
        TransformOf(Player(1)).SetPosition(spot);
        TransformOf(ball).SetPosition(spot);
        arena->world.GetComponent<CParticlePhysics>(ball).velocity = glm::vec2(0.0f);
        Frame();
    }
    const int32_t first = Oddball().holder;
    ASSERT_TRUE(first == 0 || first == 1);
    EXPECT_TRUE(Oddball().ballHeld);
    EXPECT_TRUE(Oddball().ballEntity.IsNull());
    EXPECT_FALSE(arena->world.IsValid(ball)) << "the free ball is gone at the end of the frame";
    EXPECT_EQ(CountNamed("Held Oddball"), 1);

    // The other's touch, reported again (pairs are visited twice), changes nothing.
    const int32_t other = 1 - first;
    const Physics::CollisionInfo touch(&arena->world, Player(other), nullptr, ContactInfo());
    Oddball().OnBallTouched(touch);
    EXPECT_EQ(Oddball().holder, first);
    Frame();
    EXPECT_EQ(CountNamed("Held Oddball"), 1);
}

TEST_F(OddballTest, KillingTheHolderKnocksTheBallAwayFromTheKiller)
{
    RunToGo();
    struct Case
    {
        const char* what;
        float killerOffset; // along x from the victim; 0: the victim's own death
        glm::vec2 velocity;
    };
    const Case cases[] = {
        {"killer on the left", -40.0f, {1000.0f, 0.0f}},
        {"killer on the right", 40.0f, {-1000.0f, 0.0f}},
        {"no killer but the victim", 0.0f, {0.0f, 1000.0f}},
    };
    // Near enough to stay inside the level, whichever spawn points were dealt.
    const glm::vec2 home = TransformOf(Player(0)).GetPosition();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PickUp(1);
        const X::Entity victim = Player(1);
        const X::Entity killer = c.killerOffset == 0.0f ? victim : Player(0);
        const glm::vec2 fall = TransformOf(victim).GetPosition();
        TransformOf(Player(0)).SetPosition(fall + glm::vec2(c.killerOffset, 0.0f));
        Oddball().OnHolderKilled({&arena->world, killer}, {&arena->world, victim}, c.killerOffset == 0.0f ? 1 : 0);
        EXPECT_EQ(Oddball().holder, -1);
        EXPECT_FALSE(Oddball().ballHeld);
        ASSERT_FALSE(Ball().IsNull());
        EXPECT_EQ(TransformOf(Ball()).GetPosition(), fall);
        const CParticlePhysics& body = arena->world.GetComponent<CParticlePhysics>(Ball());
        EXPECT_NEAR(body.velocity.x, c.velocity.x, 0.01f);
        EXPECT_NEAR(body.velocity.y, c.velocity.y, 0.01f);
        EXPECT_FALSE(body.paused);
        // The test's holder lives on: drop the carried ball it still wears.
        arena->world.DestroyEntity(arena->world.GetComponent<CHierarchy>(victim).FindChildByName("Held Oddball"));
        TransformOf(Player(0)).SetPosition(home);
    }
}

TEST_F(OddballTest, AHolderWhoFallsOutDropsTheBallWhichComesBackOnATileTheNextFrame)
{
    RunToGo();
    PickUp(1);
    TransformOf(Player(1)).SetPosition({-200.0f, 100.0f});
    for (int i = 0; i < 30 && Oddball().holder != -1; ++i)
        Frame();
    ASSERT_EQ(Oddball().holder, -1) << "out-of-bounds damage killed the holder";
    ASSERT_FALSE(Ball().IsNull());
    EXPECT_TRUE(arena->IsOutsideLevel(TransformOf(Ball()).GetPosition())) << "dropped where the holder fell";
    EXPECT_EQ(arena->world.GetComponent<CParticlePhysics>(Ball()).velocity, glm::vec2(0.0f, 1000.0f));
    Frame();
    ASSERT_FALSE(Ball().IsNull());
    EXPECT_LT(FromNearestTile(TransformOf(Ball()).GetPosition()), 1.0f);
    EXPECT_EQ(CountNamed("Oddball"), 1) << "the dropped ball went";
}

TEST_F(OddballTest, TwentyFiveSecondsHeldScoreTheRoundAndEndIt)
{
    RunToGo();
    EXPECT_EQ(Oddball().holdTimers.at(0), 25.0f);
    PickUp(0);
    EXPECT_EQ(CounterText(1), ":25");
    // The counter shows the seconds left rounded up, in the holder's colour;
    // the time runs only while the ball is carried.
    Frames(12);
    EXPECT_EQ(CounterText(0), ":25");
    EXPECT_EQ(arena->ui.GetComponent<CTextBox>(arena->ui.GetComponent<CHierarchy>(Oddball().hudRoots.at(0))
                                                   .FindChildByName("ScoreCounter"))
                  .colours.front(),
              arena->GetPlayerManager().GetPlayerColor(0));
    for (int i = 0; i < 30; ++i)
        Frame(1.0f / 30.0f);
    EXPECT_NEAR(Oddball().holdTimers.at(0), 23.8f, 0.05f);
    EXPECT_EQ(Oddball().holdTimers.at(1), 25.0f);
    // The next 22 s of the same frames pass at once; the last 1.8 s run.
    Oddball().holdTimers.at(0) -= 22.0f;
    int frames = 0;
    while (!arena->IsRoundEnding() && frames < 120)
    {
        Frame(1.0f / 30.0f);
        ++frames;
        // The text shows the time before this frame's tick, at most 1/30 s more.
        if (Oddball().holdTimers.at(0) > 0.0f && Oddball().holdTimers.at(0) < 0.95f)
            EXPECT_EQ(CounterText(0), ":01");
    }
    ASSERT_TRUE(arena->IsRoundEnding());
    EXPECT_NEAR(frames / 30.0f, 1.8f, 0.05f);
    EXPECT_EQ(mode->scores.at(0).score, 1u);
    EXPECT_EQ(mode->scores.at(1).score, 0u);
    EXPECT_EQ(CounterText(1), ":25") << "the other held nothing";
    Frame();
    EXPECT_EQ(CounterText(0), ":00");
    EXPECT_TRUE(arena->IsLeaving()) << "the exit starts on the next frame";
}
// The tally pushed after a round reads the third win as the match's winner
// (the rule itself is tabled with OddballRules::TallyWinner).
TEST_F(OddballTest, TheTallyAfterAThirdRoundWinNamesTheWinner)
{
    EXPECT_EQ(mode->targetScore, OddballRules::kTargetScore) << "the player select's exit sets Oddball's target";
    mode->scores.at(1).score = 2;
    SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ScoreTallyScene>());
    Frame();
    EXPECT_EQ(Oddball().tallyWinner, -1);
    SceneManager::PopScene(&engine->sceneManager);
    Frame();
    mode->scores.at(1).score = 3;
    SceneManager::PushScene(&engine->sceneManager, SceneId::Of<ScoreTallyScene>());
    Frame();
    EXPECT_EQ(Oddball().tallyWinner, 1);
    auto* tally = dynamic_cast<ScoreTallyScene*>(engine->sceneManager.GetTopScene());
    ASSERT_NE(tally, nullptr);
    EXPECT_EQ(tally->winnerId, 1) << "the tally leaves for the winner screen with that player";
}

TEST_F(OddballTest, TheHoldTimeStandsStillWhileThePauseIsOpen)
{
    RunToGo();
    PickUp(0);
    ASSERT_TRUE(arena->RequestPause(1));
    Frame();
    PauseScene* pause = Top<PauseScene>();
    ASSERT_NE(pause, nullptr);
    const float held = Oddball().holdTimers.at(0);
    Frames(30);
    EXPECT_EQ(Oddball().holdTimers.at(0), held);
    pause->HandleInput(1, ArenaTest::Actions({"ACTION_Start"}));
    Frame();
    ASSERT_EQ(Top<ArenaScene>(), arena);
    Frames(6);
    EXPECT_LT(Oddball().holdTimers.at(0), held) << "it runs again after the pause";
}

TEST_F(OddballTest, CaptureOfARoundWithTheBallCarried)
{
    // The fighters at the level's outermost spawn points (the arena deals
    // them at random), the left one carrying the ball a second and a half into its hold.
    constexpr Golden::Tolerance kRain{8, 2500};
    std::vector<Tiles::SpawnPoint> points = arena->GetPlayerManager().spawnPoints;
    // Ties in x (points stacked on rows) go by height, so the pick is always the same.
    std::sort(points.begin(), points.end(),
              [](const auto& a, const auto& b)
              { return a.point.x != b.point.x ? a.point.x < b.point.x : a.point.y < b.point.y; });
    const glm::vec2 spots[] = {points.front().point, points.back().point};
    for (const int32_t id : {0, 1})
    {
        TransformOf(Player(id)).SetPosition(spots[id]);
        arena->world.GetComponent<CPhysics>(Player(id)).velocity = glm::vec2(0.0f);
    }
    RunToGo();
    PickUp(0);
    Frames(87);
    Frames(3, true); // the counter shows the time before the frame's tick: 23.5 s
    EXPECT_EQ(CounterText(0), ":24");
    // The raindrops come from the C generator, which the tests before this
    // one in the program also draw from: they may fall elsewhere.
    Frame(ArenaTest::kStep, true);
    EXPECT_TRUE(Golden::MatchesGolden(ArenaTest::Grabber()->LastFrame(), "OddballRoundCarried", kRain));
}
} // namespace
