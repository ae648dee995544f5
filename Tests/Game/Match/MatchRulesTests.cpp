/*
 * Checks the classic deathmatch rules twice over: first as plain functions on a ScoreMap, then
 * through a live game mode. The rule tests build their records with Players, feed kills or set
 * scores by hand, and read back the points, the pot and the tally's verdict. A tally test must
 * keep the order judge, then prepare, because preparing moves each score into previousScore, which
 * the next verdict depends on. The mode tests share a fixture that owns a sound session, a scene
 * manager and the mode, and observe the mode through the sound log, events and its public fields.
 */
#include "../UI/SoundKitSession.h"
#include "Engine/Source/AudioInterface/KSound.h"
#include "Game/Match/ArenaScene.h"
#include "Game/Match/DeathmatchClassicGameMode.h"
#include "Engine/Source/Input/InputManager.h"
#include "Game/Match/MatchRules.h"
#include "MatchTestScenes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using testing::ElementsAre;

// Players 10, 20, 30, 40 joined in that order.
ScoreMap Players(int count)
{
    // The map key and record.id must agree, since tallies return bare records that are told apart
    // by id alone. Players(3) gives ids 10, 20, 30 with join orders 0, 1, 2.
    ScoreMap scores;
    for (int i = 0; i < count; ++i)
    {
        PlayerScore& record = scores[(i + 1) * 10];
        record.id = (i + 1) * 10;
        record.joinOrder = i;
    }
    return scores;
}

TEST(MatchRules, TargetIsFivePerOpponent)
{
    // Four players have three opponents, hence 15. Zero players is listed because an unsigned
    // count minus one would wrap around.
    const std::pair<size_t, uint32_t> cases[] = {{0, 0}, {1, 0}, {2, 5}, {3, 10}, {4, 15}};
    for (const auto& [players, target] : cases)
        EXPECT_EQ(MatchRules::TargetScore(players), target) << players << " players";
}

// A killer equal to the victim stands for a death nobody else caused; livingAfter already leaves
// the victim out.
struct Kill
{
    int32_t killer;
    int32_t victim;
    int livingAfter;
};

// The scores, pot and roundOver are those expected after the last kill of the list, not after each
// one.
struct KillCase
{
    const char* name;
    int players;
    std::vector<Kill> kills;
    std::map<int32_t, uint32_t> scores;
    int pot;
    bool roundOver;
};

TEST(MatchRules, ClassicKillsScore)
{
    // In the third case 30 falls and the pot becomes 1; 10 kills 20 as the last one living and
    // gets 1 + 1 = 2; 20's later kill of 10 finds an empty pot and earns 1.
    const KillCase cases[] = {
        {"A kills B", 2, {{10, 20, 1}}, {{10, 1}, {20, 0}}, 0, true},
        {"a fall feeds the pot, then B kills C and takes it", 3, {{10, 10, 2}, {20, 30, 1}},
         {{10, 0}, {20, 2}, {30, 0}}, 0, true},
        {"the last two kill each other: the first kill's survivor takes the pot", 3,
         {{30, 30, 2}, {10, 20, 1}, {20, 10, 0}}, {{10, 2}, {20, 1}, {30, 0}}, 0, true},
        {"two left standing keep the pot", 4, {{10, 10, 3}, {20, 30, 2}}, {{10, 0}, {20, 1}, {30, 0}, {40, 0}}, 1,
         false},
        {"one player never ends a round", 1, {{10, 10, 0}}, {{10, 0}}, 1, false},
    };
    for (const KillCase& test : cases)
    {
        ScoreMap scores = Players(test.players);
        int32_t pot = 0;
        bool roundOver = false;
        // The pot is carried from kill to kill, while roundOver is overwritten each time.
        for (const Kill& kill : test.kills)
            roundOver = MatchRules::ScoreClassicKill(scores, pot, kill.killer, kill.victim, kill.livingAfter).roundOver;
        for (const auto& [id, score] : test.scores)
            EXPECT_EQ(scores.at(id).score, score) << test.name << ": player " << id;
        EXPECT_EQ(pot, test.pot) << test.name;
        EXPECT_EQ(roundOver, test.roundOver) << test.name;
    }
}

TEST(MatchRules, AKillerWithoutARecordScoresNothing)
{
#ifdef NDEBUG
    // With NDEBUG the call returns and must report no score; otherwise it must end the process
    // with the message, which EXPECT_DEATH checks in a child process.
    ScoreMap scores = Players(2);
    int32_t pot = 0;
    EXPECT_FALSE(MatchRules::ScoreClassicKill(scores, pot, 99, 20, 1).scored);
    EXPECT_EQ(scores.at(10).score, 0u);
#else
    ScoreMap scores = Players(2);
    int32_t pot = 0;
    EXPECT_DEATH(MatchRules::ScoreClassicKill(scores, pot, 99, 20, 1), "no score record");
#endif
}

TEST(MatchRules, MatchPointWinsOnlyForASurvivor)
{
    // Two players make the target 5. Winning takes a previousScore already at the target and being
    // alive when the tally is judged.
    ScoreMap scores = Players(2);
    const uint32_t target = MatchRules::TargetScore(scores.size());
    scores.at(10).score = 5;
    MatchRules::TallyVerdict verdict = MatchRules::JudgeClassicTally(scores, target);
    EXPECT_TRUE(verdict.matchPoint);
    EXPECT_EQ(verdict.winnerId, -1); // reached this round: not yet a winner
    (void)MatchRules::PrepareTally(scores, target);

    // Next round: B also reaches 5, A is eliminated: play goes on.
    scores.at(20).score = 5;
    scores.at(10).alive = false;
    // Player 10 was on match point but is dead; player 20 is alive but reached 5 only this round,
    // so neither wins.
    verdict = MatchRules::JudgeClassicTally(scores, target);
    EXPECT_EQ(verdict.winnerId, -1);
    (void)MatchRules::PrepareTally(scores, target);

    // Both on match point and both survive: the last by join order wins.
    MatchRules::StartRound(scores);
    verdict = MatchRules::JudgeClassicTally(scores, target);
    EXPECT_EQ(verdict.winnerId, 20);
    scores.at(20).alive = false;
    EXPECT_EQ(MatchRules::JudgeClassicTally(scores, target).winnerId, 10);
}

TEST(MatchRules, TheTallyClampsInItsCopiesAndInTheMode)
{
    // Player 10 goes over the target of 10 in both fields, so both are cut to 10. Player 20's copy
    // keeps the old 2 for display, while its record in the map moves on to 4.
    ScoreMap scores = Players(3);
    scores.at(10).score = 12;
    scores.at(10).previousScore = 11;
    scores.at(20).score = 4;
    scores.at(20).previousScore = 2;
    scores.at(30).joinOrder = -1; // joined first
    const std::vector<PlayerScore> tally = MatchRules::PrepareTally(scores, 10);
    ASSERT_EQ(tally.size(), 3u);
    EXPECT_EQ(tally[0].id, 30);
    EXPECT_EQ(tally[1].id, 10);
    EXPECT_EQ(tally[1].score, 10u);
    EXPECT_EQ(tally[1].previousScore, 10u);
    EXPECT_EQ(tally[2].previousScore, 2u);
    EXPECT_EQ(scores.at(10).score, 10u);
    EXPECT_EQ(scores.at(10).previousScore, 10u); // the next tally counts from here
    EXPECT_EQ(scores.at(20).previousScore, 4u);
}

TEST(MatchRules, WinnerRowsRankTheWinnerFirstAfterItsExtraPoint)
{
    // Three players tie at 15, so only the credited point can lift 30 above 10 and 20, who joined
    // earlier; 40 stays last with 3.
    ScoreMap scores = Players(4);
    for (auto& [id, record] : scores)
        record.previousScore = 15;
    scores.at(40).previousScore = 3;
    MatchRules::CreditMatchWinner(scores, 30);
    MatchRules::CreditMatchWinner(scores, -1); // no winner: nothing
    std::vector<int32_t> order;
    for (const MatchRules::WinnerRow& row : MatchRules::WinnerRows(scores))
        order.push_back(row.id);
    EXPECT_THAT(order, ElementsAre(30, 10, 20, 40)); // ties keep the join order
}

class ClassicModeTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The arena's own screen needs a device; the mode's flow reads only
        // the identity of the pushed scene.
        manager.RegisterScene(SceneId::Of<ArenaScene>(),
                              SceneInfo{"Arena", +[](SceneManager*) -> IScene* { return new Scene<ArenaScene>(); }});
        // Activation may log sounds of its own, so the log is cleared after it.
        mode.Activate();
        KSound::ClearActivityLog();
    }
    void TearDown() override { mode.Deactivate(); }

    // Pushes an arena and returns the match states set meanwhile, in order. The push waits in the
    // manager's queue until RunSceneQueue carries it out, so the log is read only after that.
    std::vector<uint64_t> StatesSetOnPush()
    {
        KSound::ClearActivityLog();
        SceneManager::PushScene(&manager, SceneId::Of<ArenaScene>());
        MatchTest::RunSceneQueue();
        std::vector<uint64_t> states;
        for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
        {
            if (record.kind == KSound::Activity::SetState && record.id == MatchRules::kMatchStateGroup)
                states.push_back(record.target);
        }
        return states;
    }

    // Declaration order matters: the mode holds a pointer to the manager, so the manager is built
    // before it and destroyed after it.
    SoundKitSession sound;
    SceneManager manager;
    DeathmatchClassicGameMode mode{&manager};
};

TEST_F(ClassicModeTest, TheMatchPointStatePlaysFromTheRoundAfterTheTallyThatSawIt)
{
    EXPECT_EQ(mode.GetModeIndex(), 0);
    EXPECT_EQ(mode.sceneSequence.size(), 6u);
    mode.scores = Players(2);
    mode.scores.at(10).alive = false;
    EXPECT_THAT(StatesSetOnPush(), ElementsAre(MatchRules::kArenaState));
    EXPECT_TRUE(mode.scores.at(10).alive); // a new round revives everyone
    // The flag alone makes the next push add the match point state, after the arena state.
    mode.matchPointReached = true;
    EXPECT_THAT(StatesSetOnPush(), ElementsAre(MatchRules::kArenaState, MatchRules::kMatchPointState));
}

TEST_F(ClassicModeTest, BackdropsSelectByNameAndAnnounceTheChoice)
{
    std::vector<std::string> announced;
    const Delegate::EventHandle handle = ArenaBackdropSelected.Subscribe(
        [&announced](void*, const ArenaBackdrop& backdrop) { announced.push_back(backdrop.depthMapName); });
    // The unknown name changes nothing and announces nothing, so one entry is expected from two
    // calls.
    mode.SelectBackdrop("Holodeck");
    mode.SelectBackdrop("Nowhere");
    ArenaBackdropSelected.Unsubscribe(handle);
    EXPECT_EQ(mode.GetCurrentBackdrop().name, "Holodeck");
    EXPECT_THAT(announced, ElementsAre("LevelEditor:Environment:Textures:DepthMap"));
}

TEST_F(ClassicModeTest, DevicesMarkTheirPlayerPresentOrAbsent)
{
    // The device number is matched against the player's id: 5 finds the second player, 9 finds
    // nobody.
    mode.players = {PlayerInfo{.id = 3, .present = true}, PlayerInfo{.id = 5, .present = true}};
    Input::InputManager::OnDeviceDisconnected.Invoke(5);
    Input::InputManager::OnDeviceDisconnected.Invoke(9); // no player's device
    EXPECT_TRUE(mode.players[0].present);
    EXPECT_FALSE(mode.players[1].present);
    Input::InputManager::OnDeviceConnected.Invoke(5);
    EXPECT_TRUE(mode.players[1].present);

    // Copying a mode onto itself must keep both players; clearing the list before reading it would
    // lose them.
    DeathmatchClassicGameMode next(&manager);
    next.CopyPlayers(mode);
    next.CopyPlayers(next);
    ASSERT_EQ(next.players.size(), 2u);
    EXPECT_EQ(next.players[1].id, 5);
}
} // namespace
