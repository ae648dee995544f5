/*
 * Sound descriptions are read from a temporary Clip.sfx by Content::ReadSoundScript, turned into
 * samples by Content::Synthesise, and packed by Content::EncodeWav, with tests for each step.
 * Tones are judged by length, silence and sign changes rather than by exact samples. Exact
 * equality is kept for repeated noise and for the bytes of the WAV header.
 */
#include "SoundScript.h"
#include "Support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
Content::SoundDescription Read(const TestSupport::TempDir& dir, const std::string& text)
{
    TestSupport::WriteText(dir / "Clip.sfx", text);
    return Content::ReadSoundScript(dir / "Clip.sfx");
}

// Zero is taken as positive, so a silent stretch adds nothing to the count.
int SignChanges(const std::vector<int16_t>& samples, std::size_t from, std::size_t to)
{
    int changes = 0;
    for (std::size_t n = from + 1; n < to; ++n)
        if ((samples[n - 1] < 0) != (samples[n] < 0))
            ++changes;
    return changes;
}

TEST(SoundScriptTest, AToneHasItsPitchAndLengthAndEndsSilent)
{
    TestSupport::TempDir dir("korvane-sound-script");
    // The voice starts at 0.1 s, sample 800, and lasts 0.5 s, so the sound ends at 0.6 s. The
    // decay is as long as the voice, which brings the envelope to zero at its end.
    const auto sound = Read(dir, "rate 8000\ntone square 0.1 0.5 freq 400 400 attack 0 decay 0.5 volume 0.5\n");
    const std::vector<int16_t> samples = Content::Synthesise(sound);
    ASSERT_EQ(samples.size(), 4800u) << "0.6 s at 8000 samples a second";
    for (std::size_t n = 0; n < 800; ++n)
        ASSERT_EQ(samples[n], 0) << "nothing before the voice starts";
    // A square wave of 400 Hz changes sign 800 times a second: 160 in 0.2 s.
    EXPECT_NEAR(SignChanges(samples, 1600, 3200), 160, 2);
    EXPECT_EQ(samples.back(), 0) << "the envelope falls to silence at the voice's end";
}

TEST(SoundScriptTest, ASweepRisesAndNoiseIsTheSameOnEveryRun)
{
    TestSupport::TempDir dir("korvane-sound-script");
    const auto sweep = Content::Synthesise(Read(dir, "rate 8000\ntone sine 0 1 freq 100 800 decay 0\n"));
    // The first and last quarter second are compared. A sweep from 100 to 800 Hz must change sign
    // more often in the last one.
    EXPECT_LT(SignChanges(sweep, 0, 2000), SignChanges(sweep, 6000, 8000));
    const std::string noise = "rate 8000\nnoise 0 0.2 volume 0.8 lowpass 0.4 seed 7\n";
    // The script is read anew for both sides, so the seed in the text is what has to give the same
    // noise.
    EXPECT_EQ(Content::Synthesise(Read(dir, noise)), Content::Synthesise(Read(dir, noise)));
}

TEST(SoundScriptTest, TheWavFileIsMonoSixteenBitPcm)
{
    const std::vector<int16_t> samples = {0, 1000, -1000, 32767};
    const std::vector<uint8_t> wav = Content::EncodeWav(samples, 22050);
    // The header takes 44 bytes and four samples of two bytes take 8.
    ASSERT_EQ(wav.size(), 44u + 8u);
    // WAV numbers are little-endian. Joining single bytes reads them correctly whatever the byte
    // order of the machine.
    const auto u32 = [&](std::size_t at) { return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24; };
    const auto u16 = [&](std::size_t at) { return wav[at] | wav[at + 1] << 8; };
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    // The RIFF size leaves out the first 8 bytes of the file: 52 - 8 = 44.
    EXPECT_EQ(u32(4), 44u);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u16(20), 1) << "PCM";
    EXPECT_EQ(u16(22), 1) << "mono";
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(40), 8u);
    EXPECT_EQ(static_cast<int16_t>(u16(46)), 1000);
    // The bytes 18 FC read as 64536 unsigned; the cast to 16 bits with sign makes that -1000.
    EXPECT_EQ(static_cast<int16_t>(u16(48)), -1000);
}

TEST(SoundScriptTest, ErrorsNameTheFileAndLine)
{
    TestSupport::TempDir dir("korvane-sound-script");
    const std::string file = (dir / "Clip.sfx").string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"rate 8000\ntone hum 0 1\n", file + ":2: unknown wave \"hum\""},
        {"tone sine 0 0\n", file + ":1: a voice starts at 0 or later"},
        {"tone sine 0 1 freq 440\n", file + ":1: \"freq\" needs a value"},
        {"tone sine 0 1 wobble 2\n", file + ":1: unknown voice setting \"wobble\""},
        {"volume 3\n", file + ":1: expected \"rate\""},
        {"rate 8000\n", file + ": no voices"},
    };
    for (const auto& [text, expected] : cases)
    {
        std::string message = "(no error)";
        try
        {
            Read(dir, text);
        }
        catch (const std::runtime_error& error)
        {
            message = error.what();
        }
        EXPECT_THAT(message, testing::StartsWith(expected)) << text;
    }
}
} // namespace
