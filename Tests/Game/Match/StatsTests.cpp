/*
 * Checks two layers: counters kept in a save file, and match events that turn into counters and
 * achievement requests. The first fixture points the save root at a temporary folder, so tests can
 * plant, damage and inspect the file while `UserStats` loads in its constructor and saves in its
 * destructor. The second builds on it, installing its own counters, a recording achievements
 * object and a hand-driven clock in state that outlives a single test. That is why set-up resets
 * this state and tear-down detaches it.
 */
#include "Engine/Source/Assets/AssetFolders.h"
#include "Engine/Source/Serialization/NBTReader.h"
#include "Engine/Source/Serialization/NBTWriter.h"
#include "Game/Match/Achievements.h"
#include "Game/Match/Stats.h"
#include "Game/Match/UserStats.h"
#include "Support/TestSupport.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using testing::ElementsAre;

class StatsFileTest : public testing::Test
{
  protected:
    std::filesystem::path StatsPath() const { return AssetRegistry::GetSaveDataRoot() / "User.Stats"; }
    std::filesystem::path SetAsidePath() const { return AssetRegistry::GetSaveDataRoot() / "User.Stats.bad"; }

    // Reads the file with the plain reader instead of `UserStats`, so the order on disk is what
    // gets compared.
    std::vector<std::string> StoredNames() const
    {
        ImNBT::Reader reader;
        // An `ASSERT_` macro needs a function returning void, so a failed open is recorded here
        // and the function goes on.
        EXPECT_TRUE(reader.OpenFile(StatsPath().string()));
        std::vector<std::string> names;
        for (const ImNBT::CompoundEntry entry : reader.GetCompoundEntries())
            names.emplace_back(entry.name);
        return names;
    }

    void WriteFile(const std::string& bytes) const
    {
        // An output stream does not create missing folders; without this the bytes would be lost
        // silently.
        std::filesystem::create_directories(StatsPath().parent_path());
        std::ofstream(StatsPath(), std::ios::binary) << bytes;
    }

    // Must stay above `dataHome`, which takes its path while members are initialised in order.
    // Destruction runs in reverse, so the variable's scope ends first.
    TestSupport::TempDir root{"korvane-stats"};
    TestSupport::ScopedEnv dataHome{"XDG_DATA_HOME", root.Path().c_str()};
};

TEST_F(StatsFileTest, CountersRoundTripInByteOrderKeepingUnknownOnes)
{
    {
        UserStats stats;
        EXPECT_TRUE(stats.GetCounters().empty()); // a fresh user
        stats.Set("10Modifier", 2);
        stats.Set("1Modifier", 3);
        stats.Set("0Modifier", 1);
        stats.Set("SomeFutureStat", -7);
    } // the destructor saves
    // '0' sorts before 'M' in byte order, so "10Modifier" precedes "1Modifier".
    EXPECT_THAT(StoredNames(), ElementsAre("0Modifier", "10Modifier", "1Modifier", "SomeFutureStat"));
    UserStats again;
    EXPECT_EQ(again.Get("SomeFutureStat").value, -7);
    EXPECT_TRUE(again.Get("10Modifier").found);
    EXPECT_FALSE(again.Get("2Modifier").found);
    EXPECT_EQ(again.GetCounters().size(), 4u);
}

TEST_F(StatsFileTest, UnreadableFilesAreMovedAsideAndNeverOverwritten)
{
    WriteFile("not a statistics document");
    {
        UserStats stats;
        EXPECT_TRUE(stats.GetCounters().empty());
        stats.Set(Stats::kGameStarted, 1);
    }
    EXPECT_EQ(TestSupport::ReadText(SetAsidePath()), "not a statistics document");
    EXPECT_THAT(StoredNames(), ElementsAre(Stats::kGameStarted));

    // A folder where the file should be.
    std::filesystem::remove(StatsPath());
    // The set-aside name is still taken by the text file from the first half, so this move has to
    // replace it. The inner folder shows that contents move along.
    std::filesystem::create_directories(StatsPath() / "inside");
    UserStats folder;
    EXPECT_FALSE(std::filesystem::exists(StatsPath()));
    EXPECT_TRUE(std::filesystem::is_directory(SetAsidePath() / "inside"));
}

TEST_F(StatsFileTest, EntriesThatAreNotCountersSetTheFileAsideButKeepTheLongs)
{
    ImNBT::Writer writer;
    writer.WriteLong("PlayerDeathsStat", 41);
    writer.WriteInt("Truncated", 3);
    writer.EndAllScopes();
    std::filesystem::create_directories(StatsPath().parent_path());
    // Has to stop the test: with no file written, the check that it is gone would pass for the
    // wrong reason.
    ASSERT_TRUE(writer.SaveToFile(StatsPath().string()));

    UserStats stats;
    EXPECT_FALSE(std::filesystem::exists(StatsPath()));
    EXPECT_TRUE(std::filesystem::exists(SetAsidePath()));
    EXPECT_EQ(stats.Get("PlayerDeathsStat").value, 41);
    EXPECT_FALSE(stats.Get("Truncated").found);
}

TEST_F(StatsFileTest, SaveReportsAFolderItCannotMakeWithoutThrowing)
{
    // A regular file where the save folder should be; root gets no pass here.
    const std::filesystem::path saveRoot = AssetRegistry::GetSaveDataRoot();
    std::filesystem::create_directories(saveRoot.parent_path());
    std::ofstream(saveRoot) << "in the way";
    UserStats stats;
    // The destructor saves once more when the test ends. An exception leaving it would terminate
    // the program, so that attempt must not throw either.
    stats.Set("GameStartedStat", 1);
    EXPECT_FALSE(stats.Save());
    EXPECT_EQ(TestSupport::ReadText(saveRoot), "in the way");
}

// Counts every achievement asked for.
class RecordingAchievements final : public Achievements
{
  public:
    bool Unlock(std::string_view name) override
    {
        // Logged before forwarding, so a request shows up whatever the base class answers, repeats
        // included.
        requests.emplace_back(name);
        return Achievements::Unlock(name);
    }
    std::vector<std::string> requests;
};

// Ticks of 100 ns: 4'000'000 is 400 ms. Global because `FakeClock` has no object to read it from.
int64_t fakeNow = 0;
int64_t FakeClock()
{
    return fakeNow;
}

class AchievementTest : public StatsFileTest
{
  protected:
    void SetUp() override
    {
        fakeNow = 1'000'000'000;
        Stats::SetClock(&FakeClock);
        Stats::ResetMatchState();
        Stats::Install(&stats, &achievements);
    }
    void TearDown() override
    {
        // The installed pointers refer to members of this fixture, which is destroyed right after
        // tear-down.
        Stats::Install(nullptr, nullptr);
        Stats::SetClock(nullptr);
    }

    UserStats stats;
    RecordingAchievements achievements;
};

TEST_F(AchievementTest, AFinishedMatchCountsAndAsksForItsAchievements)
{
    Stats::OnPlayerDied(2);
    Stats::MarkFirstPlayer(1);
    Stats::MarkFirstPlayer(2); // only the first counts
    // Closes the match despite its name: the deaths and marks before it belong to this match. The
    // second argument is the winner, here player 1, who never died.
    Stats::OnGameStarted(4, 1);
    EXPECT_THAT(achievements.requests,
                ElementsAre("ACHIEVEMENT_PLAY_1_GAMES", "ACHIEVEMENT_FRIENDS", "ACHIEVEMENT_DEATHLESS"));
    EXPECT_EQ(stats.Get(Stats::kGameStarted).value, 1);
    EXPECT_EQ(stats.Get(Stats::kPlayerDeaths).value, 1);

    // The next match starts clean: a winner who died and was never first on
    // match point made a comeback.
    achievements.requests.clear();
    Stats::OnPlayerDied(3);
    Stats::OnGameStarted(2, 3);
    EXPECT_THAT(achievements.requests, ElementsAre("ACHIEVEMENT_PLAY_1_GAMES", "ACHIEVEMENT_COMEBACK"));
}

TEST_F(AchievementTest, ADeathJustAfterASwapIsTheSwapsDoing)
{
    Stats::OnPlayerDied(3); // no swap yet, however early in the program
    Stats::MarkSwap();
    // One tick short of half a second after the swap, so this death asks. The next tick makes it
    // 5'000'000, where a death no longer does.
    fakeNow += 4'999'999;
    Stats::OnPlayerDied(1);
    fakeNow += 1;
    Stats::OnPlayerDied(2);
    EXPECT_THAT(achievements.requests, ElementsAre("ACHIEVEMENT_SWAP"));
}

TEST_F(AchievementTest, EveryModifierDrawnAsksOnce)
{
    for (int i = 0; i < 10; ++i)
        Stats::OnModifierPlayed(i, 11);
    EXPECT_TRUE(achievements.requests.empty());
    Stats::OnModifierPlayed(10, 11);
    EXPECT_THAT(achievements.requests, ElementsAre("ACHIEVEMENT_MODIFIERS"));
    EXPECT_EQ(stats.Get("10Modifier").value, 1);
}

TEST_F(AchievementTest, ADeliveryIsAQuickPickUpAfterAShortHold)
{
    Stats::OnOddballPickedUp();
    fakeNow += 4'000'000; // a 400 ms hold ends with the holder's death
    Stats::MeasureOddballHold();
    fakeNow += 1'000'000;
    Stats::OnOddballPickedUp();
    EXPECT_THAT(achievements.requests, ElementsAre("ACHIEVEMENT_DELIVERY"));

    achievements.requests.clear();
    fakeNow += 6'000'000; // a long hold
    // Held for 600 ms, so even an immediate pick-up earns nothing. The last round fails on the
    // other limit: a 100 ms hold, but a 200 ms gap where 100 ms was enough before.
    Stats::MeasureOddballHold();
    Stats::OnOddballPickedUp();
    fakeNow += 1'000'000;
    Stats::MeasureOddballHold(); // quick, but the pick-up comes too late
    fakeNow += 2'000'000;
    Stats::OnOddballPickedUp();
    EXPECT_TRUE(achievements.requests.empty());
    EXPECT_EQ(stats.Get(Stats::kOddballPickedUp).value, 4);
}
} // namespace
