// A whole Classic match of two on the real program, from the start-up to the
// winner scene and back to the main menu: the pad and the keyboard join, and
// every round is the hunt (HuntScenario.h): both make for the floor and the
// keyboard's player kills the pad's. The target is 5 x (2 - 1); the fifth
// kill puts the hunter on match point, and the sixth round, survived on match
// point, wins the match. Every tally is held to the kills the game's kill
// event reported, the winner scene puts the player with the most kills first,
// continuing opens a new match's player select, both leave it and the menus
// lead back to the main menu. When the window closes, "User.Stats" in the
// save folder counts the one finished match and its six deaths.
//
// Why the seeds are fixed: the level and the spawns are drawn from C `rand`
// as each arena is pushed, and how many frames SDL takes to open the pad
// (and the tally's and the menus' own draws) would otherwise move them from
// run to run; so would the robots' colours, drawn as the players join, which
// the winner scene's picture shows. The run's seed is sown again as the
// player select opens, the first round's as the controls scene arrives, the
// later rounds' as each tally is left; the round seeds give levels on which
// both spawns walk down to the floor and the hunter's sword crosses it. (Not
// every seed does: with 3, on Ziggurat, the pad's robot drops between two
// platforms into a shaft whose way out below is lower than the robot, which
// only a jump leaves, and the walk to the floor never jumps.)

#include "Engine/Source/Assets/AssetFolders.h"
#include "Game/EndToEnd/HuntScenario.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/UserStats.h"
#include "Game/Match/WinnerScene.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/UI/UIPlayerPortrait.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>

namespace
{
using namespace EndToEnd;

constexpr uint32_t kTarget = 5; // 5 x (players - 1)
constexpr int kRounds = 6;      // five kills to match point, one more round survived
// Each round's seed of C `rand`, sown just before its arena is pushed.
constexpr std::array<unsigned, kRounds> kRoundSeeds = {4100, 7, 1, 2, 4100, 7};

class ClassicWinnerTest : public HuntScenario
{
  protected:
    ClassicWinnerTest() : HuntScenario(1) {}

    // From the intro to the first running round: the robots' colours drawn
    // as the players join, and the first level and spawns, all from seeds.
    std::vector<Step> ToTheFirstRound()
    {
        std::vector<Step> steps = ToTheArena(0);
        const auto after = [&steps](const std::string& scene)
        {
            return std::find_if(steps.begin(), steps.end(),
                                [&scene](const Step& step) { return step.what == "wait for \"" + scene + "\""; }) +
                   1;
        };
        steps.insert(after("Player Select Scene"), Reseed());
        steps.insert(after("Controls Scene"), SowSeed(kRoundSeeds[0]));
        return steps;
    }

    Step RoundRuns()
    {
        return WaitUntil(
            "a round runs with both players",
            [this]
            {
                ArenaScene* arena = Arena();
                return arena != nullptr && Top<ArenaScene>() == arena && arena->IsRoundRunning() &&
                       Alive(hunter) && Alive(prey);
            },
            8.0f);
    }

    // The tally after `played` rounds: its numbers are the kills the game
    // reported (up to the target), one each round, every one the hunter's.
    void ExpectTheTallyCountsTheKills(int played)
    {
        SCOPED_TRACE("the tally after round " + std::to_string(played));
        auto* tally = Top<ScoreTallyScene>();
        ASSERT_NE(tally, nullptr);
        ASSERT_EQ(kills.size(), static_cast<size_t>(played)) << "one death a round";
        for (size_t k = 0; k < kills.size(); ++k)
        {
            EXPECT_EQ(kills[k].killer, hunter) << "kill " << k;
            EXPECT_EQ(kills[k].victim, prey) << "kill " << k;
            EXPECT_EQ(kills[k].round, static_cast<int>(k) + 1) << "kill " << k;
        }
        EXPECT_EQ(deaths.size(), kills.size()) << "every fighter gone from the arena was killed";
        EXPECT_EQ(tally->target, kTarget);
        const std::map<int32_t, uint32_t> by = KillsBy();
        ASSERT_EQ(tally->records.size(), 2u);
        for (const PlayerScore& record : tally->records)
        {
            // A score beyond the target is shown, and kept, as the target.
            const uint32_t killed = by.contains(record.id) ? by.at(record.id) : 0u;
            EXPECT_EQ(record.score, std::min(killed, kTarget)) << "player " << record.id;
            EXPECT_EQ(record.alive, record.id == hunter) << "player " << record.id;
        }
    }

    // Once counted, what the portraits show: the kills over the target, or
    // match point once the target is reached.
    void ExpectThePortraitsShowTheKills()
    {
        auto* tally = Top<ScoreTallyScene>();
        ASSERT_NE(tally, nullptr);
        const std::map<int32_t, uint32_t> by = KillsBy();
        ASSERT_EQ(tally->GetPortraits().size(), tally->records.size());
        for (size_t k = 0; k < tally->records.size(); ++k)
        {
            const int32_t id = tally->records[k].id;
            const uint32_t killed = by.contains(id) ? by.at(id) : 0u;
            const X::Entity top = tally->GetPortraits()[k]->GetTopText();
            EXPECT_EQ(tally->world.GetComponent<CTextBox>(top).text,
                      killed >= kTarget ? std::string("MATCH POINT")
                                        : std::to_string(killed) + " / " + std::to_string(kTarget))
                << "player " << id;
        }
    }

    int32_t prey = -1;
};

TEST_F(ClassicWinnerTest, TwoPlayersPlayToTheWinnerAndTheStatisticsCountTheMatch)
{
    const Hand keys = KeyboardHand();
    ASSERT_TRUE(Play(hands, Timed(ToTheFirstRound())));
    hunter = KeyboardId();
    prey = PadId(0);
    handsById[hunter] = keys;
    handsById[prey] = PadHand(*pad);
    ASSERT_EQ(Fighters().size(), 2u);
    ASSERT_TRUE(Play(hands, {shots->Shot("round 1")}));

    for (int played = 1; played <= kRounds; ++played)
    {
        SCOPED_TRACE("round " + std::to_string(played));
        std::vector<Step> round = Fight("the hunter alone stands");
        round.push_back(WaitForScene("Score Tally Scene", 8.0f));
        ASSERT_TRUE(Play(hands, Timed(round)));
        ExpectTheTallyCountsTheKills(played);
        if (played == kRounds)
            break;
        EXPECT_EQ(Top<ScoreTallyScene>()->winnerId, -1) << "nobody has survived a round on match point yet";
        ASSERT_TRUE(Play(hands, {WaitUntil("the tally waits for a player",
                                           [this] { return Top<ScoreTallyScene>()->IsInputEnabled(); }, 8.0f)}));
        ExpectThePortraitsShowTheKills();
        const std::string next = "round " + std::to_string(played + 1);
        ASSERT_TRUE(Play(hands, Timed({
                                    played == 5 ? shots->Shot("match point") : shots->Shot("tally " + std::to_string(played)),
                                    SowSeed(kRoundSeeds[static_cast<size_t>(played)]),
                                    Hold(keys.accept),
                                    RoundRuns(),
                                    shots->Shot(next),
                                })));
    }

    // On match point since the fifth tally and alive after the sixth round:
    // the tally names the hunter, who made every kill, and goes on by itself.
    EXPECT_EQ(Top<ScoreTallyScene>()->winnerId, hunter);
    ASSERT_TRUE(Play(hands, {
                                shots->Shot("last tally"),
                                WaitForScene("Winner Scene", 10.0f),
                                WaitUntil("the winner scene takes input",
                                          [this] { return Top<WinnerScene>()->IsInputEnabled(); }, 5.0f),
                            }));
    const std::map<int32_t, uint32_t> by = KillsBy();
    EXPECT_EQ(by.size(), 1u) << "the pad's player killed nobody";
    EXPECT_EQ(by.at(hunter), static_cast<uint32_t>(kRounds));
    EXPECT_TRUE(WinnerScreenShows({{hunter, "P2", "the hunter, with the most kills, on the keyboard that joined second"},
                                   {prey, "P1", "the pad's player"}}));

    // Continue: a new match's player select with both players back; both
    // leave their panels, the keyboard holds Back to the mode select and
    // steps back to the main menu.
    const Hand padHand = PadHand(*pad);
    auto* tick = &pulse;
    ASSERT_TRUE(Play(hands, Timed({
                                shots->Matches("winner", "ClassicWinner"),
                                Hold(keys.accept),
                                WaitForScene("Player Select Scene", 4.0f),
                                Expect("both players have their panels back",
                                       [this] { return Top<PlayerSelectScene>()->GetJoinedCount() == 2; }),
                                Wait(20),
                                Steer(
                                    "both players have left their panels",
                                    [this, keys, padHand, tick]
                                    {
                                        const bool down = (++*tick % 4) < 2;
                                        keys.back.Set(hands, down);
                                        padHand.back.Set(hands, down);
                                    },
                                    [this] { return Top<PlayerSelectScene>()->GetJoinedCount() == 0; }, 4.0f),
                                Release(keys.back),
                                Release(padHand.back),
                                Wait(5),
                                Hold(keys.back, 80),
                                WaitForScene("GameMode Select Scene", 4.0f),
                                Wait(40),
                                Hold(keys.back),
                                WaitForScene("Game Main Menu Scene", 4.0f),
                            })));

    // The window closes; the program saves its statistics on the way out.
    const std::filesystem::path stats = AssetRegistry::GetSaveDataRoot() / UserStats::kFileName;
    SDL_Event close{};
    close.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&close), 1) << SDL_GetError();
    hands.TurnUntil([this] { return game.quit; }, 1.0f);
    ASSERT_TRUE(game.quit);
    ShutDown();
    ASSERT_TRUE(std::filesystem::exists(stats)) << stats;
    const UserStats saved(stats);
    const std::map<std::string, int64_t, std::less<>> expected = {{"GameStartedStat", 1},
                                                                  {"PlayerDeathsStat", kRounds}};
    EXPECT_EQ(saved.GetCounters(), expected) << "a fresh user: one match played to its end, a death every round";
}
} // namespace
