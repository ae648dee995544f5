// A Classic match of four on the real program: three pads and the keyboard
// join in the player select, the keyboard player recolours its robot, all
// ready up and pass the controls, and the round is fought by scripted hands
// that run at each other and strike. The score tally then shows what the
// kills earned.

#include "Game/EndToEnd/MatchScenario.h"
#include "Game/Match/ScoreTallyScene.h"
#include "Game/Match/UIPlayerSelect.h"
#include "Game/Rendering/CTextBox.h"
#include "Game/UI/UIPlayerPortrait.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using namespace EndToEnd;

// Plays one scripted round between four fighters and compares the tally with the deaths that were
// recorded. ToTheRound only builds the list of steps from the intro to the running round; the test
// plays it, ties a hand to each fighter id and brings all four to the floor before it reads who
// stands where. Two staged fights follow, the second relying on the first having spent b's sword
// and left b and c alone. killerOf is filled before each fight and later turns the recorded deaths
// into the expected scores.
class ClassicMatchTest : public MatchScenario
{
  protected:
    // Three pads and the keyboard make the four fighters.
    ClassicMatchTest() : MatchScenario(3) {}

    PlayerSelectScene* Select() const
    {
        // Null while any other scene is on top, so callers must test the result before using it.
        return dynamic_cast<PlayerSelectScene*>(game.engine->sceneManager.GetTopScene());
    }

    // The conditions inside these steps capture this and are run later by Play, so the list must
    // not outlive the fixture.
    std::vector<Step> ToTheRound()
    {
        const Hand keys = KeyboardHand();
        std::vector<Step> steps = {
            WaitForScene("Intro Scene"),
            WaitUntil("the pads are open", [this] { return AllPadsOpen(); }),
            Wait(20),
            Hold(keys.accept),
            Hold(keys.accept),
            Hold(keys.accept),
            Hold(keys.accept),
            WaitForScene("Game Main Menu Scene"),
            Wait(50),
            Hold(keys.accept), // START GAME
            WaitForScene("GameMode Select Scene"),
            Wait(50),
            Hold(keys.accept), // Classic Deathmatch
            WaitForScene("Player Select Scene"),
            Reseed(),
            Wait(20),
        };
        // The pads join first and the keyboard last, and the count is checked once all four have
        // pressed.
        for (int i = 0; i < padCount; ++i)
            steps.push_back(Hold(PadHand(PadAt(i)).accept));
        steps.push_back(Hold(keys.accept));
        steps.push_back(
            Expect("four panels are taken", [this] { return Select() && Select()->GetJoinedCount() == 4; }));
        // The keyboard player gives its first part the next colour.
        for (int i = 0; i < 3; ++i)
            steps.push_back(Hold(keys.down));
        steps.push_back(Hold(keys.accept));
        // A single step right is one colour on; the accept after it comes before the picture is
        // taken, so the picture shows the new colour.
        steps.push_back(Hold(keys.menuRight));
        steps.push_back(Hold(keys.accept));
        steps.push_back(Wait(10));
        steps.push_back(ShotStep("01-four-joined-one-recoloured", "ClassicMatchPlayerSelect"));
        // The pads have pressed nothing since they joined, so accept still lands on READY for
        // them. The keyboard has moved about its panel and uses start instead.
        for (int i = 0; i < padCount; ++i)
            steps.push_back(Hold(PadHand(PadAt(i)).accept)); // READY
        steps.push_back(Hold(keys.start));                   // READY from anywhere on the panel
        const std::vector<Step> rest = {
            WaitForScene("Controls Scene"),
            WaitUntil("the controls picture has faded in",
                      [this]
                      {
                          // Looked up again at each poll, because the scene on top can change
                          // between two of them.
                          auto* controls = dynamic_cast<ControlsScene*>(game.engine->sceneManager.GetTopScene());
                          return controls != nullptr && controls->IsReady();
                      }),
            ShotStep("02-controls"),
            Hold(keys.accept),
            WaitForScene("Arena Scene"),
            WaitUntil(
                "the round runs", [this] { return Arena() != nullptr && Arena()->IsRoundRunning(); }, 8.0f),
            ShotStep("03-go"),
        };
        // The tail is a separate list because the loops above had to add their steps, one per pad,
        // in between.
        steps.insert(steps.end(), rest.begin(), rest.end());
        return steps;
    }

    // Who the script sent to kill whom.
    std::map<int32_t, int32_t> killerOf;
};

TEST_F(ClassicMatchTest, FourPlayersJoinRecolourAndTheTallyCountsTheRoundsKills)
{
    ASSERT_TRUE(Play(hands, ToTheRound()));
    // Filled once everyone has joined and before the first fight, with one hand for each of the
    // four ids.
    handsById[KeyboardId()] = KeyboardHand();
    for (int i = 0; i < padCount; ++i)
        handsById[PadId(i)] = PadHand(PadAt(i));
    ASSERT_EQ(Fighters().size(), 4u);
    // The order is read after this step, as left and right mean little for the fights while the
    // fighters stand on different platforms.
    ASSERT_TRUE(Play(hands, {AllToTheFloor()}));
    const std::vector<int32_t> row = LeftToRight();
    const int32_t a = row[0], b = row[1], c = row[2], d = row[3];

    // b throws its sword left through a (no one else stands on that side);
    // at the same time c runs at d and slashes it twice.
    killerOf[a] = b;
    killerOf[d] = c;
    // Two fights run side by side in one step: b against a, and c against d. The step ends when
    // both victims are dead, and a fight that finishes early simply adds no more wishes.
    ASSERT_TRUE(Play(hands, {Steer(
                                "the sword and the slashes have killed",
                                [&]
                                {
                                    // Taken anew on each turn, so distances and facing are
                                    // current, and wanted starts empty so that no press is carried
                                    // over from the turn before.
                                    const auto f = Fighters();
                                    std::map<int32_t, Moves> wanted;
                                    // Once the sword has left b's hand this is false, so b does
                                    // not go on trying to throw while the blade flies.
                                    if (Alive(a) && f.at(b).hasSword)
                                    {
                                        // The distance is 1e9 where the other approaches use 35
                                        // and 120, in keeping with a throw that has no range test
                                        // below.
                                        wanted[b] = Approach(f.at(b), f.at(a), 1e9f);
                                        // Pulse stands last in the condition, so it is called only
                                        // on turns when b already faces its target.
                                        wanted[b].throwSword = Facing(f.at(b), f.at(a)) && Pulse();
                                    }
                                    if (Alive(d))
                                    {
                                        const float apart = std::abs(f.at(d).at.x - f.at(c).at.x);
                                        wanted[c] = Approach(f.at(c), f.at(d), 35.0f, 20.0f);
                                        // The slash needs a gap from 20 up to, but not including,
                                        // 45. With c at 100, a d at 140 is 40 away and can be
                                        // struck, one at 115 is too close and one at 145 is just
                                        // too far. Blows at an invulnerable d are held back
                                        // because they would earn nothing.
                                        wanted[c].attack = apart < 45.0f && apart >= 20.0f &&
                                                           Facing(f.at(c), f.at(d)) && !f.at(d).invulnerable && Pulse();
                                    }
                                    Drive(wanted);
                                },
                                [&] { return !Alive(a) && !Alive(d); }, 8.0f)}));

    // b, its sword gone, throws shurikens at c until c falls.
    killerOf[c] = b;
    // The same attack input as the slashes above now throws, because b no longer holds a sword.
    ASSERT_TRUE(Play(hands, {Steer(
                                "the shurikens have killed",
                                [&]
                                {
                                    const auto f = Fighters();
                                    std::map<int32_t, Moves> wanted;
                                    // at throws for a missing id, so both fighters are looked up
                                    // first; on the turn c is gone, the map stays empty.
                                    if (f.contains(b) && f.contains(c))
                                    {
                                        // b makes for a gap of 120 but may throw from anywhere
                                        // under 200, so it attacks on the way in: at 220 apart it
                                        // just closes in, at 190 it can already throw.
                                        wanted[b] = Approach(f.at(b), f.at(c), 120.0f);
                                        wanted[b].attack = Facing(f.at(b), f.at(c)) && !f.at(c).invulnerable &&
                                                           std::abs(f.at(c).at.x - f.at(b).at.x) < 200.0f && Pulse();
                                    }
                                    Drive(wanted);
                                },
                                [&] { return !Alive(c); }, 10.0f)}));
    // An empty map asks nothing of anyone, so b's last attack is not still wanted while the tally
    // comes up.
    Drive({});

    ASSERT_TRUE(Play(hands,
                     {
                         WaitForScene("Score Tally Scene", 6.0f),
                         WaitUntil("the tally waits for a player",
                                   [this]
                                   {
                                       auto* tally =
                                           dynamic_cast<ScoreTallyScene*>(game.engine->sceneManager.GetTopScene());
                                       // The picture and the portrait texts are read after this,
                                       // since the tally must have finished counting before they
                                       // show the final numbers.
                                       return tally != nullptr && tally->IsInputEnabled();
                                   }),
                     }));

    Shot("04-tally", "ClassicMatchTally");

    // Every death of the round was one the script sent someone to make.
    std::map<int32_t, uint32_t> kills;
    // The killer is taken from the script's plan and not from the death itself. The deaths of a, d
    // and c therefore give b two kills and c one.
    for (const Death& death : deaths)
    {
        SCOPED_TRACE(death.victim);
        EXPECT_EQ(death.round, 1);
        // Fatal, because the at below would throw for a victim that is not in the plan, such as b
        // falling by accident.
        ASSERT_TRUE(killerOf.contains(death.victim)) << "a death nobody was sent to make";
        ++kills[killerOf.at(death.victim)];
    }
    EXPECT_EQ(deaths.size(), 3u) << "three of four fall, and the round is over";

    auto* tally = dynamic_cast<ScoreTallyScene*>(game.engine->sceneManager.GetTopScene());
    ASSERT_NE(tally, nullptr);
    ASSERT_EQ(tally->records.size(), 4u);
    EXPECT_EQ(tally->target, 15u) << "5 x (4 - 1)";
    // One index serves both lists: portrait k must belong to record k.
    for (size_t k = 0; k < tally->records.size(); ++k)
    {
        const PlayerScore& record = tally->records[k];
        SCOPED_TRACE(record.id);
        // Reading a missing id from the map gives 0, which is what a and d are expected to score.
        EXPECT_EQ(record.score, kills[record.id]);
        const X::Entity top = tally->GetPortraits()[k]->GetTopText();
        // For the planned round this is 2 / 15 for b, 1 / 15 for c and 0 / 15 for the other two.
        EXPECT_EQ(tally->world.GetComponent<CTextBox>(top).text, std::to_string(kills[record.id]) + " / 15")
            << "what the portrait shows";
    }
}
} // namespace
