/*
 * Runs the audio layer against the real sound kit and checks its effects through the kit's
 * activity log and voice list. The fixture initialises the layer before each test and terminates
 * it afterwards, so objects local to a test are destroyed while the kit still runs. The first
 * tests cover start-up, shutdown, events and parameters; the last ones follow game object ids
 * through moves and destruction. Choosing an output device works on plain lists and needs no
 * running layer.
 */
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/AudioEmitter.h"
#include "Engine/Source/AudioInterface/KSoundBank.h"
#include "Engine/Source/ECS/CName.h"
#include "Engine/Source/ECS/Space.h"
#include "Support/SourceAssets.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The banks come from the source tree's registry, for every suite of this executable.
testing::Environment* const kAssets = testing::AddGlobalTestEnvironment(new TestSupport::SourceAssetsEnvironment);

using KSound::Activity;

// Keeps the order of the log, so the last element is the latest record. What the id stands for
// depends on the kind: an event for posts and stops, a game object for registrations.
std::vector<KSound::ActivityRecord> RecordsOf(Activity kind, uint64_t id)
{
    std::vector<KSound::ActivityRecord> records;
    for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
    {
        if (record.kind == kind && record.id == id)
            records.push_back(record);
    }
    return records;
}

// Starts the layer as the engine does, with the game's own banks from the asset
// registry of the source tree.
class AudioTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(audio.Initialise());
        // The flag is static and survives from one test to the next. Left set, it would keep
        // StartMenuMusic from posting.
        Audio::startMenuMusicFlag = false;
    }
    void TearDown() override { audio.Terminate(); }

    Audio audio;
};

TEST_F(AudioTest, InitialiseRegistersTheFixedObjectsAndLoadsInitThenMain)
{
    EXPECT_TRUE(KSound::IsGameObjectRegistered(Audio::kListenerObject));
    EXPECT_TRUE(KSound::IsGameObjectRegistered(Audio::kGlobalObject));
    EXPECT_EQ(KSound::GetDefaultListeners(), std::vector<KSound::GameObjectId>{Audio::kListenerObject});

    std::vector<uint64_t> banks;
    for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
    {
        if (record.kind == Activity::LoadBank)
            banks.push_back(record.id);
    }
    // Comparing the whole list pins the order, Init before Main, and also that no other bank is
    // loaded.
    EXPECT_EQ(banks, (std::vector<uint64_t>{KSound::BankIdOf("Init"), KSound::BankIdOf("Main")}));

    EXPECT_EQ(Audio::GetRTPC(Audio::kMasterVolumeParameter), 100.0f);
}

TEST_F(AudioTest, TerminateStopsTheKit)
{
    // TearDown calls Terminate again after this, so a second call has to be accepted as well.
    audio.Terminate();
    EXPECT_FALSE(KSound::IsMemoryReady());
    EXPECT_EQ(Audio::PostEvent(Audio::kMenuMusicEvent), KSound::kInvalidPlayingId);
    audio.Update(); // harmless once stopped
}

TEST_F(AudioTest, StartMenuMusicPostsOnceUntilItsFlagIsCleared)
{
    Audio::StartMenuMusic();
    Audio::StartMenuMusic();
    EXPECT_EQ(RecordsOf(Activity::PostEvent, Audio::kMenuMusicEvent).size(), 1u);
    EXPECT_TRUE(Audio::startMenuMusicFlag);

    // What a scene leaving the menu does.
    Audio::ExecuteActionOnEvent(Audio::kMenuMusicEvent);
    // Stopping the music and clearing the flag are separate steps here. While the flag is set,
    // StartMenuMusic posts nothing, as the second call above shows.
    Audio::startMenuMusicFlag = false;
    Audio::StartMenuMusic();
    const auto posts = RecordsOf(Activity::PostEvent, Audio::kMenuMusicEvent);
    // The log still holds the first post after the stop, so the total is two and index 1 is the
    // new one.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].target, Audio::kGlobalObject);
}

TEST_F(AudioTest, ExecuteActionOnEventStopsThatEventOnTheGlobalObject)
{
    constexpr uint32_t kMatchMusic = 0xFCEE180A;
    Audio::PostEvent(Audio::kMenuMusicEvent);
    Audio::PostEvent(kMatchMusic);
    ASSERT_EQ(KSound::GetVoices().size(), 2u);

    // Both events play on the same global object, so the stop has to select by event id and leave
    // the menu music running.
    Audio::ExecuteActionOnEvent(kMatchMusic);
    const std::vector<KSound::Voice> voices = KSound::GetVoices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].event, Audio::kMenuMusicEvent);
    const auto stops = RecordsOf(Activity::StopEvent, kMatchMusic);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].target, Audio::kGlobalObject);
}

TEST_F(AudioTest, GameParametersAreSetAndReadGlobally)
{
    Audio::SetRTPC(0x8BDD39EC, 100);
    EXPECT_EQ(Audio::GetRTPC(0x8BDD39EC), 100.0f);
    Audio::SetRTPC(Audio::kMasterVolumeParameter, 0);
    EXPECT_EQ(Audio::GetRTPC(Audio::kMasterVolumeParameter), 0.0f);
    // A parameter that was not set reads as zero instead of failing.
    EXPECT_EQ(Audio::GetRTPC(0x12345678), 0.0f);

    Audio::SetState(0x87E2208B, 0xE28437BD);
    KSound::StateId state = 0;
    ASSERT_EQ(KSound::GetState(0x87E2208B, state), KSound::Result::Success);
    EXPECT_EQ(state, 0xE28437BDu);
}

TEST(AudioOutputDevicesTest, SelectsActiveDevicesAndRemembersTheDefault)
{
    using KSound::DeviceState;
    using KSound::Result;
    const std::vector<KSound::DeviceDescription> none;
    const std::vector<KSound::DeviceDescription> inactive = {{7, "Unplugged", DeviceState::Unplugged, false}};
    const std::vector<KSound::DeviceDescription> mixed = {
        {1, "Speakers", DeviceState::Active, false},
        {2, "Old", DeviceState::Disabled, false},
        {3, "Headset", DeviceState::Active, true},
    };

    auto names = [](const std::vector<Audio::OutputDevice>& devices)
    {
        std::vector<std::string> out;
        for (const Audio::OutputDevice& device : devices)
            out.push_back(device.name + "/" + std::to_string(device.deviceId));
        return out;
    };
    EXPECT_EQ(names(Audio::SelectOutputDevices(Result::Success, none)), std::vector<std::string>{"Default Output/0"});
    EXPECT_EQ(names(Audio::SelectOutputDevices(Result::Fail, mixed)), std::vector<std::string>{"Default Output/0"});
    EXPECT_TRUE(Audio::SelectOutputDevices(Result::Success, inactive).empty());
    EXPECT_EQ(names(Audio::SelectOutputDevices(Result::Success, mixed)),
              (std::vector<std::string>{"Speakers/1", "Headset/3"}));
    // The default is remembered in static members as a side effect of the last call, which skipped
    // the disabled device 2 and found device 3 marked as default.
    EXPECT_EQ(Audio::defaultDeviceName, "Headset");
    EXPECT_EQ(Audio::defaultDeviceId, 3u);
}

TEST_F(AudioTest, AnEmitterKeepsItsGameObjectThroughArchetypeMoves)
{
    X::Space space;
    const X::Entity entity = space.CreateEntity();
    // Only the id is kept, because the reference returned by AddComponent would not survive the
    // moves below.
    const KSound::GameObjectId id = space.AddComponent<AudioEmitter>(entity).GetGameObjectId();
    EXPECT_GE(id, AudioObject::kFirstId);
    EXPECT_TRUE(KSound::IsGameObjectRegistered(id));

    // Each added component moves the entity, and its emitter, to a new archetype.
    const X::Entity other = space.CreateEntity();
    space.AddComponent<AudioEmitter>(other);
    space.AddComponent<CName>(entity, "Player");
    space.AddComponent<CName>(other, "Other");
    EXPECT_EQ(space.GetComponent<AudioEmitter>(entity).GetGameObjectId(), id);
    EXPECT_TRUE(KSound::IsGameObjectRegistered(id));
    // A move must not let the emitter left behind release the id, since that would silence the
    // entity and unregister an object still in use.
    EXPECT_TRUE(RecordsOf(Activity::UnregisterGameObject, id).empty());
    EXPECT_TRUE(RecordsOf(Activity::StopAll, id).empty());

    space.GetComponent<AudioEmitter>(entity).PostEvent(0x87415551);
    ASSERT_EQ(KSound::GetVoices().size(), 1u);

    // The emitter is destroyed only when the pending entities are processed. Exactly one
    // unregistration may follow, however often the component was moved before.
    space.DestroyEntity(entity);
    space.DestroyPendingEntities();
    EXPECT_FALSE(KSound::IsGameObjectRegistered(id));
    EXPECT_EQ(RecordsOf(Activity::UnregisterGameObject, id).size(), 1u);
    EXPECT_TRUE(KSound::GetVoices().empty()) << "its sounds stop with it";
    // Counted at the end, this shows that the moves did not register the object again either.
    EXPECT_EQ(RecordsOf(Activity::RegisterGameObject, id).size(), 1u);
}

TEST_F(AudioTest, AudioObjectIdsOnlyGrow)
{
    AudioObject first;
    AudioObject second;
    EXPECT_GT(second.GetGameObjectId(), first.GetGameObjectId());
    AudioObject moved(std::move(second));
    // The move hands over the id and leaves the invalid one behind, which turns the Release below
    // into a no-op.
    EXPECT_EQ(second.GetGameObjectId(), KSound::kInvalidGameObject);
    second.Release(); // nothing to release
    EXPECT_TRUE(RecordsOf(Activity::UnregisterGameObject, moved.GetGameObjectId()).empty());
}
} // namespace
