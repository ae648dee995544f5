#pragma once
// What the content manifest's test files share: resolving names through the
// source tree's asset registry, and the checks every content table's sound
// events pass (a clip in the bank that decodes, and a voice that plays).

#include "Engine/Source/Assets/AssetRegistry.h"
#include "Engine/Source/AudioInterface/Audio.h"
#include "Engine/Source/AudioInterface/KSoundBank.h"
#include "Support/TestSupport.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <string_view>

class ContentManifestTest : public testing::Test
{
  public:
    // The registry finds its file by walking up from the working directory.
    static void SetUpTestSuite() { std::filesystem::current_path(TestSupport::SourceDir()); }

    static std::shared_ptr<AssetRegistry::Asset> Resolve(std::string_view package, std::string_view name)
    {
        std::shared_ptr<AssetRegistry::Package>* found = AssetRegistry::GetPackage(package);
        if (found == nullptr || !*found)
            return nullptr;
        return (*found)->GetAsset<AssetRegistry::Asset>(name).lock();
    }

    static std::shared_ptr<AssetRegistry::Asset> Resolve(std::string_view fullName)
    {
        return AssetRegistry::GetAsset<AssetRegistry::Asset>(fullName).lock();
    }

    static KSound::BankDefinition ReadBank(std::string_view bankName)
    {
        const auto asset = Resolve(bankName);
        EXPECT_NE(asset, nullptr) << bankName;
        if (asset == nullptr)
            return {};
        const KSound::BankReadResult read = KSound::ReadBankFile(asset->GetOSPath());
        EXPECT_EQ(read.result, KSound::Result::Success) << read.error;
        return read.bank;
    }

    // Each event is in the bank with a clip that decodes as a WAV file.
    template <std::size_t N>
    static void ExpectEveryEventHasAClip(std::string_view bankName, const std::array<uint32_t, N>& events)
    {
        const KSound::BankDefinition bank = ReadBank(bankName);
        for (const uint32_t id : events)
        {
            const auto event = std::find_if(bank.events.begin(), bank.events.end(),
                                            [id](const KSound::BankEvent& e) { return e.id == id; });
            ASSERT_NE(event, bank.events.end()) << "event " << id << " is not in " << bankName;
            ASSERT_FALSE(event->clip.empty()) << "event " << id << " (" << event->name << ") plays nothing";
            SDL_AudioSpec spec{};
            Uint8* samples = nullptr;
            Uint32 length = 0;
            ASSERT_NE(SDL_LoadWAV(event->clip.string().c_str(), &spec, &samples, &length), nullptr)
                << event->name << ": " << event->clip << ": " << SDL_GetError();
            SDL_FreeWAV(samples);
            EXPECT_GT(length, 0u) << event->name;
        }
    }

    // Posted as the game posts them, each event reaches the mixer with its
    // clip (a voice on a mixer channel, not a silent one) and is recorded.
    template <std::size_t N> static void ExpectEveryEventPlaysThroughTheKit(const std::array<uint32_t, N>& events)
    {
        Audio audio;
        ASSERT_TRUE(audio.Initialise());
        ASSERT_TRUE(KSound::HasOutput()) << "the tests run on SDL's dummy audio driver";
        for (const uint32_t id : events)
        {
            KSound::ClearActivityLog();
            const KSound::PlayingId playing = Audio::PostEvent(id);
            ASSERT_NE(playing, KSound::kInvalidPlayingId) << "event " << id;

            const std::vector<KSound::Voice> voices = KSound::GetVoices();
            const auto voice = std::find_if(voices.begin(), voices.end(),
                                            [playing](const KSound::Voice& v) { return v.playingId == playing; });
            ASSERT_NE(voice, voices.end());
            EXPECT_GE(voice->channel, 0) << "event " << id << " is silent: its clip did not load";

            const std::deque<KSound::ActivityRecord> log = KSound::GetActivityLog();
            EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                    [&](const KSound::ActivityRecord& record)
                                    { return record.kind == KSound::Activity::PostEvent && record.id == id; }))
                << "event " << id << " was not recorded as posted";
        }
        audio.Terminate();
    }
};
