/*
 * Drives a winner scene through its input delay, its continue step and its destruction, and checks
 * what each leaves behind. The fixture installs a factory that counts requests and parks the new
 * mode in the holder, so a test can see how often a match was asked for and what was carried over
 * from the finished one. The flag registry and the sound log are global, so a test sets or clears
 * them just before the step it measures.
 */
#include "../UI/SoundKitSession.h"
#include "Engine/Source/AudioInterface/KSound.h"
#include "Engine/Source/Core/FlagRegistry.h"
#include "Game/Match/CreateGameMode.h"
#include "Game/Match/DeathmatchClassicGameMode.h"
#include "Game/Match/GameModeHolder.h"
#include "Game/Match/MatchContent.h"
#include "Game/Match/WinnerScene.h"
#include "MatchTestScenes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace
{
class WinnerSceneTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        InstallGameModeFactory(
            [this](int index) -> KorvaneGameMode*
            {
                ++requests;
                auto* mode = new DeathmatchClassicGameMode(&manager);
                EXPECT_EQ(index, GameModes::kClassicDeathmatch);
                holder.SetPendingMode(mode);
                return mode;
            });
        finished.players = {PlayerInfo{.id = 4, .variant = 2, .present = true},
                            PlayerInfo{.id = 7, .variant = 1, .present = false}};
    }
    // The installed lambda captures this fixture, so it is replaced before the fixture is
    // destroyed.
    void TearDown() override { InstallGameModeFactory({}); }

    SoundKitSession sound;
    SceneManager manager;
    GameModeHolder holder{&manager};
    DeathmatchClassicGameMode finished{&manager};
    int requests = 0;
};

TEST_F(WinnerSceneTest, InputWaitsForThePromptDelay)
{
    WinnerScene scene;
    for (int frame = 0; frame < 89; ++frame)
        scene.Update(1.0f / 30.0f);
    EXPECT_FALSE(scene.IsInputEnabled());
    // The 89 frames add up to about 2.97 s and this double-length one brings the total to about
    // 3.03 s, so rounding in the sum cannot decide a three-second limit.
    scene.Update(1.0f / 15.0f);
    EXPECT_TRUE(scene.IsInputEnabled());
}

TEST_F(WinnerSceneTest, ContinuingTwiceStartsOneMatchOfTheSameModeWithTheSamePlayers)
{
    WinnerScene scene;
    scene.SetResults(MatchRules::WinnerRows(finished.scores), finished);
    scene.Continue();
    scene.Continue();
    EXPECT_EQ(requests, 1);
    auto* next = dynamic_cast<DeathmatchClassicGameMode*>(holder.GetPendingMode());
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->players.size(), 2u);
    EXPECT_EQ(next->players[0].variant, 2);
    EXPECT_FALSE(next->players[1].present);
    EXPECT_TRUE(next->scores.empty());
}

TEST_F(WinnerSceneTest, LeavingStopsTheMatchMusicAndClearsItsFlag)
{
    auto scene = std::make_unique<WinnerScene>();
    FlagRegistry().at(kMatchMusicPlaying).value = true;
    // Cleared after construction, so a stop found below comes from the destructor.
    KSound::ClearActivityLog();
    scene.reset();
    EXPECT_FALSE(FlagRegistry().at(kMatchMusicPlaying).value);
    bool stopped = false;
    for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
        stopped |= record.kind == KSound::Activity::StopEvent && record.id == MatchContent::kMatchMusicEvent;
    EXPECT_TRUE(stopped);
}
} // namespace
