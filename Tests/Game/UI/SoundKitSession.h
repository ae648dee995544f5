#pragma once
// The sound kit started without banks, its global object registered: every
// post is recorded in the kit's activity log all the same.

#include "Engine/Source/AudioInterface/Audio.h"

#include <gtest/gtest.h>
#include <vector>

class SoundKitSession
{
  public:
    SoundKitSession()
    {
        EXPECT_EQ(KSound::InitMemory(), KSound::Result::Success);
        EXPECT_EQ(KSound::InitStreams(), KSound::Result::Success);
        EXPECT_EQ(KSound::InitSoundEngine(), KSound::Result::Success);
        EXPECT_EQ(KSound::RegisterGameObject(Audio::kGlobalObject), KSound::Result::Success);
        KSound::ClearActivityLog();
    }
    ~SoundKitSession()
    {
        KSound::TermSoundEngine();
        KSound::TermStreams();
        KSound::TermMemory();
    }
    SoundKitSession(const SoundKitSession&) = delete;
    SoundKitSession& operator=(const SoundKitSession&) = delete;

    // The events posted on the global object since the last call.
    static std::vector<uint64_t> TakePostedEvents()
    {
        std::vector<uint64_t> events;
        for (const KSound::ActivityRecord& record : KSound::GetActivityLog())
        {
            if (record.kind == KSound::Activity::PostEvent && record.target == Audio::kGlobalObject)
                events.push_back(record.id);
        }
        KSound::ClearActivityLog();
        return events;
    }
};
