/*
 * Short songs are written to a temporary Song.music and rendered by Content::RenderMusic, and the
 * samples are judged by counting sign changes, which gives pitch and silence without comparing
 * whole waveforms. Note positions follow from the header: samples per beat are rate * 60 / tempo.
 * The error cases go through the same Render helper, with ErrorOf turning the exception into text
 * to compare.
 */
#include "MusicScript.h"
#include "Support/TestSupport.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
// The file name is fixed because the error cases expect it in their messages; each call overwrites
// the previous song.
Content::MusicLoop Render(const TestSupport::TempDir& dir, const std::string& text)
{
    TestSupport::WriteText(dir / "Song.music", text);
    return Content::RenderMusic(dir / "Song.music");
}

std::string ErrorOf(const TestSupport::TempDir& dir, const std::string& text)
{
    try
    {
        Render(dir, text);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    // A song that renders without an error yields this text, which matches none of the expected
    // messages, so the case fails readably.
    return "(no error)";
}

int SignChanges(const std::vector<int16_t>& samples, std::size_t from, std::size_t to)
{
    int changes = 0;
    // Zero counts as positive, so silence gives no changes. A tone gives two per period.
    for (std::size_t n = from + 1; n < to; ++n)
        if ((samples[n - 1] < 0) != (samples[n] < 0))
            ++changes;
    return changes;
}

TEST(MusicScriptTest, NotesFallOnTheirBeatsAtTheirPitch)
{
    TestSupport::TempDir dir("korvane-music");
    // 120 beats a minute: half a second a beat, 4000 samples at 8000 a second.
    const auto loop = Render(dir, "rate 8000\ntempo 120\nbeats 4\n"
                                  "voice lead square volume 0.5 attack 0 decay 0 gate 1\n"
                                  "notes lead -:1 A4:1 -:1 A5:1\n");
    EXPECT_EQ(loop.rate, 8000);
    ASSERT_EQ(loop.samples.size(), 16000u) << "the loop is exactly its beats long";
    // Counting stops ten samples before the note at 4000, which keeps its onset out of the silent
    // stretch.
    EXPECT_EQ(SignChanges(loop.samples, 0, 3990), 0) << "a rest is silent";
    // A square of 440 Hz changes sign 880 times a second: 440 in half a second.
    EXPECT_NEAR(SignChanges(loop.samples, 4000, 8000), 440, 3);
    EXPECT_NEAR(SignChanges(loop.samples, 12000, 16000), 880, 4) << "an octave up doubles it";
}

// A note held over the loop's end goes on at its start, so the last sample
// runs straight into the first when the loop repeats.
TEST(MusicScriptTest, TheLoopsEndJoinsItsStart)
{
    TestSupport::TempDir dir("korvane-music");
    // At 60 beats a minute a beat is 8000 samples. A gate of 2 makes the one-beat note sound for
    // two beats, from 8000 to 24000; the part past 16000 is laid over the start, where the rest
    // does not silence it.
    const auto loop = Render(dir, "rate 8000\ntempo 60\nbeats 2\n"
                                  "voice pad sine volume 0.5 attack 0 decay 0 gate 2\n"
                                  "notes pad -:1 A3:1\n");
    ASSERT_EQ(loop.samples.size(), 16000u);
    // 220 periods have 440 halves, and between 440 halves there are 439 changes.
    EXPECT_EQ(SignChanges(loop.samples, 8000, 16000), 440 - 1) << "the note sounds in its own beat";
    EXPECT_NEAR(SignChanges(loop.samples, 0, 7990), 440, 2) << "and on over the start, where its tail was laid";
    // The step from the last sample to the first is an ordinary step of the wave.
    const int seam = std::abs(loop.samples.front() - loop.samples.back());
    // A sine's steepest step is its amplitude times the angle per sample: 16383.5 * 0.1728, about
    // 2831. The 2 added below leaves room for rounding to whole samples.
    const double largestStep = 0.5 * 32767 * 2 * 3.14159265 * 220.0 / 8000.0;
    EXPECT_LE(seam, largestStep + 2) << "no click where the loop repeats";
}

TEST(MusicScriptTest, PitchesAndTheSameSongTwice)
{
    TestSupport::TempDir dir("korvane-music");
    const std::string song = "rate 8000\ntempo 120\nbeats 2\n"
                             "voice hat noise volume 0.3 gate 0.5\n"
                             "voice bass triangle volume 0.4\n"
                             "notes hat x:0.5 x:0.5 x:1\n"
                             "notes bass F#2:1 Bb2:1\n";
    // The noise voice is what could differ between runs, so it is in the song beside notes with a
    // sharp and a flat.
    EXPECT_EQ(Render(dir, song).samples, Render(dir, song).samples) << "identical on every build";
}

TEST(MusicScriptTest, ErrorsNameTheFileAndLine)
{
    TestSupport::TempDir dir("korvane-music");
    struct Case
    {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"voice a sine\n", "Song.music:1: \"tempo\" and \"beats\" must come before the voices"},
        {"tempo 100\nbeats 4\nvoice a flute\n", "Song.music:3: unknown wave \"flute\""},
        {"tempo 100\nbeats 4\nvoice a sine\nnotes b C4:1\n", "Song.music:4: no voice named \"b\""},
        {"tempo 100\nbeats 4\nvoice a sine\nnotes a H4:1\n", "\"H4\" is not a pitch"},
        {"tempo 100\nbeats 4\nvoice a sine\nnotes a C4\n", "\"C4\" is not <pitch>:<beats>"},
        {"tempo 100\nbeats 2\nvoice a sine\nnotes a C4:1 D4:2\n", "Song.music:4: \"D4:2\" runs past the loop's end"},
        {"tempo 100\nbeats 2\nvoice a noise\nnotes a C4:1\n", "a noise voice plays \"x\""},
        {"tempo 100\nbeats 2\nvoice a sine\nvoice a sine\n", "voice \"a\" is defined twice"},
        {"tempo 100\nbeats 2\nvoice a sine\n", "no notes"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ErrorOf(dir, c.source), testing::HasSubstr(c.expected)) << c.source;
}
} // namespace
