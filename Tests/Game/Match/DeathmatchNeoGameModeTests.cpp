// The Neo mode on a scene manager of its own, without a window or devices:
// the pool by players, the exclusions and refusals, the draw at the tallies,
// and the cheat read from mapped inputs. The stack holds only the empty scene,
// so no cheat text is made (texts need fonts, so the GPU tests read them).

#include "Engine/Source/Core/SceneManager.h"
#include "Game/Match/DeathmatchNeoGameMode.h"
#include "Game/Match/FallingDebrisModifier.h"
#include "Game/Match/NeoRules.h"
#include "Game/Players/PlayerInfo.h"
#include "MatchTestScenes.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using testing::ElementsAre;

// Returning one constant makes each fill shuffle alike, which is what lets the tests compare one
// pool's order with another's.
uint32_t FixedSeed()
{
    return 4100u;
}

// Puts all the names into a single input, as actions mapped at the same moment; Type is the one
// that sends keys one after another.
Input::MappedInput Actions(std::initializer_list<const char*> names)
{
    Input::MappedInput input;
    for (const char* name : names)
        input.actions.insert(Input::MappedName(name));
    return input;
}

class NeoModeTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        MatchTest::RegisterTestScenes(manager);
        mode = std::make_unique<DeathmatchNeoGameMode>(&manager);
        // The seed is replaced before Activate, so nothing the mode does from then on can shuffle
        // by another one.
        mode->poolSeed = &FixedSeed;
        mode->Activate();
    }
    void TearDown() override { mode->Deactivate(); }

    // Gives each player an entry in the player list and a score record, with the id and join order
    // both equal to the index. The score fields are left alone, so the tally test sets score and
    // previousScore itself.
    void Join(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            PlayerInfo info;
            info.id = i;
            mode->players.push_back(info);
            PlayerScore& record = mode->scores[i];
            record.id = i;
            record.joinOrder = i;
        }
    }

    // Sends one input per key, because the cheat is read as a sequence spread over successive
    // inputs.
    void Type(std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
            mode->OnCheatInput(Actions({key}));
    }

    // Declared before the mode, and so destroyed after it: the mode is built on a pointer to this
    // manager.
    SceneManager manager;
    std::unique_ptr<DeathmatchNeoGameMode> mode;
};

TEST_F(NeoModeTest, ThePoolHoldsNineModifiersForTwoPlayersAndElevenForMore)
{
    for (const auto& [players, size] : {std::pair{2, 9u}, std::pair{3, 11u}, std::pair{4, 11u}})
    {
        mode->players.assign(static_cast<size_t>(players), PlayerInfo{});
        // FillModifierPool appends, so the previous round's pool has to go before the size is
        // checked.
        mode->modifierPool.clear();
        mode->FillModifierPool();
        // The pool is shuffled, so a sorted copy is compared with the base pool and the order
        // plays no part here.
        std::vector<int> sorted = mode->modifierPool;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, NeoRules::BasePool(static_cast<size_t>(players))) << players << " players";
        EXPECT_EQ(mode->modifierPool.size(), size);
    }
}

TEST_F(NeoModeTest, ThePoolIsShuffledBySeedAndAppendedTo)
{
    Join(3);
    mode->FillModifierPool();
    const std::vector<int> first = mode->modifierPool;
    // A shuffle may in principle hand back the order it was given, so this check depends on the
    // fixed seed as well as on the code.
    EXPECT_NE(first, NeoRules::BasePool(3)) << "the seeded shuffle moved something";
    mode->modifierPool.clear();
    mode->FillModifierPool();
    EXPECT_EQ(mode->modifierPool, first) << "the same seed, the same order";
    mode->FillModifierPool();
    // Filling without clearing first adds a second set: 11 + 11 = 22 for three players.
    EXPECT_EQ(mode->modifierPool.size(), 22u);
}

TEST_F(NeoModeTest, ApplyingTakesTheExcludedPartnerOutOfThePoolAndRefusesARepeat)
{
    // Two exclusive pairs, 0 with 9 and 6 with 7, each tried from both sides, since the exclusion
    // has to work whichever one is applied first.
    const std::pair<int, int> cases[] = {{0, 9}, {9, 0}, {6, 7}, {7, 6}};
    for (const auto& [applied, excluded] : cases)
    {
        // Applied modifiers pile up on a mode, so each case gets a new one; otherwise the second
        // case would meet the first one's leftovers.
        auto fresh = std::make_unique<DeathmatchNeoGameMode>(&manager);
        fresh->modifierPool = NeoRules::BasePool(4);
        ASSERT_TRUE(fresh->ApplyModifier(applied));
        EXPECT_EQ(std::count(fresh->modifierPool.begin(), fresh->modifierPool.end(), excluded), 0)
            << applied << " excludes " << excluded;
        // Eleven less the excluded partner. Applying does not remove the applied number itself
        // from the pool, which is how a draw can later come upon a duplicate.
        EXPECT_EQ(fresh->modifierPool.size(), 10u);
        EXPECT_TRUE(fresh->roulettePending);
        EXPECT_FALSE(fresh->ApplyModifier(applied)) << "a repeat is refused";
        EXPECT_THAT(fresh->appliedModifiers, ElementsAre(applied));
        ASSERT_NE(fresh->GetModifier(applied), nullptr);
        EXPECT_EQ(fresh->GetModifier(applied)->index, applied);
    }
}

TEST_F(NeoModeTest, TalliesDrawFromTheBackOfThePoolAtMostOncePerTally)
{
    Join(3);
    mode->targetScore = 10;
    // Draws come off the back, so the order is 2, 8, 1, 3. None of the four belongs to an
    // exclusive pair tested above, so no draw removes another entry.
    mode->modifierPool = {3, 1, 8, 2};
    mode->OnTallyEntered();
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(2)) << "the first tally always draws";

    mode->scores[0].score = 3;
    mode->OnTallyEntered();
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(2)) << "nothing crossed";

    // The test moves previousScore forward by hand between tallies. A crossing means the previous
    // score was below a mark and the new one reaches it: with a target of 10, half is 5, and
    // record 0 goes from 3 to 5 while record 1 gets there in the same tally.
    mode->scores[0].previousScore = 3;
    mode->scores[0].score = 5;
    mode->scores[1].score = 5;
    mode->OnTallyEntered();
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(2, 8)) << "two records crossing half draw once";

    mode->scores[0].previousScore = 5;
    mode->scores[1].previousScore = 5;
    // Record 2 passes 5 for the first time here, but the half-way draw belongs to the match and
    // not to each player, so it is already spent.
    mode->scores[2].score = 7;
    mode->OnTallyEntered();
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(2, 8)) << "half the target draws once a match";

    mode->scores[2].previousScore = 7;
    // Going from 7 to 10 reaches the target, a separate mark from the half, so it brings a draw of
    // its own and sets match point.
    mode->scores[2].score = 10;
    mode->OnTallyEntered();
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(2, 8, 1));
    EXPECT_TRUE(mode->matchPointReached);

    // Record 2 enters this tally already at 10, while record 0 only arrives there from 9. Reaching
    // the target is therefore not enough to win; the winner had to be on it beforehand.
    mode->scores[2].previousScore = 10;
    mode->scores[0].previousScore = 9;
    mode->scores[0].score = 10;
    mode->modifierPool.clear();
    mode->OnTallyEntered();
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(2, 8, 1)) << "an empty pool draws nothing";
    EXPECT_EQ(mode->tallyWinnerId, 2) << "a survivor already on match point";
}

TEST_F(NeoModeTest, ARefusedDuplicateDrawStillLeavesThePool)
{
    Join(2);
    mode->targetScore = 5;
    ASSERT_TRUE(mode->ApplyModifier(4));
    // The only entry left is a modifier already applied. The draw takes it out of the pool before
    // the refusal, so the same duplicate cannot come up again at a later tally.
    mode->modifierPool = {4};
    mode->scores[0].score = 5;
    mode->OnTallyEntered();
    EXPECT_TRUE(mode->modifierPool.empty());
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(4));
}

TEST_F(NeoModeTest, ThePrefixListsTheCodesAndACodeAppliesItsModifierOnce)
{
    EXPECT_THAT(mode->cheatHelpText, testing::StartsWith("00 - OVERCLOCK\n01 - BOOMERANG\n"));
    EXPECT_THAT(mode->cheatHelpText, testing::EndsWith("10 - CANNIBALIZE\n"));
    Type({"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_D"});
    EXPECT_FLOAT_EQ(mode->cheatTextTimer, 0.0f) << "the prefix shows the list, not a result";
    // The two digits after the prefix are read as a decimal index, so 0 then 4 applies modifier 4
    // and starts the five-second result text.
    Type({"ACTION_Key_0", "ACTION_Key_4"});
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(4));
    EXPECT_FLOAT_EQ(mode->cheatTextTimer, 5.0f);
    Type({"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_D", "ACTION_Key_0", "ACTION_Key_4"});
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(4)) << "a repeat is refused";
}

TEST_F(NeoModeTest, MovingRightInsideACodeIsToleratedAndAnyOtherKeyStartsItOver)
{
    Type({"ACTION_Key_M", "ACTION_Key_O"});
    // The D of the prefix can arrive together with a move to the right. The move's press and
    // release are then also sent alone between the keys, and the code still ends as 10.
    mode->OnCheatInput(Actions({"ACTION_Key_D", "ACTION_MoveRightPressed"}));
    Type({"ACTION_MoveRightReleased", "ACTION_Key_1"});
    mode->OnCheatInput(Actions({"ACTION_MoveRightPressed"}));
    Type({"ACTION_Key_0"});
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(10));

    // X throws away the M and O before it, so the D, 0 and 1 that follow have no prefix and
    // modifier 1 is not applied.
    Type({"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_X", "ACTION_Key_D", "ACTION_Key_0", "ACTION_Key_1"});
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(10)) << "a wrong key broke the code";
}

TEST_F(NeoModeTest, ACheatTypedOutsideAMatchAppliesWithoutAnArenaAndHarmsNothing)
{
    Type({"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_D", "ACTION_Key_0", "ACTION_Key_2"});
    Type({"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_D", "ACTION_Key_0", "ACTION_Key_3"});
    Type({"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_D", "ACTION_Key_0", "ACTION_Key_5"});
    Type({"ACTION_Key_M", "ACTION_Key_O", "ACTION_Key_D", "ACTION_Key_0", "ACTION_Key_4"});
    EXPECT_THAT(mode->appliedModifiers, ElementsAre(2, 3, 5, 4));
    // Ten one-second steps outlast the five-second text timer, and run the mode with four
    // modifiers on and no arena on the stack.
    for (int i = 0; i < 10; ++i)
        mode->Update(1.0f);
    EXPECT_LE(mode->cheatTextTimer, 0.0f);
}
} // namespace
