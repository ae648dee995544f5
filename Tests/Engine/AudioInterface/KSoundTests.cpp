/*
 * Drives the KSound audio layer through a small test bank and compares its return codes, voices
 * and activity log with what the SDL mixer channels do. The engine state is global, so a test
 * starts memory, streams and sound engine in that order and ends them in reverse. The fixture
 * writes the clips and the bank, loads the bank and clears the log, so tests count just the
 * records they cause. They post events and look the returned playing ids up in a fresh copy of the
 * voice list.
 */
#include "AudioTestFiles.h"
#include "Engine/Source/AudioInterface/KSound.h"
#include "Support/TestSupport.h"

#include <SDL_mixer.h>
#include <algorithm>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
using KSound::Activity;
using KSound::Result;

constexpr KSound::GameObjectId kObject = 60;
constexpr KSound::GameObjectId kOtherObject = 61;
constexpr KSound::EventId kLoopEvent = 100;
constexpr KSound::EventId kShortEvent = 101;
constexpr KSound::EventId kSilentEvent = 102;
constexpr KSound::EventId kMissingClipEvent = 103;
constexpr KSound::EventId kMusicLoopEvent = 104;
constexpr KSound::EventId kStopLoopEvent = 105;
// The bank text in SetUp repeats these ids in decimal: 2918011349, 2346531308 and 988953028. The
// two must stay in step. The first two exceed a signed 32-bit integer, so the bank writes them as
// longs.
constexpr KSound::ParameterId kVolume = 0xADED51D5;
constexpr KSound::ParameterId kMusic = 0x8BDD39EC;
constexpr KSound::ParameterId kEffects = 0x3AF239C4;

std::vector<KSound::ActivityRecord> RecordsOf(Activity kind)
{
    std::vector<KSound::ActivityRecord> records;
    for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
    {
        if (record.kind == kind)
            records.push_back(record);
    }
    return records;
}

// The returned pointer refers into storage, which every call overwrites. It must not be used after
// another call with the same vector. Null means that no current voice carries the id.
const KSound::Voice* FindVoice(KSound::PlayingId playingId, std::vector<KSound::Voice>& storage)
{
    storage = KSound::GetVoices();
    auto found = std::find_if(storage.begin(), storage.end(),
                              [playingId](const KSound::Voice& voice) { return voice.playingId == playingId; });
    return found != storage.end() ? &*found : nullptr;
}

// Uses TEST and not the fixture because it must begin with no module running. Calls that return a
// Result answer NotInitialised, while PostEvent can only return kInvalidPlayingId.
TEST(KSoundStartupTest, EachModuleNeedsTheOneBeforeIt)
{
    EXPECT_EQ(KSound::InitStreams(), Result::NotInitialised);
    EXPECT_EQ(KSound::InitSoundEngine(), Result::NotInitialised);
    EXPECT_EQ(KSound::RegisterGameObject(kObject), Result::NotInitialised);
    EXPECT_EQ(KSound::PostEvent(kLoopEvent, kObject), KSound::kInvalidPlayingId);

    ASSERT_EQ(KSound::InitMemory(), Result::Success);
    EXPECT_EQ(KSound::InitMemory(), Result::AlreadyInitialised);
    EXPECT_EQ(KSound::InitSoundEngine(), Result::NotInitialised) << "streams first";
    ASSERT_EQ(KSound::InitStreams(), Result::Success);
    ASSERT_EQ(KSound::InitSoundEngine(), Result::Success);
    EXPECT_EQ(KSound::InitSoundEngine(), Result::AlreadyInitialised);
    EXPECT_TRUE(KSound::HasOutput()) << "the tests run on SDL's dummy audio driver";

    // Ending the sound engine alone already closes the output and refuses new objects, though
    // memory and streams are still up. Nothing may stay running, or the InitMemory assertion in
    // the fixture would fail.
    KSound::TermSoundEngine();
    EXPECT_FALSE(KSound::HasOutput());
    EXPECT_EQ(KSound::RegisterGameObject(kObject), Result::NotInitialised);
    KSound::TermStreams();
    KSound::TermMemory();
    EXPECT_FALSE(KSound::IsMemoryReady());
}

// Gives each test a running engine, two registered objects and one loaded bank. When an assertion
// in SetUp fails, GoogleTest skips the test body but still calls TearDown.
class KSoundTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(KSound::InitMemory(), Result::Success);
        ASSERT_EQ(KSound::InitStreams(), Result::Success);
        ASSERT_EQ(KSound::InitSoundEngine(), Result::Success);
        ASSERT_TRUE(KSound::HasOutput());
        KSound::RegisterGameObject(kObject, "Static Player");
        KSound::RegisterGameObject(kOtherObject);

        // The clips must exist before LoadBank, which warns about missing ones; a test below
        // expects exactly one warning, for Gone.wav.
        AudioTestFiles::WriteWav(dir / "Clips" / "Loop.wav", 0.2f);
        AudioTestFiles::WriteWav(dir / "Clips" / "Short.wav", 0.02f);
        // Event 102 names no clip and 103 names a file that is never written, so both are silent.
        // Events 100 and 104 share a clip but not a bus, and 105 stops event 100. A music default
        // of 80 can be told apart from full volume.
        TestSupport::WriteText(dir / "Test.nbt", R"({
  'Name' : 'Test',
  'Events' : [
    { 'Id' : 100, 'Clip' : 'Clips/Loop.wav', 'Action' : 'Loop' },
    { 'Id' : 101, 'Clip' : 'Clips/Short.wav' },
    { 'Id' : 102 },
    { 'Id' : 103, 'Clip' : 'Clips/Gone.wav' },
    { 'Id' : 104, 'Clip' : 'Clips/Loop.wav', 'Action' : 'Loop', 'Bus' : 'Music' },
    { 'Id' : 105, 'Action' : 'Stop', 'Target' : 100 }
  ],
  'Parameters' : [
    { 'Id' : 2918011349L, 'Default' : 100.0f, 'Drives' : 'OutputVolume' },
    { 'Id' : 2346531308L, 'Default' : 80.0f, 'Drives' : 'MusicVolume' },
    { 'Id' : 988953028L, 'Default' : 100.0f, 'Drives' : 'EffectsVolume' }
  ]
})");
        // The warnings of this load are kept for a later check. GoogleTest allows one stderr
        // capture at a time, so this one must end before a test starts its own.
        testing::internal::CaptureStderr();
        loadResult = KSound::LoadBank(dir / "Test.nbt", &bankId);
        loadMessages = testing::internal::GetCapturedStderr();
        ASSERT_EQ(loadResult, Result::Success);
        KSound::ClearActivityLog();
    }

    void TearDown() override
    {
        KSound::TermSoundEngine();
        KSound::TermStreams();
        KSound::TermMemory();
    }

    TestSupport::TempDir dir{"ksound"};
    Result loadResult = Result::Fail;
    KSound::BankId bankId = 0;
    std::string loadMessages;
};

TEST_F(KSoundTest, AMappedEventPlaysItsClipUntilStopped)
{
    const KSound::PlayingId playing = KSound::PostEvent(kLoopEvent, kObject);
    ASSERT_NE(playing, KSound::kInvalidPlayingId);
    std::vector<KSound::Voice> voices;
    const KSound::Voice* voice = FindVoice(playing, voices);
    ASSERT_NE(voice, nullptr);
    // Copied now because the next FindVoice call refills voices and leaves this pointer dangling.
    const int channel = voice->channel;
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Playing(channel), 1);

    KSound::Render();
    EXPECT_NE(FindVoice(playing, voices), nullptr) << "a looping clip keeps playing";

    // Both the voice and its mixer channel end within this call, with no Render in between.
    EXPECT_EQ(KSound::StopEvent(kLoopEvent, kObject), Result::Success);
    EXPECT_EQ(FindVoice(playing, voices), nullptr);
    EXPECT_EQ(Mix_Playing(channel), 0);

    const auto posts = RecordsOf(Activity::PostEvent);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].id, kLoopEvent);
    EXPECT_EQ(posts[0].target, kObject);
    EXPECT_EQ(posts[0].playingId, playing);
    EXPECT_EQ(RecordsOf(Activity::StopEvent).size(), 1u);
}

TEST_F(KSoundTest, AFinishedClipEndsItsVoiceAtRender)
{
    const KSound::PlayingId playing = KSound::PostEvent(kShortEvent, kObject);
    std::vector<KSound::Voice> voices;
    ASSERT_NE(FindVoice(playing, voices), nullptr);
    // A real channel is needed here: a silent voice, on channel -1, also vanishes at Render, and
    // the test would pass without a clip having played.
    ASSERT_GE(FindVoice(playing, voices)->channel, 0);

    // The clip lasts 20 ms of mixing; give the dummy device ample time.
    for (int attempt = 0; attempt < 300 && FindVoice(playing, voices) != nullptr; ++attempt)
    {
        // Waits at most 300 times 10 ms, about 3 s. Render must run inside the loop, since that is
        // where a finished voice leaves the list.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        KSound::Render();
    }
    EXPECT_EQ(FindVoice(playing, voices), nullptr);
}

TEST_F(KSoundTest, EventsWithoutAClipAreRecordedAndSilent)
{
    EXPECT_THAT(loadMessages, testing::HasSubstr("Gone.wav")) << "the missing clip is named once";
    EXPECT_EQ(std::count(loadMessages.begin(), loadMessages.end(), '\n'), 1);

    std::vector<KSound::Voice> voices;
    // Three ways to have nothing to play: no clip named, a missing clip file, and id 999, which
    // the bank does not define. Each still gets a valid playing id and a voice, which the next
    // Render drops.
    for (KSound::EventId event : {kSilentEvent, kMissingClipEvent, KSound::EventId{999}})
    {
        const KSound::PlayingId playing = KSound::PostEvent(event, kObject);
        ASSERT_NE(playing, KSound::kInvalidPlayingId) << event;
        const KSound::Voice* voice = FindVoice(playing, voices);
        ASSERT_NE(voice, nullptr) << event;
        EXPECT_EQ(voice->channel, -1) << event;
    }
    EXPECT_EQ(RecordsOf(Activity::PostEvent).size(), 3u);
    KSound::Render();
    EXPECT_TRUE(KSound::GetVoices().empty());
}

TEST_F(KSoundTest, PlayingIdsAreDistinctAndObjectsMustBeRegistered)
{
    const KSound::PlayingId first = KSound::PostEvent(kSilentEvent, kObject);
    const KSound::PlayingId second = KSound::PostEvent(kSilentEvent, kObject);
    EXPECT_NE(first, second);
    // Object 12345 was never registered, so the post is refused and not logged; the count stays at
    // two.
    EXPECT_EQ(KSound::PostEvent(kSilentEvent, 12345), KSound::kInvalidPlayingId);
    EXPECT_EQ(RecordsOf(Activity::PostEvent).size(), 2u);
}

TEST_F(KSoundTest, StopsReachTheirObjectOnly)
{
    KSound::PostEvent(kLoopEvent, kObject);
    KSound::PostEvent(kLoopEvent, kOtherObject);
    KSound::PostEvent(kSilentEvent, kOtherObject);
    ASSERT_EQ(KSound::GetVoices().size(), 3u);

    // Of the three voices, this ends the loop on the second object. StopAll with an object then
    // takes the silent voice left there, and the first object's loop remains.
    KSound::StopEvent(kLoopEvent, kOtherObject);
    ASSERT_EQ(KSound::GetVoices().size(), 2u);
    KSound::StopAll(kOtherObject);
    ASSERT_EQ(KSound::GetVoices().size(), 1u);
    EXPECT_EQ(KSound::GetVoices()[0].object, kObject);

    // Unregistering also ends the object's voices: the new loop makes two, and the call brings the
    // count back to one.
    KSound::PostEvent(kLoopEvent, kOtherObject);
    EXPECT_EQ(KSound::UnregisterGameObject(kOtherObject), Result::Success);
    ASSERT_EQ(KSound::GetVoices().size(), 1u);
    EXPECT_EQ(KSound::UnregisterGameObject(kOtherObject), Result::InvalidGameObject);

    KSound::StopAll();
    EXPECT_TRUE(KSound::GetVoices().empty());
    // For channel -1 SDL_mixer returns how many channels are playing, so the loops were really
    // halted and not just dropped from the list.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(KSoundTest, GameParametersStartAtTheirBankDefaults)
{
    float value = -1.0f;
    EXPECT_EQ(KSound::GetGlobalParameter(kMusic, value), Result::Success);
    EXPECT_EQ(value, 80.0f);
    // An unknown parameter also writes 0 to the output, so the 80 read before does not linger.
    EXPECT_EQ(KSound::GetGlobalParameter(12345, value), Result::UnknownParameter);
    EXPECT_EQ(value, 0.0f);

    KSound::SetGlobalParameter(kMusic, 35.0f);
    KSound::GetGlobalParameter(kMusic, value);
    EXPECT_EQ(value, 35.0f);

    // A later bank declaring the parameter does not undo what the game set.
    TestSupport::WriteText(dir / "Later.nbt", "{ 'Parameters' : [ { 'Id' : 2346531308L, 'Default' : 10.0f } ] }");
    ASSERT_EQ(KSound::LoadBank(dir / "Later.nbt"), Result::Success);
    KSound::GetGlobalParameter(kMusic, value);
    EXPECT_EQ(value, 35.0f);

    const auto sets = RecordsOf(Activity::SetParameter);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].id, kMusic);
    EXPECT_EQ(sets[0].value, 35.0f);
}

TEST_F(KSoundTest, TheOutputVolumeFollowsItsParameter)
{
    struct Case
    {
        float value;
        int mixerVolume;
    };
    // Levels from 0 to 100 scale to 0 to MIX_MAX_VOLUME, which is 128, so 50 gives 64. Values
    // outside are clamped: 250 gives 128 and -3 gives 0.
    for (const Case& c : {Case{0.0f, 0}, Case{50.0f, MIX_MAX_VOLUME / 2}, Case{100.0f, MIX_MAX_VOLUME},
                          Case{250.0f, MIX_MAX_VOLUME}, Case{-3.0f, 0}})
    {
        KSound::SetGlobalParameter(kVolume, c.value);
        EXPECT_EQ(Mix_MasterVolume(-1), c.mixerVolume) << c.value;
    }
}

// The music bus starts at its bank default (80), the effects bus at 100; a
// change reaches the voices already playing and the ones posted after it.
TEST_F(KSoundTest, ABusVolumeScalesOnlyTheVoicesOfItsBus)
{
    // Both events play the same clip, so a difference in volume comes from the bus. Event 100
    // names no bus in the bank and follows the effects parameter.
    const KSound::PlayingId music = KSound::PostEvent(kMusicLoopEvent, kObject);
    const KSound::PlayingId effect = KSound::PostEvent(kLoopEvent, kObject);
    std::vector<KSound::Voice> voices;
    const int musicChannel = FindVoice(music, voices)->channel;
    const int effectChannel = FindVoice(effect, voices)->channel;
    ASSERT_GE(musicChannel, 0);
    ASSERT_GE(effectChannel, 0);
    EXPECT_EQ(FindVoice(music, voices)->bus, KSound::Bus::Music);
    // 80 of 100 is 102.4 on the mixer's scale of 128. Passing -1 as the volume reads it without
    // changing it.
    EXPECT_EQ(Mix_Volume(musicChannel, -1), 102) << "80 of 100, rounded";
    EXPECT_EQ(Mix_Volume(effectChannel, -1), MIX_MAX_VOLUME);

    KSound::SetGlobalParameter(kMusic, 25.0f);
    EXPECT_EQ(Mix_Volume(musicChannel, -1), MIX_MAX_VOLUME / 4);
    EXPECT_EQ(Mix_Volume(effectChannel, -1), MIX_MAX_VOLUME) << "the effects bus is untouched";

    KSound::SetGlobalParameter(kEffects, 0.0f);
    EXPECT_EQ(Mix_Volume(effectChannel, -1), 0);
    EXPECT_EQ(Mix_Volume(musicChannel, -1), MIX_MAX_VOLUME / 4);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME) << "a bus is not the whole mix";

    // The short event names no bus either, so it starts at the effects volume of 0 set above.
    const KSound::PlayingId later = KSound::PostEvent(kShortEvent, kObject);
    EXPECT_EQ(Mix_Volume(FindVoice(later, voices)->channel, -1), 0) << "a voice posted later takes its bus's volume";
}

TEST_F(KSoundTest, AStopEventEndsItsTargetOnItsOwnObjectOnly)
{
    // The first voice is the stop's target. The second is the same event on another object, the
    // third another event on the same object, so a stop that matched by event alone or by object
    // alone would end one too many.
    const KSound::PlayingId mine = KSound::PostEvent(kLoopEvent, kObject);
    const KSound::PlayingId theirs = KSound::PostEvent(kLoopEvent, kOtherObject);
    const KSound::PlayingId music = KSound::PostEvent(kMusicLoopEvent, kObject);
    std::vector<KSound::Voice> voices;
    const int channel = FindVoice(mine, voices)->channel;

    const KSound::PlayingId stop = KSound::PostEvent(kStopLoopEvent, kObject);
    EXPECT_NE(stop, KSound::kInvalidPlayingId);
    EXPECT_EQ(FindVoice(mine, voices), nullptr);
    EXPECT_EQ(Mix_Playing(channel), 0);
    EXPECT_NE(FindVoice(theirs, voices), nullptr) << "another object's loop plays on";
    EXPECT_NE(FindVoice(music, voices), nullptr) << "another event on the same object plays on";
    EXPECT_EQ(FindVoice(stop, voices)->channel, -1) << "the stop itself is silent";

    KSound::Render();
    EXPECT_NE(FindVoice(theirs, voices), nullptr);
    EXPECT_NE(KSound::PostEvent(kStopLoopEvent, kObject), KSound::kInvalidPlayingId)
        << "stopping what no longer plays is harmless";
}

TEST_F(KSoundTest, StatesReadBackWhatWasSet)
{
    // Reading before the first SetState fails. Setting twice keeps the later value, yet both calls
    // are logged.
    KSound::StateId state = 1;
    EXPECT_EQ(KSound::GetState(0x87E2208B, state), Result::Fail);
    KSound::SetState(0x87E2208B, 0xAF1BC5FF);
    KSound::SetState(0x87E2208B, 0x3BBDB7AC);
    EXPECT_EQ(KSound::GetState(0x87E2208B, state), Result::Success);
    EXPECT_EQ(state, 0x3BBDB7ACu);
    EXPECT_EQ(RecordsOf(Activity::SetState).size(), 2u);
}

TEST_F(KSoundTest, AMissingOrMalformedBankWarnsOnceAndLoadsNothing)
{
    // Parameter 7 has no 'Default', which makes the bank malformed.
    TestSupport::WriteText(dir / "Broken.nbt", "{ 'Parameters' : [ { 'Id' : 7L } ] }");
    struct Case
    {
        std::filesystem::path path;
        Result result;
    };
    for (const Case& c :
         {Case{dir / "Absent.nbt", Result::FileNotFound}, Case{dir / "Broken.nbt", Result::MalformedBank}})
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(KSound::LoadBank(c.path), c.result);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_THAT(message, testing::HasSubstr(c.path.filename().string()));
    }
    // A failed load leaves nothing behind: parameter 7 stays unknown, and no LoadBank record is
    // written.
    float value = 0.0f;
    EXPECT_EQ(KSound::GetGlobalParameter(7, value), Result::UnknownParameter);
    EXPECT_TRUE(RecordsOf(Activity::LoadBank).empty());
}

TEST_F(KSoundTest, ABankLoadsOnce)
{
    // The fixture has already loaded this bank. The second attempt is refused but still hands back
    // the id of the loaded one.
    KSound::BankId again = 0;
    EXPECT_EQ(KSound::LoadBank(dir / "Test.nbt", &again), Result::AlreadyLoaded);
    EXPECT_EQ(again, bankId);
}
} // namespace
